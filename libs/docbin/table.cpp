#include "docbin/table.h"

#include <algorithm>
#include <cmath>

#include "docbin/bytes.h"
#include "docbin/fmt.h"

namespace folimo::docbin::table {

namespace {

std::optional<doc::Rgb> colorref(std::string_view s, size_t off) {
  if (bytes::b8(s, off + 3) == 0xFF) return std::nullopt;
  return doc::Rgb{bytes::b8(s, off), bytes::b8(s, off + 1), bytes::b8(s, off + 2)};
}

// One SHD: foreground, background colour references and the pattern.
// Returns none for "nothing to add", a value holding none for "no colour".
std::optional<std::optional<doc::Rgb>> shd(std::string_view s, size_t off, bool raw) {
  uint16_t pat = bytes::w16(s, off + 8);
  if (pat == 0xFFFF) {
    if (raw) return std::nullopt;
    return std::optional<doc::Rgb>{};
  }
  return colorref(s, pat == 1 ? off : off + 4);
}

doc::BorderStyle border_style(uint8_t t) {
  using B = doc::BorderStyle;
  switch (t) {
    case 2:
    case 21:
      return B::thick;
    case 3:
      return B::double_;
    case 4:
    case 5:
      return B::dotted;
    case 6:
    case 7:
      return B::dashed;
    case 8:
    case 9:
      return B::dotDash;
    case 10:
    case 24:
      return B::wave;
    case 17:
      return B::triple;
    default:
      return B::single;
  }
}

}  // namespace

std::optional<doc::Border> border80(std::string_view r) {
  uint8_t width = bytes::b8(r, 0), type = bytes::b8(r, 1);
  if (type == 0 && width == 0) return std::nullopt;
  doc::Border b;
  b.style = type == 0 ? doc::BorderStyle::none : border_style(type);
  b.width = std::clamp(width / 8.0f, 0.25f, 12.0f);
  b.color = fmt::ico(bytes::b8(r, 2));
  b.space = static_cast<float>(bytes::b8(r, 3) & 0x1F);
  return b;
}

RowInfo decode(std::string_view grpprl) {
  RowInfo r;
  std::optional<int16_t> left, gap;
  for (const Sprm& s : fmt::sprms(grpprl)) {
    std::string_view a = s.arg;
    auto b = bytes::u8(a, 0);
    switch (s.op) {
      case 0x2416:
        r.inTable = b && *b != 0;
        break;
      case 0x2417:
        r.rowEnd = b && *b != 0;
        break;
      case 0x244B:
        r.innerCell = b && *b != 0;
        break;
      case 0x244C:
        r.innerRowEnd = b && *b != 0;
        break;
      case 0x3403:
      case 0x3466:
        r.cantSplit = b && *b != 0;
        break;
      case 0x3404:
        r.header = b && *b != 0;
        break;
      case 0x560B:
        r.bidi = bytes::w16(a, 0) != 0;
        break;
      case 0x5400:
      case 0x548A: {
        auto v = bytes::u16(a, 0);
        r.align = v == 1 ? doc::Align::center : v == 2 ? doc::Align::right : doc::Align::left;
        break;
      }
      case 0x5624:
        if (a.size() >= 2 && bytes::b8(a, 0) < bytes::b8(a, 1)) r.merges.emplace_back(bytes::b8(a, 0), bytes::b8(a, 1));
        break;
      case 0x6649: {
        auto v = bytes::i32(a, 0);
        r.depth = v && *v >= 1 ? static_cast<uint32_t>(*v) : 0;
        break;
      }
      case 0x9407:
        if (auto v = bytes::i16(a, 0)) {
          r.height = std::min(std::abs(static_cast<int>(*v)) / 20.0f, 1584.0f);
          r.heightRule = *v < 0 ? doc::HeightRule::exact : doc::HeightRule::atLeast;
        }
        break;
      case 0x9601:
        left = bytes::i16(a, 0);
        break;
      case 0x9602:
        gap = bytes::i16(a, 0);
        break;
      case 0xD605:
        r.bordersSeen = true;
        for (size_t i = 0; i < 6; ++i) {
          if (!bytes::fits(a, 1 + 4 * i, 4)) break;
          r.borders[i] = border80(a.substr(1 + 4 * i, 4));
        }
        break;
      case 0xD608: {
        if (a.size() < 3) break;
        size_t c = bytes::b8(a, 2);
        if (c == 0) break;
        r.bounds.clear();
        for (size_t i = 0; i <= c; ++i) {
          auto v = bytes::i16(a, 3 + 2 * i);
          if (!v) break;
          r.bounds.push_back(*v / 20.0f);
        }
        break;
      }
      case 0xD609:
        for (size_t i = 0; i < kMaxCells && bytes::fits(a, 1 + 2 * i, 2); ++i) {
          uint16_t e = bytes::w16(a, 1 + 2 * i);
          uint32_t fore = e & 0x1F, back = (e >> 5) & 0x1F, pat = e >> 10;
          if (fore == 31 && back == 31) continue;
          if (auto c = fmt::ico(pat == 1 ? fore : back)) r.shadings.emplace_back(static_cast<uint8_t>(i), c);
        }
        break;
      case 0xD612:
      case 0xD670:
      case 0xD616:
      case 0xD671:
      case 0xD60C:
      case 0xD672: {
        bool raw = s.op == 0xD670 || s.op == 0xD671 || s.op == 0xD672;
        size_t first = (s.op == 0xD612 || s.op == 0xD670) ? 0 : (s.op == 0xD616 || s.op == 0xD671) ? 22 : 44;
        size_t last = first == 44 ? 63 : first + 22;
        for (size_t i = 0; first + i < last && bytes::fits(a, 1 + 10 * i, 10); ++i)
          if (auto c = shd(a, 1 + 10 * i, raw)) r.shadings.emplace_back(static_cast<uint8_t>(first + i), *c);
        break;
      }
      case 0xD62B: {
        uint8_t flag = bytes::b8(a, 2);
        if (a.size() < 3) break;
        if (flag == 1)
          r.vmerges.emplace_back(bytes::b8(a, 1), doc::VMerge::continue_);
        else if (flag == 3)
          r.vmerges.emplace_back(bytes::b8(a, 1), doc::VMerge::restart);
        break;
      }
      case 0xD62C: {
        if (a.size() < 4) break;
        uint8_t v = bytes::b8(a, 3);
        doc::VAlign al = v == 1 ? doc::VAlign::center : v == 2 ? doc::VAlign::bottom : doc::VAlign::top;
        for (size_t c = bytes::b8(a, 1); c < bytes::b8(a, 2); ++c) r.valigns.emplace_back(static_cast<uint8_t>(c), al);
        break;
      }
      case 0xD62D: {
        if (a.size() < 13) break;
        uint16_t pat = bytes::w16(a, 11);
        if (pat == 0xFFFF) break;
        auto c = colorref(a, pat == 1 ? 3 : 7);
        if (!c) break;
        for (size_t i = bytes::b8(a, 1); i < std::min<size_t>(bytes::b8(a, 2), kMaxCells); ++i)
          r.shadings.emplace_back(static_cast<uint8_t>(i), c);
        break;
      }
      case 0xD635: {
        if (a.size() < 6 || bytes::b8(a, 3) != 3) break;
        float w = std::clamp(bytes::w16(a, 4) / 20.0f, 0.0f, 1584.0f);
        for (size_t i = bytes::b8(a, 1); i < std::min<size_t>(bytes::b8(a, 2), kMaxCells); ++i)
          r.widths.emplace_back(static_cast<uint8_t>(i), w);
        break;
      }
      default:
        break;
    }
  }
  if (left) r.indent = std::clamp(*left / 20.0f - (gap ? *gap / 20.0f : 0.0f), -1584.0f, 1584.0f);
  return r;
}

namespace {

struct Assembler {
  size_t level;  // 0: the story; n: inside a cell of a table of depth n
  doc::Blocks out;
  std::vector<doc::Row> rows;
  std::vector<doc::Cell> cells;
  std::vector<ParaOut> pending;
  std::vector<float> grid;
  doc::TableProps props = fresh_props();
  bool alignTaken = false, indentTaken = false;
  bool inTable = false;

  static doc::TableProps fresh_props() {
    doc::TableProps p;
    p.look.headerRow = true;
    p.look.bandedRows = true;
    p.look.firstColumn = true;
    return p;
  }

  // The depth the paragraph sits at: 1 for a plain table paragraph.
  static uint32_t depth_of(const RowInfo& r) { return r.is_table() ? std::max<uint32_t>(r.depth, 1) : 0; }

  void flush_cell() {
    doc::Cell c;
    c.blocks = pending.empty() ? doc::Blocks{} : assemble_level(std::move(pending), level + 1);
    if (c.blocks.empty()) c.blocks.push_back(doc::para_block(doc::Paragraph()));
    pending.clear();
    cells.push_back(std::move(c));
  }

  void build_row(const RowInfo& r) {
    doc::Row row;
    row.cells = std::move(cells);
    cells.clear();
    for (size_t k = 0; k < row.cells.size(); ++k) {
      doc::CellProps& cp = row.cells[k].props;
      for (auto& [c, v] : r.vmerges)
        if (c == k) {
          cp.vmerge = v;
          break;
        }
      for (auto& [c, v] : r.widths)
        if (c == k) {
          cp.width = v;
          break;
        }
      for (auto& [c, v] : r.valigns)
        if (c == k) {
          cp.valign = v;
          break;
        }
      for (auto& [c, v] : r.shadings)
        if (c == k) cp.shading = v;
    }
    for (size_t m = 0; m < std::min<size_t>(r.merges.size(), kMaxCells); ++m) {
      size_t first = r.merges[m].first, lim = std::min<size_t>(r.merges[m].second, row.cells.size());
      if (first >= lim || lim - first < 2) continue;
      doc::Cell& keep = row.cells[first];
      for (size_t k = first + 1; k < lim; ++k)
        for (auto& b : row.cells[k].blocks) {
          const doc::Paragraph* p = b->para();
          if (p && p->text.empty()) continue;
          keep.blocks.push_back(b);
        }
      keep.props.span = static_cast<uint32_t>(std::min<size_t>(lim - first, kMaxCells));
      if (keep.blocks.size() > 1 && keep.blocks.front()->para() && keep.blocks.front()->para()->text.empty())
        keep.blocks.erase(keep.blocks.begin());
      row.cells.erase(row.cells.begin() + static_cast<long>(first) + 1, row.cells.begin() + static_cast<long>(lim));
    }
    row.props.height = r.height;
    row.props.heightRule = r.height ? r.heightRule : doc::HeightRule::auto_;
    row.props.header = r.header;
    row.props.cantSplit = r.cantSplit;
    rows.push_back(std::move(row));
  }

  void flush_table() {
    if (!cells.empty() || !pending.empty()) {
      flush_cell();
      build_row(RowInfo{});
      for (size_t k = 0; k < rows.back().cells.size(); ++k) {
        doc::CellProps& cp = rows.back().cells[k].props;
        if (!cp.width && cp.span == 1 && k < grid.size()) cp.width = grid[k];
      }
    }
    if (!rows.empty()) {
      doc::Table t;
      t.props = props;
      t.grid = grid;
      t.rows = std::move(rows);
      out.push_back(doc::BlockRef(doc::Block{std::move(t)}));
    }
    rows.clear();
    grid.clear();
    props = fresh_props();
    alignTaken = indentTaken = false;
    inTable = false;
  }

  void take_table_facts(const RowInfo& r) {
    if (grid.empty() && r.bounds.size() >= 2)
      for (size_t i = 0; i + 1 < r.bounds.size() && i < kMaxCells; ++i)
        grid.push_back(std::max(r.bounds[i + 1] - r.bounds[i], 0.0f));
    if (r.bordersSeen && !props.borders) {
      doc::Borders b;
      b.top = r.borders[0];
      b.left = r.borders[1];
      b.bottom = r.borders[2];
      b.right = r.borders[3];
      b.between = r.borders[4];
      b.inside_v = r.borders[5];
      props.borders = b;
    }
    if (!alignTaken && r.align) {
      props.align = r.align;
      alignTaken = true;
    }
    if (!indentTaken && r.indent) {
      props.indent = r.indent;
      indentTaken = true;
    }
    if (r.bidi) props.bidiVisual = true;
  }

  void add(ParaOut p) {
    uint32_t d = depth_of(p.row);
    if (d <= level) {
      if (inTable) flush_table();
      out.push_back(doc::para_block(std::move(p.para)));
      return;
    }
    inTable = true;
    if (d > level + 1) {  // a paragraph of a table nested in this cell
      pending.push_back(std::move(p));
      return;
    }
    const RowInfo r = p.row;
    take_table_facts(r);
    // At the top level cells end at cell marks; nested ones at paragraphs
    // carrying the inner cell and row flags.
    bool cellEnd = level == 0 ? r.cellEnd : (r.innerCell || r.innerRowEnd);
    bool rowEnd = level == 0 ? r.rowEnd : r.innerRowEnd;
    bool empty = p.para.text.empty();
    if (cellEnd && !rowEnd) {
      if (!empty) pending.push_back(std::move(p));
      flush_cell();
    } else if (cellEnd && rowEnd) {
      if (!empty) {
        pending.push_back(std::move(p));
        flush_cell();
      } else if (!pending.empty() || cells.empty() || r.bounds.empty() || cells.size() + 1 < r.bounds.size() - 1) {
        flush_cell();
      }
      build_row(r);
    } else if (rowEnd) {
      if (!pending.empty()) flush_cell();
      build_row(r);
    } else {
      pending.push_back(std::move(p));
    }
  }

  static doc::Blocks assemble_level(std::vector<ParaOut> paras, size_t level) {
    Assembler a;
    a.level = level;
    // Nesting deeper than the model allows is kept as plain paragraphs.
    if (level >= kMaxTableNesting) {
      for (auto& p : paras) a.out.push_back(doc::para_block(std::move(p.para)));
      return std::move(a.out);
    }
    for (auto& p : paras) a.add(std::move(p));
    if (a.inTable) a.flush_table();
    return std::move(a.out);
  }
};

}  // namespace

doc::Blocks assemble(std::vector<ParaOut> paras) { return Assembler::assemble_level(std::move(paras), 0); }

}  // namespace folimo::docbin::table
