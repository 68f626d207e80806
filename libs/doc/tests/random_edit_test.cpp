// A seeded random sequence of edits over paragraphs, tables and content
// controls, checking the model's invariants after every step.
#include <gtest/gtest.h>

#include <random>

#include "doc/control_tree.h"
#include "doc/document.h"

using namespace folimo::doc;

namespace {

const std::string kAnchorText = "\xEF\xBF\xBC";

// A copy that shares nothing with its source.
BlockRef deep(const BlockRef& b) {
  Block copy = *b;
  if (Table* t = copy.table())
    for (auto& r : t->rows)
      for (auto& c : r.cells)
        for (auto& cb : c.blocks) cb = deep(cb);
  return BlockRef(std::move(copy));
}
Document deep(const Document& d) {
  Document c = d;
  for (auto& b : c.body) b = deep(b);
  for (auto& [n, p] : c.parts)
    for (auto& b : p.blocks) b = deep(b);
  return c;
}

void check_para(const Paragraph& p, const std::string& where) {
  uint64_t sum = 0;
  for (size_t i = 0; i < p.runs.size(); ++i) {
    const Run& r = p.runs[i];
    ASSERT_GT(r.len, 0u) << where;
    sum += r.len;
    ASSERT_LE(sum, p.text.size()) << where;
    ASSERT_TRUE(sum == p.text.size() || (uint8_t(p.text[sum]) & 0xC0) != 0x80) << where;
    if (i > 0) {
      ASSERT_FALSE(p.runs[i - 1].props == r.props) << where << ": equal neighbours";
    }
  }
  ASSERT_EQ(sum, p.text.size()) << where << ": runs do not tile the text";
  size_t anchors = 0;
  for (size_t k = p.text.find(kAnchorText); k != std::string::npos; k = p.text.find(kAnchorText, k + 3)) ++anchors;
  ASSERT_EQ(anchors, p.objects.size()) << where;
}

void check_doc(const Document& d, const std::string& where) {
  ASSERT_FALSE(d.body.empty()) << where;
  ASSERT_TRUE(d.body.back()->para()) << where;
  for (const auto& b : d.body) {
    if (const Table* t = b->table()) {
      for (const auto& r : t->rows) {
        for (const auto& c : r.cells) {
          ASSERT_TRUE(!c.blocks.empty() && c.blocks.back()->para()) << where;
        }
      }
    }
    edit::each_para(*b, [&](const Paragraph& p) { check_para(p, where); });
  }
}

Pos random_pos(const Document& d, std::mt19937& rng) {
  auto paths = d.para_paths(StoryRef::body());
  const Path& path = paths[rng() % paths.size()];
  const Paragraph& p = *d.para(StoryRef::body(), path);
  size_t off = p.text.empty() ? 0 : rng() % (p.text.size() + 1);
  while (off > 0 && off < p.text.size() && (uint8_t(p.text[off]) & 0xC0) == 0x80) --off;
  return Pos{StoryRef::body(), path, off};
}

}  // namespace

TEST(RandomEdits, InvariantsHoldAndSnapshotsStay) {
  std::mt19937 rng(20261217);
  Document d = Document::from_text("Hello world\nمرحبا بالعالم\nthird line");
  Table t = Table::make(2, 2, 300);
  ASSERT_TRUE(d.insert_block(StoryRef::body(), Path{1}, Block{t}));
  d.ensure_nonempty();
  const char* words[] = {"a", "é", "word ", "كلمة", "\xF0\x9F\x98\x80", "x\xEF\xBF\xBCy"};
  for (int step = 0; step < 1500; ++step) {
    Document snapshot = d;
    Document expected = deep(d);
    std::string where = "step " + std::to_string(step);
    Pos a = random_pos(d, rng);
    switch (rng() % 8) {
      case 0:
      case 1: {
        CharProps fmt;
        if (rng() % 2) fmt.bold = true;
        ASSERT_TRUE(d.insert_text(a, words[rng() % 6], fmt)) << where;
        break;
      }
      case 2:
        ASSERT_TRUE(d.split_paragraph(a)) << where;
        break;
      case 3:
      case 4: {
        Pos b = random_pos(d, rng);
        ASSERT_TRUE(d.delete_range(a, b)) << where;
        break;
      }
      case 5: {
        Pos b = random_pos(d, rng);
        bool on = rng() % 2;
        ASSERT_TRUE(d.format_range(a, b, [&](CharProps& c) { c.italic = on; })) << where;
        break;
      }
      case 6: {
        // A content control around a stretch of one paragraph, or a bookmark.
        Pos b = random_pos(d, rng);
        if (b.path == a.path) {
          auto [s, e] = edit::order(a, b);
          ASSERT_TRUE(d.insert_object(e, InlineObject{obj::ControlEnd{}}, {})) << where;
          ASSERT_TRUE(
              d.insert_object(s, InlineObject{obj::ControlStart{ContentControl::make(control_kind::Text{})}}, {}))
              << where;
        } else {
          ASSERT_TRUE(d.insert_object(a, InlineObject{obj::BookmarkStart{"b"}}, {})) << where;
        }
        break;
      }
      case 7: {
        if (a.path.size() == 1 && rng() % 4 == 0) {
          ASSERT_TRUE(d.insert_block(StoryRef::body(), a.path, Block{Table::make(1 + rng() % 2, 1 + rng() % 3, 200)}))
              << where;
        } else {
          ASSERT_TRUE(d.format_paragraphs(a, a, [](ParaProps& p) { p.align = Align::center; })) << where;
        }
        break;
      }
    }
    d.ensure_nonempty();
    check_doc(d, where);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(snapshot == expected) << where << ": a write showed through a snapshot";
    // Every control that pairs keeps a matching start and end.
    for (const auto& r : d.control_ranges(StoryRef::body())) {
      ASSERT_TRUE(r.start < r.end || r.start == r.end) << where;
    }
  }
}
