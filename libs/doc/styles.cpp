#include "doc/styles.h"
#include "base/text.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

#include "base/utf8.h"

namespace folimo::doc {

std::optional<TablePart> table_part_from_ooxml(std::string_view token) { return enum_parse<TablePart>(token); }

void merge_borders(std::optional<Borders>& lower, const std::optional<Borders>& upper) {
  if (!upper) return;
  if (!lower) {
    lower = upper;
    return;
  }
  lower->merge_sides(*upper);
}

void PartFormat::overlay(const PartFormat& up) {
  chr.overlay(up.chr);
  if (up.fill) fill = up.fill;
  merge_borders(borders, up.borders);
  if (up.align) align = up.align;
  if (up.vAlign) vAlign = up.vAlign;
}

bool PartFormat::is_empty() const { return *this == PartFormat{}; }

namespace {

// The fixed fields of a region, when it has them.
struct Fixed {
  CharProps* chr;
  std::optional<Rgb>* fill;
  std::optional<Borders>* borders;
};

std::optional<Fixed> fixed_of(TableStyleParts& p, TablePart r) {
  using enum TablePart;
  switch (r) {
    case firstRow:
      return Fixed{&p.headerChr, &p.headerFill, &p.headerBorders};
    case firstCol:
      return Fixed{&p.firstColChr, &p.firstColFill, &p.firstColBorders};
    case lastCol:
      return Fixed{&p.lastColChr, &p.lastColFill, &p.lastColBorders};
    case band1Vert:
      return Fixed{&p.colBandChr, &p.colBandFill, &p.colBandBorders};
    case band1Horz:
      return Fixed{&p.bandChr, &p.bandFill, &p.bandBorders};
    default:
      return std::nullopt;
  }
}

bool has_fixed_fields(TablePart r) {
  using enum TablePart;
  return r == wholeTable || r == firstRow || r == lastRow || r == firstCol || r == lastCol || r == band1Vert ||
         r == band1Horz;
}

}  // namespace

PartFormat TableStyleParts::part(TablePart r) const {
  auto it = regions.find(r);
  const PartFormat* e = it == regions.end() ? nullptr : &it->second;
  if (!has_fixed_fields(r)) return e ? *e : PartFormat{};
  PartFormat f;
  auto& self = const_cast<TableStyleParts&>(*this);
  if (r == TablePart::wholeTable) {
    f.fill = fill;
    f.borders = borders;
  } else if (r == TablePart::lastRow) {
    f.chr = totalChr;
    f.fill = totalFill;
    if (totalBorders) {
      f.borders = totalBorders;
      if (!totalBorders->top) f.borders->top = totalBorderTop;
    } else if (totalBorderTop) {
      Borders b;
      b.top = totalBorderTop;
      f.borders = b;
    }
  } else {
    auto fx = *fixed_of(self, r);
    f.chr = *fx.chr;
    f.fill = *fx.fill;
    f.borders = *fx.borders;
  }
  if (e) {
    f.align = e->align;
    f.vAlign = e->vAlign;
  }
  return f;
}

void TableStyleParts::set_part(TablePart r, const PartFormat& f) {
  PartFormat rest;
  if (!has_fixed_fields(r)) {
    rest = f;
  } else {
    if (r == TablePart::wholeTable) {
      fill = f.fill;
      borders = f.borders;
    } else if (r == TablePart::lastRow) {
      totalChr = f.chr;
      totalFill = f.fill;
      if (!f.borders) {
        totalBorderTop.reset();
        totalBorders.reset();
      } else {
        totalBorderTop = f.borders->top;
        Borders others = *f.borders;
        others.top.reset();
        if (others.any_set())
          totalBorders = others;
        else
          totalBorders.reset();
      }
    } else {
      auto fx = *fixed_of(*this, r);
      *fx.chr = f.chr;
      *fx.fill = f.fill;
      *fx.borders = f.borders;
    }
    if (r != TablePart::wholeTable) rest.align = f.align;
    rest.vAlign = f.vAlign;
  }
  if (rest.is_empty())
    regions.erase(r);
  else
    regions[r] = std::move(rest);
}

void TableStyleParts::overlay(const TableStyleParts& up) {
  for (auto m : {&TableStyleParts::borders, &TableStyleParts::headerBorders, &TableStyleParts::bandBorders,
                 &TableStyleParts::firstColBorders, &TableStyleParts::lastColBorders, &TableStyleParts::totalBorders,
                 &TableStyleParts::colBandBorders})
    merge_borders(this->*m, up.*m);
  for (auto m : {&TableStyleParts::fill, &TableStyleParts::headerFill, &TableStyleParts::bandFill,
                 &TableStyleParts::firstColFill, &TableStyleParts::lastColFill, &TableStyleParts::totalFill,
                 &TableStyleParts::colBandFill})
    if (up.*m) this->*m = up.*m;
  if (up.cellMargins) cellMargins = up.cellMargins;
  if (up.bandSize) bandSize = up.bandSize;
  if (up.totalBorderTop) totalBorderTop = up.totalBorderTop;
  for (auto m : {&TableStyleParts::headerChr, &TableStyleParts::bandChr, &TableStyleParts::firstColChr,
                 &TableStyleParts::totalChr, &TableStyleParts::lastColChr, &TableStyleParts::colBandChr})
    (this->*m).overlay(up.*m);
  for (const auto& [r, f] : up.regions) regions[r].overlay(f);
}

PartFormat Style::table_part(TablePart r) const {
  PartFormat f = table ? table->part(r) : PartFormat{};
  if (r == TablePart::wholeTable) {
    f.chr = chr;
    f.align = para.align;
  }
  return f;
}

void Style::set_table_part(TablePart r, const PartFormat& f) {
  if (r == TablePart::wholeTable) {
    chr = f.chr;
    para.align = f.align;
  }
  TableStyleParts parts = table ? std::move(*table) : TableStyleParts{};
  parts.set_part(r, f);
  if (parts == TableStyleParts{})
    table.reset();
  else
    table = std::move(parts);
}

StyleSheet StyleSheet::empty() { return StyleSheet{}; }

Style* StyleSheet::get_mut(std::string_view id) {
  for (auto& s : styles)
    if (s.id == id) return &s;
  return nullptr;
}

const Style* StyleSheet::get(std::string_view id) const {
  for (const auto& s : styles)
    if (s.id == id) return &s;
  return nullptr;
}

const Style* StyleSheet::find(std::string_view key) const {
  if (auto* s = get(key)) return s;
  for (const auto& s : styles)
    if (base::eq_ignore_ascii_case(s.name, key)) return &s;
  return nullptr;
}

std::vector<const Style*> StyleSheet::chain(std::string_view id) const {
  return chain_with([this](std::string_view k) { return get(k); }, id);
}

std::vector<const Style*> StyleSheet::chain_with(const StyleLookup& get, std::string_view id) {
  std::vector<const Style*> out;
  const Style* cur = get(id);
  while (cur) {
    // Lookups answer the first style of an id, so a repeated id is a repeated pointer.
    if (std::find(out.begin(), out.end(), cur) != out.end()) break;
    out.push_back(cur);
    if (!cur->basedOn) break;
    const Style* next = get(*cur->basedOn);
    if (!next || out.size() >= kMaxChain) break;
    cur = next;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

void StyleSheet::upsert(Style s) {
  if (auto* e = get_mut(s.id))
    *e = std::move(s);
  else
    styles.push_back(std::move(s));
}

std::optional<Style> StyleSheet::remove(std::string_view id) {
  auto it = std::find_if(styles.begin(), styles.end(), [&](const Style& s) { return s.id == id; });
  if (it == styles.end()) return std::nullopt;
  Style removed = std::move(*it);
  styles.erase(it);
  for (auto& s : styles) {
    if (s.basedOn == removed.id) {
      if (removed.basedOn && *removed.basedOn != s.id)
        s.basedOn = removed.basedOn;
      else
        s.basedOn.reset();
    }
    if (s.next == removed.id) s.next.reset();
    if (s.linked == removed.id) s.linked.reset();
  }
  return removed;
}

std::string StyleSheet::new_id(std::string_view name) const {
  std::string base;
  for (size_t i = 0; i < name.size();) {
    auto d = base::utf8::decode(name, i);
    if (!d) {
      ++i;
      continue;
    }
    UChar32 c = UChar32(d->cp);
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE)
      base.append(name.substr(i, d->len));
    i += d->len;
  }
  if (base.empty()) base = "Style";
  if (!get(base)) return base;
  for (uint64_t n = 1;; ++n) {
    std::string id = base + std::to_string(n);
    if (!get(id)) return id;
  }
}

std::vector<TabStop> merge_tabs(const std::vector<TabStop>& lower, const std::vector<TabStop>& upper) {
  std::vector<TabStop> out;
  for (const auto& t : lower) {
    bool near = std::any_of(upper.begin(), upper.end(),
                            [&](const TabStop& u) { return std::fabs(t.pos - u.pos) < kTabMergeDistance; });
    if (!near) out.push_back(t);
  }
  out.insert(out.end(), upper.begin(), upper.end());
  return out;
}

std::pair<ParaProps, CharProps> StyleSheet::para_style_props_over(std::string_view id, ParaProps para,
                                                                  CharProps chr) const {
  return para_style_props_over_with(chain(id), std::move(para), std::move(chr));
}

std::pair<ParaProps, CharProps> StyleSheet::para_style_props_over_with(const std::vector<const Style*>& chain,
                                                                       ParaProps para, CharProps chr) {
  for (const Style* s : chain) {
    if (s->kind != StyleKind::paragraph) continue;
    bool tabs = para.tabs && s->para.tabs, borders = para.borders && s->para.borders;
    if (tabs || borders) {
      ParaProps copy = s->para;
      if (tabs) copy.tabs = merge_tabs(*para.tabs, *s->para.tabs);
      // Border sides inherit one by one, as Word reads them: a style that
      // sets only top and bottom keeps its base style's left and right.
      if (borders) merge_borders(copy.borders = para.borders, s->para.borders);
      para.overlay(copy);
    } else {
      para.overlay(s->para);
    }
    chr.overlay(s->chr);
  }
  para.style.reset();
  return {std::move(para), std::move(chr)};
}

std::pair<bool, bool> StyleSheet::indents_over_list(std::string_view id) const {
  auto c = chain(id);
  size_t k = c.size();
  while (k > 0 && !c[k - 1]->para.numbering) --k;
  if (k == 0) return {false, false};
  bool left = false, first = false;
  for (size_t i = k - 1; i < c.size(); ++i) {
    const auto& p = c[i]->para;
    left |= p.indentLeft.has_value() || (p.indentLeftChars && *p.indentLeftChars != 0);
    first |= p.indentFirst.has_value() || (p.indentFirstChars && *p.indentFirstChars != 0);
  }
  return {left, first};
}

std::vector<const Style*> StyleSheet::gallery() const {
  std::vector<const Style*> out;
  for (const auto& s : styles)
    if (s.quick && !s.hidden && s.kind != StyleKind::table) out.push_back(&s);
  std::stable_sort(out.begin(), out.end(), [](const Style* a, const Style* b) {
    uint32_t pa = a->priority.value_or(kGalleryDefaultPriority), pb = b->priority.value_or(kGalleryDefaultPriority);
    if (pa != pb) return pa < pb;
    return a->name < b->name;
  });
  return out;
}

std::optional<TableStyleProps> StyleSheet::table_style(std::string_view id) const {
  std::vector<const Style*> kept;
  for (const Style* s : chain(id))
    if (s->kind == StyleKind::table) kept.push_back(s);
  if (kept.empty() || kept.back()->id != id) return std::nullopt;
  TableStyleProps r;
  for (const Style* s : kept) {
    r.para.overlay(s->para);
    r.chr.overlay(s->chr);
    if (s->table) r.parts.overlay(*s->table);
  }
  return r;
}

}  // namespace folimo::doc
