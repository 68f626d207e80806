#pragma once
// Small builders for document-model tests.

#include <string>
#include <variant>
#include <vector>

#include "doc/document.h"

namespace fixture {

using namespace folimo::doc;

inline const std::string A = "\xEF\xBF\xBC";

using Piece = std::variant<std::string, InlineObject>;

// A paragraph of text pieces and anchored objects, in order.
inline Paragraph para(std::vector<Piece> pieces, const CharProps& fmt = {}) {
  Paragraph p;
  for (auto& piece : pieces) {
    if (auto* s = std::get_if<std::string>(&piece))
      (void)p.insert_text(p.text.size(), *s, fmt);
    else
      (void)p.insert_object(p.text.size(), std::get<InlineObject>(piece), fmt);
  }
  return p;
}

inline Blocks blocks(std::vector<Paragraph> ps) {
  Blocks out;
  for (auto& p : ps) out.push_back(para_block(std::move(p)));
  return out;
}

inline Document doc(std::vector<Paragraph> ps) {
  Document d = Document::make();
  d.body = blocks(std::move(ps));
  return d;
}

inline InlineObject shape(std::optional<uint32_t> story, float w = 10, float h = 10) {
  obj::Shape s;
  s.kind = ShapeKind::textBox;
  s.story = story;
  s.w = w;
  s.h = h;
  return InlineObject{s};
}

inline InlineObject note(uint32_t id, NoteKind kind = NoteKind::footnote) {
  return InlineObject{obj::NoteRef{kind, id, ""}};
}

// A table block of rows x cols cells holding the given texts row by row.
inline Block table(size_t rows, size_t cols, std::vector<Paragraph> cells) {
  Table t = Table::make(rows, cols, 100);
  size_t i = 0;
  for (auto& r : t.rows)
    for (auto& c : r.cells)
      if (i < cells.size()) c.blocks[0] = para_block(std::move(cells[i++]));
  return Block{t};
}

inline std::vector<std::string> texts(const Blocks& bs) {
  std::vector<std::string> out;
  for (auto& b : bs) out.push_back(b->para() ? b->para()->text : "<table>");
  return out;
}

}  // namespace fixture
