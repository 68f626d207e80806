// Documents written by other programs (pandoc, LibreOffice), made by
// data/make-fixtures.sh from the sources in data/src.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "docx/read.h"

using namespace folimo;

namespace {

const std::string kAnchor = "\xEF\xBF\xBC";

doc::Document open(const std::string& name) {
  std::ifstream in(std::string(FOLIMO_TEST_DATA) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::stringstream bytes;
  bytes << in.rdbuf();
  auto d = docx::read::read(bytes.str());
  EXPECT_TRUE(d.has_value()) << name << ": " << (d ? "" : d.error().message());
  return d ? std::move(*d) : doc::Document::make();
}

// The paragraphs of a block list in reading order, tables cell by cell.
void paras(const doc::Blocks& blocks, std::vector<const doc::Paragraph*>& out) {
  for (const auto& b : blocks) {
    if (const auto* p = b->para()) out.push_back(p);
    if (const auto* t = b->table())
      for (const auto& row : t->rows)
        for (const auto& cell : row.cells) paras(cell.blocks, out);
  }
}

std::vector<const doc::Paragraph*> paras(const doc::Blocks& blocks) {
  std::vector<const doc::Paragraph*> out;
  paras(blocks, out);
  return out;
}

std::vector<std::string> texts(const doc::Blocks& blocks) {
  std::vector<std::string> out;
  for (const auto* p : paras(blocks)) out.push_back(p->text);
  return out;
}

const doc::Paragraph* find(const doc::Blocks& blocks, std::string_view text) {
  for (const auto* p : paras(blocks))
    if (p->text == text) return p;
  std::string all;
  for (const auto* p : paras(blocks)) all += "\n  " + p->text;
  ADD_FAILURE() << "no paragraph \"" << text << "\" among" << all;
  return nullptr;
}

const doc::Table* first_table(const doc::Document& d) {
  for (const auto& b : d.body)
    if (const auto* t = b->table()) return t;
  return nullptr;
}

// The text of the runs of `p` that `pred` accepts.
template <class Pred>
std::string runs_text(const doc::Paragraph& p, Pred pred) {
  std::string out;
  size_t off = 0;
  for (const auto& r : p.runs) {
    if (pred(r.props)) out += p.text.substr(off, r.len);
    off += r.len;
  }
  return out;
}

std::string part_text(const doc::Document& d, uint32_t part) {
  auto it = d.parts.find(part);
  if (it == d.parts.end()) return "<no part>";
  std::string out;
  for (const auto& t : texts(it->second.blocks)) out += t;
  return out;
}

}  // namespace

TEST(Fixtures, PandocBilingual) {
  auto d = open("pandoc-bilingual.docx");
  ASSERT_GE(d.body.size(), 8u);
  EXPECT_EQ(d.body[0]->para()->text, "Bilingual notes");
  EXPECT_EQ(d.body[0]->para()->props.style, std::optional<std::string>("Title"));
  // The bookmark written between blocks opens the heading.
  const auto* heading = find(d.body, kAnchor + "Introduction");
  ASSERT_TRUE(heading);
  EXPECT_EQ(heading->props.style, std::optional<std::string>("Heading1"));
  EXPECT_EQ(heading->objects.at(0).as<doc::obj::BookmarkStart>()->name, "introduction");

  // The footnote reference sits where it was, and the note holds its text.
  const auto* first = find(d.body, "This is the first paragraph with a footnote." + kAnchor + " See the site.");
  ASSERT_TRUE(first);
  ASSERT_EQ(first->objects.size(), 1u);
  const auto* ref = first->objects[0].as<doc::obj::NoteRef>();
  ASSERT_TRUE(ref);
  EXPECT_EQ(ref->kind, doc::NoteKind::footnote);
  EXPECT_EQ(part_text(d, ref->id), kAnchor + " The footnote text.");
  EXPECT_EQ(runs_text(*first, [](const doc::CharProps& c) { return c.link == "https://example.org/"; }), "the site");
  EXPECT_EQ(runs_text(*first, [](const doc::CharProps& c) { return c.italic == true; }), "first");

  // Arabic: a right-to-left paragraph of right-to-left runs.
  const auto* arabic = find(d.body, "هذه فقرة عربية فيها كلمة بارزة.");
  ASSERT_TRUE(arabic);
  EXPECT_EQ(arabic->props.bidi, std::optional<bool>(true));
  EXPECT_EQ(runs_text(*arabic, [](const doc::CharProps& c) { return c.rtl == true; }), arabic->text);
  EXPECT_EQ(runs_text(*arabic, [](const doc::CharProps& c) { return c.bold == true; }), "كلمة");

  // Lists: levels as written, the nested items on their own list.
  struct Item {
    const char* text;
    uint8_t level;
  };
  std::optional<uint32_t> outer;
  for (auto [text, level] :
       {Item{"One", 0}, Item{"Two", 0}, Item{"Nested a", 1}, Item{"Nested b", 1}, Item{"Three", 0}}) {
    const auto* p = find(d.body, text);
    ASSERT_TRUE(p && p->props.numbering) << text;
    EXPECT_EQ(p->props.numbering->level, level) << text;
    if (level == 0) {
      if (!outer) outer = p->props.numbering->num;
      EXPECT_EQ(p->props.numbering->num, *outer) << text;
    }
  }
  ASSERT_TRUE(outer);
  EXPECT_TRUE(d.numbering.num(*outer));
  EXPECT_TRUE(d.numbering.level(*outer, 0));

  const auto* table = first_table(d);
  ASSERT_TRUE(table);
  ASSERT_EQ(table->rows.size(), 3u);
  for (const auto& row : table->rows) EXPECT_EQ(row.cells.size(), 2u);
  EXPECT_EQ(texts(table->rows[2].cells[0].blocks), std::vector<std::string>{"ألف"});

  // The picture waits for the drawing reader; its caption is there.
  EXPECT_TRUE(find(d.body, "A blue dot"));

  // Tracked changes and the comment.
  const auto* changed = find(d.body, "Text with inserted words and removed words.");
  ASSERT_TRUE(changed);
  EXPECT_EQ(runs_text(*changed, [](const doc::CharProps& c) { return c.ins.has_value(); }), "inserted");
  EXPECT_EQ(runs_text(*changed, [](const doc::CharProps& c) { return c.del.has_value(); }), "removed");
  for (const auto& r : d.revisions) EXPECT_EQ(r.author, "Ann");
  ASSERT_EQ(d.comments.size(), 1u);
  const auto& [number, comment] = *d.comments.begin();
  EXPECT_EQ(comment.author, "Bob");
  EXPECT_EQ(part_text(d, comment.part), "Note this");
  // The comment's range, then the bookmark end written after the last block.
  const auto* commented = find(d.body, kAnchor + "Commented text" + kAnchor + " ends here." + kAnchor);
  ASSERT_TRUE(commented);
  ASSERT_EQ(commented->objects.size(), 3u);
  EXPECT_EQ(commented->objects[0].as<doc::obj::CommentStart>()->id, number);
  EXPECT_EQ(commented->objects[1].as<doc::obj::CommentEnd>()->id, number);
  EXPECT_EQ(commented->objects[2].as<doc::obj::BookmarkEnd>()->name, "introduction");
}

TEST(Fixtures, LibreOfficeReport) {
  auto d = open("libreoffice-report.docx");
  const auto* heading = find(d.body, "Summary");
  ASSERT_TRUE(heading);
  EXPECT_EQ(heading->props.style, std::optional<std::string>("Heading1"));

  const auto* sales = find(d.body, "Sales rose" + kAnchor + " in the third quarter.");
  ASSERT_TRUE(sales);
  const auto* ref = sales->objects.at(0).as<doc::obj::NoteRef>();
  ASSERT_TRUE(ref);
  // The note's own mark is its first object.
  EXPECT_EQ(part_text(d, ref->id), kAnchor + "Figures are unaudited.");
  EXPECT_EQ(runs_text(*sales, [](const doc::CharProps& c) { return c.ins.has_value(); }), "third ");
  ASSERT_EQ(d.revisions.size(), 1u);
  EXPECT_EQ(d.revisions[0].author, "Ann");
  EXPECT_EQ(d.revisions[0].kind, doc::RevisionKind::insert);

  // The Arabic paragraph takes its direction from its style.
  const auto* arabic = find(d.body, "ارتفعت المبيعات في الربع الثالث.");
  ASSERT_TRUE(arabic);
  EXPECT_EQ(arabic->props.style, std::optional<std::string>("Arabic"));
  const auto* style = d.styles.get("Arabic");
  ASSERT_TRUE(style);
  EXPECT_EQ(style->para.bidi, std::optional<bool>(true));
  EXPECT_EQ(style->chr.langBidi, std::optional<std::string>("ar-SA"));
  EXPECT_EQ(runs_text(*arabic, [](const doc::CharProps& c) { return c.rtl == true; }), arabic->text);

  ASSERT_EQ(d.comments.size(), 1u);
  EXPECT_EQ(d.comments.begin()->second.author, "Bob");
  EXPECT_EQ(part_text(d, d.comments.begin()->second.part), "Check this figure.");

  for (auto [text, level] : {std::pair<const char*, uint8_t>{"North", 0}, {"Coast", 1}, {"South", 0}}) {
    const auto* p = find(d.body, text);
    ASSERT_TRUE(p && p->props.numbering) << text;
    EXPECT_EQ(p->props.numbering->level, level) << text;
  }

  const auto* table = first_table(d);
  ASSERT_TRUE(table);
  ASSERT_EQ(table->rows.size(), 2u);
  EXPECT_EQ(table->grid.size(), 3u);
  EXPECT_EQ(texts(table->rows[1].cells[2].blocks), std::vector<std::string>{"12"});

  // Header and footer, the footer's page number a field.
  const auto& headers = d.lastSection.headers;
  ASSERT_TRUE(headers.default_);
  EXPECT_EQ(part_text(d, *headers.default_), "Report header");
  ASSERT_TRUE(d.lastSection.footers.default_);
  const auto& footer = d.parts.at(*d.lastSection.footers.default_).blocks;
  const auto* page = find(footer, "Page " + kAnchor);
  ASSERT_TRUE(page);
  const auto* field = page->objects.at(0).as<doc::obj::Field>();
  ASSERT_TRUE(field);
  EXPECT_EQ(field->instr, "PAGE");
  EXPECT_EQ(field->result, "1");
}
