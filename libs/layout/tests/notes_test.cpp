#include "layout/notes.h"

#include <gtest/gtest.h>

#include <unordered_map>

#include "fixture.h"

namespace {

using namespace folimo;

// A paragraph referencing the given notes.
doc::Paragraph refs(std::vector<std::pair<doc::NoteKind, uint32_t>> notes, bool deleted = false) {
  doc::Paragraph p = layout_test::para("x");
  auto f = layout_test::fmt();
  if (deleted) f.del = 1;
  for (auto [kind, id] : notes) {
    p.text += doc::kAnchor;
    p.objects.push_back(doc::InlineObject{doc::obj::NoteRef{kind, id, ""}});
    p.runs.push_back({doc::kAnchorLen, f});
  }
  return p;
}

// The numbering run over the body as the layout pass runs it.
layout::fields::NoteNums number_notes(const doc::Document& doc, const std::unordered_map<uint32_t, size_t>* pages,
                                      bool remove_deletions) {
  layout::NoteNumbering n(doc, doc.sections(), pages, remove_deletions);
  for (size_t b = 0; b < doc.body.size(); ++b)
    doc::edit::each_para(*doc.body[b], [&](const doc::Paragraph& p) {
      for (size_t k = 0; k < p.objects.size(); ++k) n.visit(b, p, k);
    });
  return n.numbers();
}

TEST(NoteNumbers, RestartsBySectionAndPage) {
  using K = doc::NoteKind;
  auto doc = doc::Document::make();
  doc.body.clear();
  // Section 1: notes 1, 2 and endnote 9; section 2 restarts footnotes.
  auto first = refs({{K::footnote, 1}, {K::endnote, 9}, {K::footnote, 2}});
  first.section = doc.lastSection;
  doc.body.push_back(doc::para_block(first));
  doc.body.push_back(doc::para_block(refs({{K::footnote, 3}, {K::endnote, 10}})));
  doc.body.push_back(doc::para_block(refs({{K::footnote, 4}}, true)));
  doc.lastSection.footnotePr.numRestart = doc::NoteRestart::eachSect;
  doc.lastSection.footnotePr.numStart = 5;

  auto n = number_notes(doc, nullptr, false);
  EXPECT_EQ(n.at(1).number, 1u);
  EXPECT_EQ(n.at(2).number, 2u);
  EXPECT_EQ(n.at(3).number, 5u);  // new section restarts at its start value
  EXPECT_EQ(n.at(3).section, 1u);
  EXPECT_EQ(n.at(3).sequence, 3u);
  EXPECT_EQ(n.at(4).number, 6u);
  EXPECT_EQ(n.at(10).number, 2u);  // endnotes run on
  EXPECT_EQ(n.at(10).format, doc::NumFormat::lowerRoman);
  // A reference inside a removed deletion gets no number.
  EXPECT_FALSE(number_notes(doc, nullptr, true).contains(4));

  // Per page: restarts when the page of a footnote differs from the previous one.
  doc.lastSection.footnotePr.numRestart = doc::NoteRestart::eachPage;
  doc.settings.footnotePr.numRestart = doc::NoteRestart::eachPage;
  std::unordered_map<uint32_t, size_t> pages{{1, 0}, {2, 0}, {3, 1}, {4, 1}};
  n = number_notes(doc, &pages, false);
  EXPECT_EQ(n.at(1).number, 1u);
  EXPECT_EQ(n.at(2).number, 2u);
  EXPECT_EQ(n.at(3).number, 5u);
  EXPECT_EQ(n.at(4).number, 6u);
  // Without a page map the numbers run on.
  n = number_notes(doc, nullptr, false);
  EXPECT_EQ(n.at(2).number, 2u);
  EXPECT_EQ(n.at(3).number, 3u);
}

}  // namespace
