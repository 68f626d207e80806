#include <gtest/gtest.h>

#include "doc/bidi.h"
#include "doc/cluster.h"

using namespace folimo::doc;

TEST(Cluster, Boundaries) {
  EXPECT_TRUE(cluster::is_cluster_boundary("", 0));
  EXPECT_TRUE(cluster::is_cluster_boundary("ab", 2));
  EXPECT_TRUE(cluster::is_cluster_boundary("ab", 9));
  EXPECT_FALSE(cluster::is_cluster_boundary("\u00e9", 1));
  // e + combining acute is one cluster.
  EXPECT_FALSE(cluster::is_cluster_boundary("e\u0301x", 1));
  EXPECT_TRUE(cluster::is_cluster_boundary("e\u0301x", 3));
  // KA virama KA: UAX #29 alone would stop before the second KA.
  const std::string kvk = "\u1000\u1039\u1000";
  EXPECT_FALSE(cluster::is_cluster_boundary(kvk, 6));
  EXPECT_EQ(cluster::cluster_starts(kvk), std::vector<size_t>{0});
  // KA + vowel sign AA.
  EXPECT_FALSE(cluster::is_cluster_boundary("\u1000\u102c", 3));
  // Khmer coeng stacks the next consonant.
  EXPECT_EQ(cluster::cluster_starts("\u1780\u17d2\u1780\u1781"), (std::vector<size_t>{0, 9}));
}

TEST(Cluster, Starts) {
  EXPECT_TRUE(cluster::cluster_starts("").empty());
  EXPECT_EQ(cluster::cluster_starts("abc"), (std::vector<size_t>{0, 1, 2}));
  EXPECT_EQ(cluster::cluster_starts("a\r\nb"), (std::vector<size_t>{0, 1, 3}));
  EXPECT_EQ(cluster::cluster_starts("\U0001F44D\U0001F3FDx"), (std::vector<size_t>{0, 8}));
  // Every listed start is a boundary and every boundary is listed.
  const std::string s = "\u0628\u064e\u1000\u1039\u1001\u102c a\u0301\U0001F1EB\U0001F1F7!";
  auto starts = cluster::cluster_starts(s);
  for (size_t i = 0; i < s.size(); ++i) {
    bool listed = std::find(starts.begin(), starts.end(), i) != starts.end();
    EXPECT_EQ(listed, cluster::is_cluster_boundary(s, i)) << i;
  }
}

TEST(Cluster, Steps) {
  const std::string s = "a\u0301\u1000\u1039\u1000b";  // a+acute (3), KA virama KA (9), b
  EXPECT_EQ(cluster::next_boundary(s, 0), 3u);
  EXPECT_EQ(cluster::next_boundary(s, 3), 12u);
  EXPECT_EQ(cluster::next_boundary(s, 12), 13u);
  EXPECT_EQ(cluster::next_boundary(s, 13), 13u);
  EXPECT_EQ(cluster::next_boundary(s, 99), 13u);
  EXPECT_EQ(cluster::next_boundary(s, 1), 3u);  // inside the a's cluster
  EXPECT_EQ(cluster::prev_boundary(s, 13), 12u);
  EXPECT_EQ(cluster::prev_boundary(s, 12), 3u);
  EXPECT_EQ(cluster::prev_boundary(s, 7), 3u);  // inside a character
  EXPECT_EQ(cluster::prev_boundary(s, 3), 0u);
  EXPECT_EQ(cluster::prev_boundary(s, 0), 0u);
  EXPECT_EQ(cluster::next_boundary("", 5), 0u);
  EXPECT_EQ(cluster::next_boundary("x\xffy", 1), 2u);
}

TEST(Cluster, MyanmarBreaks) {
  // KA AA | GA
  EXPECT_EQ(cluster::myanmar_breaks("\u1000\u102c\u1002"), std::vector<size_t>{6});
  // KA NGA asat: NGA closes the syllable of KA.
  EXPECT_TRUE(cluster::myanmar_breaks("\u1000\u1004\u103a").empty());
  // KA NGA medial-ya dot-below: the medial is skipped before the test.
  EXPECT_TRUE(cluster::myanmar_breaks("\u1000\u1004\u103b\u1037").empty());
  // KA virama KA: stacked, no break.
  EXPECT_TRUE(cluster::myanmar_breaks("\u1000\u1039\u1000").empty());
  // After a non-Myanmar character there is no break.
  EXPECT_TRUE(cluster::myanmar_breaks("a\u1000").empty());
  EXPECT_TRUE(cluster::myanmar_breaks("").empty());
}

TEST(Bidi, WordChars) {
  for (char32_t c : {U'a', U'Z', U'7', U'\u0628', U'\u0640', U'\u064e', U'\u0670', U'\u0301', U'\u200c', U'\u200d',
                     U'\'', U'_', U'\u0663', U'\u00bd', U'\u4e00', U'\u06d6'})
    EXPECT_TRUE(bidi::is_word_char(c)) << static_cast<uint32_t>(c);
  for (char32_t c : {U' ', U',', U'\u060c', U'.', U'-', U'\ufffc', U'\u00a0', U'\u061f'})
    EXPECT_FALSE(bidi::is_word_char(c)) << static_cast<uint32_t>(c);
}

TEST(Bidi, FirstStrong) {
  EXPECT_TRUE(bidi::first_strong_is_rtl("123 \u0628"));
  EXPECT_TRUE(bidi::first_strong_is_rtl("\u200fa"));
  EXPECT_FALSE(bidi::first_strong_is_rtl("a\u200f"));
  EXPECT_FALSE(bidi::first_strong_is_rtl(""));
  EXPECT_FALSE(bidi::first_strong_is_rtl("123 !?"));
  EXPECT_TRUE(bidi::first_strong_is_rtl("(\u05d0)"));
  EXPECT_TRUE(bidi::first_strong_is_rtl("\ufeb3"));
  EXPECT_FALSE(bidi::first_strong_is_rtl("\u0301\u4e00\u0628"));  // a mark is passed over; CJK is a letter
}
