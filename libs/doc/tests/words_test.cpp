#include <gtest/gtest.h>

#include "doc/para.h"
#include "doc/words.h"

namespace words = folimo::doc::words;
using Span = std::pair<size_t, size_t>;

TEST(Words, EmptyText) {
  EXPECT_EQ(words::backspace_from("", 3), 0u);
  EXPECT_EQ(words::word_start("", 0), 0u);
  EXPECT_EQ(words::word_end("", 0), 0u);
  EXPECT_EQ(words::word_at("", 0), (Span{0, 0}));
  EXPECT_EQ(words::sentence_at("", 0), (Span{0, 0}));
}

TEST(Words, Backspace) {
  // Devanagari KA + vowel sign I: only the sign goes.
  EXPECT_EQ(words::backspace_from("\u0915\u093f", 6), 3u);
  // e + combining acute: the whole cluster goes.
  EXPECT_EQ(words::backspace_from("e\u0301", 3), 0u);
  EXPECT_EQ(words::backspace_from("ab", 2), 1u);
  EXPECT_EQ(words::backspace_from("a\u00e9", 2), 0u);  // inside the e-acute: from its start
  EXPECT_EQ(words::backspace_from("ab", 50), 1u);
}

TEST(Words, WordStartAndEnd) {
  const std::string s = "foo  bar";
  EXPECT_EQ(words::word_end(s, 0), 5u);
  EXPECT_EQ(words::word_end(s, 3), 5u);
  EXPECT_EQ(words::word_end(s, 8), 8u);
  EXPECT_EQ(words::word_start(s, 5), 0u);
  EXPECT_EQ(words::word_start(s, 8), 5u);
  EXPECT_EQ(words::word_start(s, 2), 0u);
  // A single punctuation mark or apostrophe, then the spaces.
  EXPECT_EQ(words::word_end("a,, b", 1), 2u);
  EXPECT_EQ(words::word_end("'tis", 0), 1u);
  EXPECT_EQ(words::word_end("x. y", 1), 3u);
  // Arabic with marks and tatweel is one word.
  const std::string ar = "\u0643\u0640\u062a\u064e\u0628\u064e \u0648";
  EXPECT_EQ(words::word_end(ar, 0), 13u);
  EXPECT_EQ(words::word_start(ar, 13), 0u);
}

TEST(Words, WordAt) {
  EXPECT_EQ(words::word_at("don't stop", 2), (Span{0, 6}));
  EXPECT_EQ(words::word_at("a , b", 2), (Span{2, 4}));
  EXPECT_EQ(words::word_at("a , b", 1), (Span{0, 2}));
  EXPECT_EQ(words::word_at("ab\u00a0c", 1), (Span{0, 2}));  // no-break space is not taken
  EXPECT_EQ(words::word_at("ab", 2), (Span{0, 2}));
  EXPECT_EQ(words::word_at(" ", 1), (Span{1, 1}));
  EXPECT_EQ(words::word_at("x\ufffcy", 1), (Span{0, 1}));
  EXPECT_EQ(words::word_at("x\ufffcy", 2), (Span{0, 1}));  // inside the anchor: from its start
  EXPECT_EQ(words::word_at("x\ufffcy", 4), (Span{4, 5}));
}

TEST(Words, SentenceAt) {
  const std::string s = "Hi. There";
  EXPECT_EQ(words::sentence_at(s, 5), (Span{4, 9}));
  EXPECT_EQ(words::sentence_at(s, 1), (Span{0, 4}));
  EXPECT_EQ(words::sentence_at(s, 4), (Span{0, 9}));  // at a sentence's first character
  EXPECT_EQ(words::sentence_at("Pi is 3.14 ok", 0), (Span{0, 8}));
  EXPECT_EQ(words::sentence_at("Wait... no", 0), (Span{0, 5}));
  EXPECT_EQ(words::sentence_at("Wait... no", 9), (Span{8, 10}));
  // The Arabic question mark and full stop end sentences like "?".
  const std::string ar = "\u0645\u0627\u0630\u0627\u061f \u0644\u0627\u06d4 \u0646\u0639\u0645";
  EXPECT_EQ(words::sentence_at(ar, 0), (Span{0, 11}));
  EXPECT_EQ(words::sentence_at(ar, 13), (Span{11, 18}));
  EXPECT_EQ(words::sentence_at(ar, 20), (Span{18, 24}));
}

// The same operations on a paragraph, whose anchors are ordinary non-word characters.
TEST(Words, ParagraphOperations) {
  using folimo::doc::InlineObject;
  using folimo::doc::Paragraph;
  Paragraph p = Paragraph::with_text("Hi. e\u0301x", {});
  ASSERT_TRUE(p.insert_object(2, InlineObject{folimo::doc::obj::BookmarkStart{"b"}}, {}));
  // "Hi" anchor ". " e+acute "x"
  EXPECT_EQ(p.text, "Hi\ufffc. e\u0301x");
  EXPECT_EQ(p.next_boundary(2), 5u);
  EXPECT_EQ(p.next_boundary(7), 10u);
  EXPECT_EQ(p.prev_boundary(10), 7u);
  EXPECT_EQ(p.backspace_from(10), 7u);
  EXPECT_EQ(p.word_at(0), (Span{0, 2}));
  EXPECT_EQ(p.word_at(2), (Span{0, 2}));
  EXPECT_EQ(p.word_at(5), (Span{5, 7}));
  EXPECT_EQ(p.word_end(7), 11u);
  EXPECT_EQ(p.word_start(11), 7u);
  EXPECT_EQ(p.sentence_at(1), (Span{0, 7}));
  EXPECT_EQ(p.sentence_at(99), (Span{7, 11}));
  Paragraph empty;
  EXPECT_EQ(empty.next_boundary(0), 0u);
  EXPECT_EQ(empty.sentence_at(3), (Span{0, 0}));
}
