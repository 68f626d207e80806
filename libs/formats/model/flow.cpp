#include "formats/model/flow.h"

#include <algorithm>

#include "base/utf8.h"
#include "doc/symbol_fonts.h"

namespace folimo::formats::model {

bool Img::operator==(const Img& o) const {
  if (format != o.format || alt != o.alt || width != o.width || height != o.height) return false;
  if (data == o.data) return true;
  if (!data || !o.data) return false;
  return *data == *o.data;
}

void Para::push_text(std::string_view text, const Fmt& fmt) {
  if (text.empty()) return;
  if (!inlines.empty())
    if (auto* t = inlines.back().as<Inline::Text>(); t && t->fmt == fmt) {
      t->text += text;
      return;
    }
  inlines.push_back(Inline{Inline::Text{std::string(text), fmt}});
}

std::string Para::text() const {
  std::string out;
  for (const Inline& in : inlines) {
    if (auto* t = in.as<Inline::Text>())
      out += t->text;
    else if (auto* e = in.as<Inline::Equation>())
      out += e->linear;
  }
  return out;
}

std::string Para::shown_text() const {
  std::string out;
  for (const Inline& in : inlines) {
    if (auto* t = in.as<Inline::Text>()) {
      if (t->fmt.font && doc::symbol_fonts::table(*t->fmt.font))
        out += doc::symbol_fonts::map_text(t->text, *t->fmt.font);
      else
        out += t->text;
    } else if (auto* e = in.as<Inline::Equation>()) {
      out += e->linear;
    }
  }
  return out;
}

namespace {

bool in_set(CharSet set, char32_t c) { return set.find(c) != CharSet::npos; }

// Bytes of leading characters of `s` that are in `set`.
size_t leading(std::string_view s, CharSet set) {
  size_t i = 0;
  while (i < s.size()) {
    auto d = base::utf8::decode(s, i);
    if (!d || !in_set(set, d->cp)) break;
    i += d->len;
  }
  return i;
}

// Start of the trailing characters of `s` that are in `set`.
size_t trailing(std::string_view s, CharSet set) {
  size_t end = s.size();
  while (end > 0) {
    size_t start = base::utf8::prev_char_start(s, end);
    auto d = base::utf8::decode(s, start);
    if (!d || start + d->len != end || !in_set(set, d->cp)) break;
    end = start;
  }
  return end;
}

}  // namespace

void Para::trim_with(CharSet front, CharSet back) {
  while (!inlines.empty()) {
    auto* t = inlines.front().as<Inline::Text>();
    if (!t) break;
    t->text.erase(0, leading(t->text, front));
    if (!t->text.empty()) break;
    inlines.erase(inlines.begin());
  }
  while (!inlines.empty()) {
    auto* t = inlines.back().as<Inline::Text>();
    if (!t) break;
    t->text.resize(trailing(t->text, back));
    if (!t->text.empty()) break;
    inlines.pop_back();
  }
}

namespace {

void table_text(const FTable& t, std::string& out) {
  bool first = true;
  for (const auto& row : t.rows)
    for (const Cell& c : row) {
      if (!first) out += ' ';
      first = false;
      out += c.text();
    }
}

}  // namespace

std::string Cell::text() const {
  std::string out;
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (i) out += '\n';
    if (auto* p = blocks[i].para())
      out += p->text();
    else if (auto* t = blocks[i].table())
      table_text(*t, out);
  }
  return out;
}

bool Cell::operator==(const Cell& o) const {
  return blocks == o.blocks && borders == o.borders && shading == o.shading && colspan == o.colspan &&
         rowspan == o.rowspan && covered == o.covered && header == o.header;
}

bool FTable::operator==(const FTable& o) const {
  return rows == o.rows && widths == o.widths && plain == o.plain && rtl == o.rtl;
}

bool FBlock::operator==(const FBlock& o) const { return v == o.v; }

uint32_t effective_colspan(const Cell& c) { return std::clamp<uint32_t>(c.colspan, 1, kMaxColSpan); }
uint32_t effective_rowspan(const Cell& c) { return std::clamp<uint32_t>(c.rowspan, 1, kMaxRowSpan); }

void FTable::insert_covered() {
  uint64_t steps = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    uint64_t col = 0;
    for (size_t i = 0; i < rows[r].size(); ++i) {
      const Cell& c = rows[r][i];
      uint32_t span = effective_colspan(c);
      uint32_t down = effective_rowspan(c);
      if (down >= 2 && !c.covered) {
        for (uint32_t d = 1; d < down; ++d) {
          if (++steps > kMaxCoveredSteps) return;
          size_t target = r + d;
          if (target >= rows.size()) break;
          auto& row = rows[target];
          if (row.size() >= kMaxCellsForCovered) continue;
          uint64_t at = 0;
          size_t pos = row.size();
          for (size_t k = 0; k < row.size(); ++k) {
            if (at >= col) {
              pos = k;
              break;
            }
            at += effective_colspan(row[k]);
          }
          Cell ph;
          ph.colspan = span;
          ph.rowspan = 1;
          ph.covered = true;
          row.insert(row.begin() + static_cast<ptrdiff_t>(pos), std::move(ph));
        }
      }
      col += span;
    }
  }
}

}  // namespace folimo::formats::model
