#include "formats/model/build.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "base/utf8.h"
#include "doc/numbering.h"
#include "formats/model/util.h"

namespace folimo::formats::model {

namespace {

bool kept_char(char32_t c) {
  if (c == U'\uFFFC') return false;
  if (c == '\t' || c == '\n' || c == '\f' || c == 0x0E) return true;
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  return true;
}

// Text without the object marker and control characters (tab, line feed,
// form feed and U+000E stay).
std::string clean(std::string_view text) {
  bool plain = std::all_of(text.begin(), text.end(), [](char ch) {
    auto u = static_cast<unsigned char>(ch);
    return u >= 0x20 && u < 0x7F;
  });
  if (plain) return std::string(text);
  std::string valid = base::utf8::is_valid(text) ? std::string(text) : base::utf8::to_valid_lossy(text);
  std::string out;
  out.reserve(valid.size());
  for (size_t i = 0; i < valid.size();) {
    auto d = base::utf8::decode(valid, i);
    if (!d) break;
    if (kept_char(d->cp)) out.append(valid, i, d->len);
    i += d->len;
  }
  return out;
}

std::string rev_key(doc::RevisionKind kind, const RevMark& m) {
  std::string k;
  k.reserve(m.author.size() + m.date.size() + 16);
  k += static_cast<char>('0' + static_cast<int>(kind));
  k += m.author;
  k += '\0';
  k += m.date;
  k += '\0';
  if (m.id) k += std::to_string(*m.id);
  return k;
}

float finite_or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

void remove_anchors(std::string& s) {
  for (size_t at; (at = s.find(doc::kAnchor)) != std::string::npos;) s.erase(at, doc::kAnchorLen);
}

}  // namespace

doc::CharProps char_props(const Fmt& f) {
  doc::CharProps c;
  if (f.link && !f.link->empty()) c.link = f.link;
  if (f.mono)
    c.font = std::string(kCodeFont);
  else if (f.font && !f.font->empty())
    c.font = f.font;
  if (f.size && std::isfinite(*f.size) && *f.size >= kMinCharSize && *f.size <= kMaxCharSize) c.size = f.size;
  if (f.bold) c.bold = true;
  if (f.italic) c.italic = true;
  if (f.strike) c.strike = true;
  if (f.underline) c.underline = doc::Underline::single;
  if (f.sup)
    c.vertAlign = doc::VertAlign::superscript;
  else if (f.sub)
    c.vertAlign = doc::VertAlign::subscript;
  if (f.color) c.color = doc::TextColor::of(*f.color);
  if (f.background) c.shading = f.background;
  return c;
}

void append(doc::Paragraph& p, std::string_view text, const doc::CharProps& props,
            std::optional<doc::InlineObject> obj) {
  std::string piece;
  if (obj) {
    p.objects.push_back(std::move(*obj));
    piece = doc::kAnchor;
  } else {
    piece = text;
    remove_anchors(piece);
    if (piece.empty()) return;
  }
  if (!p.runs.empty() && p.runs.back().props == props)
    p.runs.back().len += piece.size();
  else
    p.runs.push_back(doc::Run{piece.size(), props});
  p.text += piece;
}

bool uses_kind(const std::vector<FBlock>& blocks, ParaKind kind, uint8_t level, size_t depth) {
  if (depth > kMaxTableDepth || blocks.empty()) return false;
  for (const FBlock& b : blocks) {
    if (const Para* p = b.para()) {
      if (p->kind == kind && (kind != ParaKind::Heading || p->heading == level)) return true;
    } else if (const FTable* t = b.table()) {
      for (const auto& row : t->rows)
        for (const Cell& c : row)
          if (uses_kind(c.blocks, kind, level, depth + 1)) return true;
    }
  }
  return false;
}

Builder::Builder(doc::Document& doc) : doc_(doc) {
  for (size_t i = 0; i < doc_.revisions.size(); ++i) {
    const doc::Revision& r = doc_.revisions[i];
    if (r.move_name) continue;
    revs_.emplace(rev_key(r.kind, RevMark{r.author, r.date, std::nullopt}),
                  static_cast<uint32_t>(std::min<size_t>(i, std::numeric_limits<uint32_t>::max())));
  }
}

uint32_t Builder::revision(doc::RevisionKind kind, const RevMark& mark) {
  std::string key = rev_key(kind, mark);
  if (auto it = revs_.find(key); it != revs_.end()) return it->second;
  auto idx = static_cast<uint32_t>(std::min<size_t>(doc_.revisions.size(), std::numeric_limits<uint32_t>::max()));
  doc_.revisions.push_back(doc::Revision{kind, mark.author, mark.date, std::nullopt});
  revs_.emplace(std::move(key), idx);
  return idx;
}

doc::Blocks Builder::blocks(const std::vector<FBlock>& blocks, size_t depth) {
  doc::Blocks out;
  out.reserve(blocks.size());
  for (size_t i = 0; i < blocks.size();) {
    const FBlock& b = blocks[i];
    if (const FTable* t = b.table()) {
      if (depth >= kMaxTableDepth) {
        for (const auto& row : t->rows)
          for (const Cell& c : row) {
            doc::Blocks inner = this->blocks(c.blocks, kMaxTableDepth);
            for (auto& x : inner) out.push_back(std::move(x));
          }
      } else if (auto built = table(*t, depth)) {
        out.push_back(doc::BlockRef(doc::Block{std::move(*built)}));
      }
      ++i;
      continue;
    }
    const Para& p = *b.para();
    if (!p.list) {
      out.push_back(doc::para_block(para(p, false, 0)));
      ++i;
      continue;
    }
    list_run(blocks, i, out);
  }
  return out;
}

void Builder::list_run(const std::vector<FBlock>& blocks, size_t& i, doc::Blocks& out) {
  size_t start = i;
  std::optional<bool> last_top;
  size_t end = i;
  for (; end < blocks.size(); ++end) {
    const Para* p = blocks[end].para();
    if (!p || !p->list) break;
    if (p->level == 0) {
      if (last_top && *last_top != *p->list) break;
      last_top = *p->list;
    }
  }
  std::array<std::optional<bool>, doc::kMaxLevels> kinds{};
  for (size_t k = start; k < end; ++k) {
    const Para* p = blocks[k].para();
    auto& slot = kinds[std::min<size_t>(p->level, 8)];
    if (!slot) slot = *p->list;
  }
  bool fallback = *blocks[start].para()->list;
  auto numbered = doc::levels_for(doc::ListKind{doc::ListKind::Tag::Numbered});
  auto bullets = doc::levels_for(doc::ListKind{doc::ListKind::Tag::Bullets});
  std::vector<doc::Level> levels;
  for (size_t l = 0; l < doc::kMaxLevels; ++l) {
    bool num = kinds[l].value_or(fallback);
    const auto& tmpl = num ? numbered : bullets;
    levels.push_back(l < tmpl.size() ? tmpl[l] : doc::Level{});
  }
  doc::Numbering& n = doc_.numbering;
  uint32_t abs_id = 0;
  if (!n.abstracts.empty()) {
    uint32_t mx = 0;
    for (const auto& a : n.abstracts) mx = std::max(mx, a.id);
    abs_id = mx == std::numeric_limits<uint32_t>::max() ? mx : mx + 1;
  }
  doc::AbstractNum an;
  an.id = abs_id;
  an.levels = std::move(levels);
  n.abstracts.push_back(std::move(an));
  uint32_t num_id = 1;
  if (!n.nums.empty()) {
    uint32_t mx = 0;
    for (const auto& x : n.nums) mx = std::max(mx, x.id);
    num_id = mx == std::numeric_limits<uint32_t>::max() ? mx : mx + 1;
    if (num_id == 0) num_id = 1;
  }
  n.nums.push_back(doc::Num{num_id, abs_id, {}, {}});
  for (size_t k = start; k < end; ++k) out.push_back(doc::para_block(para(*blocks[k].para(), true, num_id)));
  i = end;
}

doc::Paragraph Builder::para(const Para& p, bool in_list_run, uint32_t num) {
  doc::Paragraph out;
  switch (p.kind) {
    case ParaKind::Heading:
      out.props.style = fmt::format("Heading{}", std::clamp<int>(p.heading, 1, 6));
      break;
    case ParaKind::Title:
      out.props.style = "Title";
      break;
    case ParaKind::Quote:
      out.props.style = "Quote";
      break;
    case ParaKind::Code:
      out.props.style = std::string(kCodeStyle);
      break;
    case ParaKind::Normal:
    case ParaKind::Rule:
      break;
  }
  if (p.kind == ParaKind::Rule) {
    doc::Borders b;
    b.bottom = doc::Border{doc::BorderStyle::single, 0.75f, doc::rgb("A0A0A0"), 1};
    out.props.borders = b;
  } else if (p.borders) {
    out.props.borders = p.borders;
  }
  if (p.list && in_list_run) {
    if (!out.props.style) out.props.style = "ListParagraph";
    out.props.numbering = doc::NumRef{num, static_cast<uint8_t>(std::min<int>(p.level, 8))};
  }
  out.props.align = p.align;
  if (p.rtl) out.props.bidi = p.rtl;
  if (p.page_break) out.props.pageBreakBefore = true;
  if (p.space_before) out.props.spaceBefore = p.space_before;
  if (p.space_after) out.props.spaceAfter = p.space_after;
  if (p.indent_left) out.props.indentLeft = p.indent_left;
  if (p.indent_right) out.props.indentRight = p.indent_right;
  if (p.indent_first) out.props.indentFirst = p.indent_first;
  if (p.line_spacing) out.props.lineSpacing = p.line_spacing;
  if (p.section) out.section = *p.section;

  const doc::CharProps none;
  for (const Inline& in : p.inlines) {
    if (auto* t = in.as<Inline::Text>()) {
      doc::CharProps c = char_props(t->fmt);
      if (t->fmt.ins) c.ins = revision(doc::RevisionKind::insert, *t->fmt.ins);
      if (t->fmt.del) c.del = revision(doc::RevisionKind::delete_, *t->fmt.del);
      if (p.kind == ParaKind::Code && c.font == kCodeFont) c.font.reset();
      append(out, clean(t->text), c);
    } else if (auto* img = in.as<Inline::Image>()) {
      std::vector<uint8_t> bytes = img->data ? *img->data : std::vector<uint8_t>{};
      doc::obj::Image o;
      o.media = doc_.add_media(std::move(bytes), img->format);
      o.w = std::clamp(finite_or(img->width, kUnknownImgSide), 1.0f, kMaxPictureSide);
      o.h = std::clamp(finite_or(img->height, kUnknownImgSide), 1.0f, kMaxPictureSide);
      o.alt = img->alt;
      append(out, {}, none, doc::InlineObject{std::move(o)});
    } else if (auto* bm = in.as<Inline::Bookmark>()) {
      append(out, {}, none, doc::InlineObject{doc::obj::BookmarkStart{bm->name}});
      append(out, {}, none, doc::InlineObject{doc::obj::BookmarkEnd{bm->name}});
    } else if (auto* eq = in.as<Inline::Equation>()) {
      std::string lin = clean(eq->linear);
      if (lin.empty()) continue;
      doc::obj::Equation o;
      o.linear = std::move(lin);
      o.display = eq->display;
      append(out, {}, none, doc::InlineObject{std::move(o)});
    }
  }
  if (p.inserted) out.mark.ins = revision(doc::RevisionKind::insert, *p.inserted);
  if (p.deleted) out.mark.del = revision(doc::RevisionKind::delete_, *p.deleted);
  out.normalize();
  out.restamp();
  return out;
}

std::optional<doc::Table> Builder::table(const FTable& t, size_t depth) {
  std::vector<const std::vector<Cell>*> rows;
  for (const auto& r : t.rows) {
    if (r.empty()) continue;
    if (rows.size() >= doc::kMaxRows) break;
    rows.push_back(&r);
  }
  if (rows.empty()) return std::nullopt;
  uint64_t widest = 0;
  for (const auto& r : t.rows) {
    uint64_t sum = 0;
    for (const Cell& c : r) sum += effective_colspan(c);
    widest = std::max(widest, sum);
  }
  size_t cols = static_cast<size_t>(std::clamp<uint64_t>(widest, 1, doc::kMaxGridCols));
  const doc::SectionProps& s = doc_.lastSection;
  float avail = std::max(kMinTableWidth, s.pageW - s.marginLeft - s.marginRight - s.gutter);
  doc::Table out = doc::Table::make(1, cols, avail);
  out.rows.clear();
  if (t.plain) out.props.style.reset();
  out.props.bidiVisual = t.rtl;
  if (t.widths.size() == cols &&
      std::all_of(t.widths.begin(), t.widths.end(), [](float w) { return std::isfinite(w) && w > 1; })) {
    out.grid.clear();
    for (float w : t.widths) out.grid.push_back(std::clamp(w, kMinGridWidth, kMaxGridWidth));
  }
  for (const auto* r : rows) {
    doc::Row row;
    row.props.header = std::all_of(r->begin(), r->end(), [](const Cell& c) { return c.header; });
    size_t col = 0;
    size_t n = std::min<size_t>(r->size(), doc::kMaxGridCols);
    for (size_t k = 0; k < n; ++k) {
      const Cell& c = (*r)[k];
      size_t left = col < cols ? cols - col : 0;
      size_t span = std::max<size_t>(1, std::min<size_t>(effective_colspan(c), left));
      float width = 0;
      if (col >= out.grid.size()) {
        width = doc::kDefaultColWidth;
      } else {
        for (size_t j = col; j < col + span && j < out.grid.size(); ++j) width += out.grid[j];
      }
      doc::Cell dc;
      dc.blocks = blocks(c.blocks, depth + 1);
      if (dc.blocks.empty() || dc.blocks.back()->table()) dc.blocks.push_back(doc::para_block(doc::Paragraph()));
      dc.props.width = width;
      dc.props.span = static_cast<uint32_t>(span);
      dc.props.borders = c.borders;
      dc.props.shading = c.shading;
      dc.props.vmerge = c.covered ? doc::VMerge::continue_ : c.rowspan >= 2 ? doc::VMerge::restart : doc::VMerge::none;
      row.cells.push_back(std::move(dc));
      col += span;
    }
    out.rows.push_back(std::move(row));
  }
  return out;
}

doc::Document to_doc_in(const Flow& flow, const doc::SectionProps& page) {
  doc::Document d = doc::Document::make();
  d.lastSection = page;
  d.numbering = doc::Numbering{};
  if (uses_kind(flow.blocks, ParaKind::Code, 0, 1)) {
    doc::Style s;
    s.id = std::string(kCodeStyle);
    s.name = std::string(kCodeStyle);
    s.kind = doc::StyleKind::paragraph;
    s.basedOn = "Normal";
    s.para.spaceBefore = 0;
    s.para.spaceAfter = 0;
    s.para.lineSpacing = doc::LineSpacing{doc::LineRule::multiple, 1.0f};
    s.chr.font = std::string(kCodeFont);
    s.chr.size = 10;
    d.styles.upsert(std::move(s));
  }
  {
    Builder b(d);
    d.body = b.blocks(flow.blocks, 0);
  }
  d.core.title = flow.meta.title;
  d.core.creator = flow.meta.author;
  d.core.subject = flow.meta.subject;
  d.core.keywords = flow.meta.keywords;
  d.core.description = flow.meta.description;
  d.core.created = flow.meta.created;
  d.ensure_nonempty();
  return d;
}

doc::Blocks part_blocks(doc::Document& doc, const std::vector<FBlock>& blocks) {
  Builder b(doc);
  doc::Blocks out = b.blocks(blocks, 0);
  if (out.empty()) out.push_back(doc::para_block(doc::Paragraph()));
  return out;
}

}  // namespace folimo::formats::model
