#include "lexaro/text.h"

#include <gtest/gtest.h>

namespace lexaro::text {
namespace {

// Letters and marks spelled out so that each case shows what it holds.
const std::string ALEF = "\u0627", BEH = "\u0628", TEH = "\u062A", KAF = "\u0643", LAM = "\u0644", WAW = "\u0648",
                  YEH = "\u064A", MAKSURA = "\u0649", MADDA_ALEF = "\u0622", HAMZA_ALEF = "\u0623",
                  HAMZA_BELOW_ALEF = "\u0625", TATWEEL = "\u0640";
const std::string FATHATAN = "\u064B", FATHA = "\u064E", DAMMA = "\u064F", KASRA = "\u0650", SHADDA = "\u0651",
                  SUKUN = "\u0652", MADDA = "\u0653", HAMZA_ABOVE = "\u0654", HAMZA_BELOW = "\u0655",
                  SUPERSCRIPT_ALEF = "\u0670";

TEST(IsMark, RangesAndNeighbours) {
  int count = 0;
  for (char32_t c = 0x0600; c <= 0x06FF; ++c) count += is_mark(c);
  EXPECT_EQ(count, 52);
  for (char32_t c :
       {0x0610, 0x061A, 0x064B, 0x065F, 0x0670, 0x06D6, 0x06DC, 0x06DF, 0x06E4, 0x06E7, 0x06E8, 0x06EA, 0x06ED})
    EXPECT_TRUE(is_mark(c)) << std::hex << static_cast<uint32_t>(c);
  for (char32_t c :
       {0x060F, 0x061B, 0x0640, 0x064A, 0x0660, 0x066F, 0x06DD, 0x06DE, 0x06E5, 0x06E6, 0x06E9, 0x06EE, 0x0301})
    EXPECT_FALSE(is_mark(c)) << std::hex << static_cast<uint32_t>(c);
}

TEST(NfcArabic, ComposesAndOrders) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {ALEF + HAMZA_ABOVE, HAMZA_ALEF},
      {HAMZA_ALEF, HAMZA_ALEF},
      {ALEF + KASRA + HAMZA_BELOW, HAMZA_BELOW_ALEF + KASRA},
      {BEH + SHADDA + FATHA, BEH + FATHA + SHADDA},
      {SHADDA + FATHA, FATHA + SHADDA},
      {"e\u0301", "e\u0301"},
      {ALEF + SHADDA + HAMZA_ABOVE, HAMZA_ALEF + SHADDA},
      {ALEF + MADDA + HAMZA_ABOVE, MADDA_ALEF + HAMZA_ABOVE},
      // Equal classes keep their order: both are class 230.
      {BEH + HAMZA_ABOVE + MADDA, BEH + HAMZA_ABOVE + MADDA},
      {WAW + HAMZA_ABOVE + DAMMA, "\u0624" + DAMMA},
      // A composed letter decomposes and recomposes around reordered marks.
      {"\u0626" + SHADDA + KASRA, "\u0626" + KASRA + SHADDA},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nfc_arabic(c.in), c.out) << c.in;
    EXPECT_EQ(nfc_arabic(nfc_arabic(c.in)), nfc_arabic(c.in)) << c.in;
  }
}

TEST(CleanInput, BomSpacesTatweel) {
  std::string word = KAF + TATWEEL + TEH + BEH;
  EXPECT_EQ(clean_input("\xEF\xBB\xBF  " + word + "\x1F"), KAF + TEH + BEH);
  EXPECT_EQ(clean_input(KAF + "\x1F" + TEH), KAF + "\x1F" + TEH);
  // Fewer than three bytes is never a byte-order mark.
  EXPECT_FALSE(clean_input("\xEF\xBB").empty());
  EXPECT_EQ(clean_input("\xEF\xBB\xBF\xEF\xBB\xBF" + KAF), "\uFEFF" + KAF);
  EXPECT_EQ(clean_input("\x01" + KAF), "\x01" + KAF);
  EXPECT_EQ(clean_input(ALEF + HAMZA_ABOVE + "\u00A0"), HAMZA_ALEF);
}

TEST(StripTashkeel, KeepsTatweelDropsSuperscriptAlef) {
  EXPECT_EQ(strip_tashkeel(KAF + FATHA + TATWEEL + TEH + SUPERSCRIPT_ALEF + BEH + SUKUN), KAF + TATWEEL + TEH + BEH);
}

TEST(IsArabicWord, Cases) {
  EXPECT_FALSE(is_arabic_word(""));
  EXPECT_FALSE(is_arabic_word(FATHA + SHADDA));
  EXPECT_FALSE(is_arabic_word(KAF + "\u0661"));
  EXPECT_FALSE(is_arabic_word(KAF + " " + TEH));
  EXPECT_FALSE(is_arabic_word(KAF + "\u060C"));
  EXPECT_FALSE(is_arabic_word(KAF + "\u06DD"));
  EXPECT_TRUE(is_arabic_word(KAF + FATHA + TATWEEL + TEH + BEH));
}

TEST(Clusters, LeadingMarksAndDistinctSortedMarks) {
  auto cs = clusters(FATHA + BEH + SHADDA + FATHA + SHADDA);
  ASSERT_EQ(cs.size(), 2u);
  EXPECT_EQ(cs[0], (Cluster{0, FATHA}));
  EXPECT_EQ(cs[1], (Cluster{0x0628, FATHA + SHADDA}));
  EXPECT_TRUE(clusters("").empty());
}

TEST(Agrees, Cases) {
  std::string full = KAF + FATHA + TEH + FATHA + BEH + FATHA;
  struct Case {
    std::string partial, full;
    bool want;
  } cases[] = {
      {KAF + TEH + BEH, full, true},
      {full, KAF + TEH + BEH, false},
      {full, full, true},
      {KAF + DAMMA + TEH + BEH, full, false},
      {KAF + TEH + TEH, full, false},
      {KAF + TATWEEL + TEH + BEH, full, false},
      {ALEF + TEH, HAMZA_ALEF + TEH, false},
      {"", "", true},
      {"", FATHA + SHADDA, true},
      {"", KAF, false},
      {FATHA, FATHA + SHADDA, true},
      {FATHA, SHADDA, false},
      // Marks compare as sets, whatever their order or repetition.
      {KAF + SHADDA + FATHA + FATHA, KAF + FATHA + SHADDA, true},
  };
  for (const auto& c : cases) EXPECT_EQ(agrees(c.partial, c.full), c.want) << c.partial << " / " << c.full;
}

TEST(CanonicalSpelling, Cases) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {KAF + ALEF + FATHATAN, KAF + ALEF + FATHATAN},
      {TEH + ALEF + FATHA, TEH + ALEF},
      // After the one-letter proclitic ك the alef counts as word-initial.
      {KAF + ALEF + FATHA, KAF + ALEF + FATHA},
      {TEH + ALEF + FATHA + TEH, TEH + ALEF + TEH},
      {MADDA_ALEF + FATHA + KAF, MADDA_ALEF + KAF},
      // Word-final alef maksura keeps fathatan and marks outside the vowel-and-sukun set.
      {KAF + MAKSURA + FATHATAN + SUPERSCRIPT_ALEF + FATHA, KAF + MAKSURA + FATHATAN + SUPERSCRIPT_ALEF},
      {KAF + MAKSURA + TEH, KAF + YEH + TEH},
      {KAF + MAKSURA + SHADDA + FATHA, KAF + YEH + SHADDA + FATHA},
      // After the letters of a proclitic the alef still begins the word.
      {WAW + BEH + ALEF + LAM + ALEF + KASRA + BEH, WAW + BEH + ALEF + LAM + ALEF + KASRA + BEH},
      {ALEF + LAM + ALEF + KASRA + BEH, ALEF + LAM + ALEF + KASRA + BEH},
      {ALEF + KASRA + BEH, ALEF + KASRA + BEH},
      {TEH + TEH + ALEF + KASRA + BEH, TEH + TEH + ALEF + BEH},
      {ALEF + SUKUN + BEH, ALEF + BEH},
      // Long vowels lose a redundant sukun; the first letter never does.
      {KAF + DAMMA + WAW + SUKUN, KAF + DAMMA + WAW},
      {BEH + KASRA + YEH + SUKUN, BEH + KASRA + YEH},
      {KAF + FATHA + WAW + SUKUN, KAF + FATHA + WAW + SUKUN},
      {WAW + SUKUN + KAF, WAW + SUKUN + KAF},
      {YEH + SUKUN, YEH + SUKUN},
      {SHADDA + KAF, SHADDA + KAF},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(canonical_spelling(c.in), c.out) << c.in;
}

TEST(Render, SlotsAndPlaceholders) {
  EXPECT_EQ(render("1Q2X3Q4", KAF + TEH), KAF + FATHA + TEH + SUKUN + FATHA);
  EXPECT_EQ(render("1q2x3q4", KAF + TEH + BEH + LAM), render("1Q2X3Q4", KAF + TEH + BEH + LAM));
  EXPECT_EQ(render("1Q2X3Q4", KAF + TEH + BEH + LAM), KAF + FATHA + TEH + SUKUN + BEH + FATHA + LAM);
  EXPECT_EQ(render("aeswq`~Rr06", ""), KASRA + DAMMA + "\u064D" + FATHATAN + FATHA + SHADDA + SHADDA + "Rr06");
  EXPECT_EQ(render("", KAF), "");
}

TEST(TemplateBare, Cases) {
  EXPECT_EQ(template_bare("12345"), "12345");
  EXPECT_EQ(template_bare("1Q2X3Q4"), "1234");
  EXPECT_EQ(template_bare("1Q2X3A4\u0646"), "1234\u0646");
  EXPECT_EQ(template_bare("1" + FATHA + "2" + SHADDA + "3"), "123");
}

TEST(RootNormalizedMode, Cases) {
  const std::string qaf = "\u0642", dal = "\u062F";
  struct Case {
    std::string root;
    int64_t type_id, present_id;
    bool draft;
    std::string out;
  } cases[] = {
      {qaf + dal + ALEF, 22, 0, false, qaf + dal + WAW},
      {qaf + dal + ALEF, 5, 1, false, qaf + dal + WAW},
      {qaf + dal + ALEF, 5, 2, false, qaf + dal + YEH},
      {qaf + dal + MAKSURA, 5, 1, false, qaf + dal + YEH},
      {qaf + dal + MAKSURA, 21, 1, false, qaf + dal + WAW},
      {MADDA_ALEF + qaf + dal, 1, 1, false, MADDA_ALEF + qaf + dal},
      {MADDA_ALEF + qaf + dal, 1, 1, true, HAMZA_ALEF + qaf + dal},
      {qaf + dal + qaf + ALEF, 5, 1, true, qaf + dal + qaf + YEH},
      {qaf + dal + qaf + ALEF, 5, 1, false, qaf + dal + qaf + ALEF},
      {qaf + ALEF, 22, 1, false, qaf + ALEF},
  };
  for (const auto& c : cases)
    EXPECT_EQ(root_normalized_mode(c.root, c.type_id, c.present_id, c.draft), c.out) << c.root << " " << c.type_id;
}

}  // namespace
}  // namespace lexaro::text
