#include "formats/model/export.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "base/text.h"
#include "base/utf8.h"
#include "doc/numfmt.h"
#include "doc/resolve.h"
#include "docx/read/math.h"
#include "formats/model/util.h"

namespace folimo::formats::model {

namespace {

constexpr std::string_view kPageBreak = "\f";
constexpr std::string_view kGoBack = "_GoBack";

std::optional<doc::Rgb> highlight_rgb(doc::Highlight h) {
  using H = doc::Highlight;
  switch (h) {
    case H::none:
      return std::nullopt;
    case H::yellow:
      return doc::rgb("FFFF00");
    case H::brightGreen:
      return doc::rgb("00FF00");
    case H::turquoise:
      return doc::rgb("00FFFF");
    case H::pink:
      return doc::rgb("FF00FF");
    case H::blue:
      return doc::rgb("0000FF");
    case H::red:
      return doc::rgb("FF0000");
    case H::darkBlue:
      return doc::rgb("000080");
    case H::teal:
      return doc::rgb("008080");
    case H::green:
      return doc::rgb("008000");
    case H::violet:
      return doc::rgb("800080");
    case H::darkRed:
      return doc::rgb("800000");
    case H::darkYellow:
      return doc::rgb("808000");
    case H::gray50:
      return doc::rgb("808080");
    case H::gray25:
      return doc::rgb("C0C0C0");
    case H::black:
      return doc::rgb("000000");
    case H::white:
      return doc::rgb("FFFFFF");
  }
  return std::nullopt;
}

// The picture format from the bytes, else from the media name's extension.
std::string picture_format(std::string_view media, const std::vector<uint8_t>& bytes) {
  if (auto f = sniff_format(bytes)) return std::string(*f);
  size_t dot = media.rfind('.');
  if (dot != std::string_view::npos && media.size() - dot - 1 < 6) return base::ascii_lower(media.substr(dot + 1));
  return "png";
}

Fmt fmt_of(const doc::Document& d, const doc::CharProps& run, ParaKind kind, bool track) {
  doc::CharProps c;
  if (run.style)
    for (const doc::Style* s : d.styles.chain(*run.style))
      if (s->kind == doc::StyleKind::character) c.overlay(s->chr);
  doc::CharProps own = run;
  own.style.reset();
  c.overlay(own);

  Fmt f;
  f.link = c.link;
  if (c.font) {
    bool mono = is_mono(*c.font);
    if (kind != ParaKind::Code) {
      f.mono = mono;
      if (!mono) f.font = c.font;
    }
  }
  f.size = c.size;
  if (c.color) f.color = c.color->rgb;
  if (c.highlight) f.background = highlight_rgb(*c.highlight);
  if (!f.background) f.background = c.shading;
  f.bold = c.bold.value_or(false);
  f.italic = c.italic.value_or(false);
  f.underline = c.underline && *c.underline != doc::Underline::none && !c.link;
  f.strike = c.strike.value_or(false) ? true : c.doubleStrike.value_or(false);
  f.sup = c.vertAlign == doc::VertAlign::superscript;
  f.sub = c.vertAlign == doc::VertAlign::subscript;
  if (track) std::tie(f.ins, f.del) = rev_marks(d.revisions, c);
  return f;
}

bool is_mark_object(const doc::InlineObject& o) {
  return o.is<doc::obj::FieldStart>() || o.is<doc::obj::FieldEnd>() || o.is<doc::obj::ControlStart>() ||
         o.is<doc::obj::ControlEnd>() || o.is<doc::obj::BookmarkStart>() || o.is<doc::obj::BookmarkEnd>() ||
         o.is<doc::obj::CommentStart>() || o.is<doc::obj::CommentEnd>() || o.is<doc::obj::PermStart>() ||
         o.is<doc::obj::PermEnd>();
}

size_t count_anchors(std::string_view s) {
  size_t n = 0;
  for (size_t at = 0; (at = s.find(doc::kAnchor, at)) != std::string_view::npos; at += doc::kAnchorLen) ++n;
  return n;
}

}  // namespace

bool is_code_style(std::string_view name) {
  std::string n;
  for (char c : name) {
    if (c == ' ' || c == '-' || c == '_') continue;
    n += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return n == "code" || n == "sourcecode" || n == "plaintext" || n == "codeblock" ||
         n.find("preformatted") != std::string::npos;
}

std::pair<std::optional<RevMark>, std::optional<RevMark>> rev_marks(const std::vector<doc::Revision>& revs,
                                                                    const doc::CharProps& props) {
  auto one = [&](const std::optional<uint32_t>& ix) -> std::optional<RevMark> {
    if (!ix) return std::nullopt;
    if (*ix < revs.size()) return RevMark{revs[*ix].author, revs[*ix].date, *ix};
    return RevMark{};
  };
  return {one(props.ins), one(props.del)};
}

KindInfo para_kind(const doc::Document& d, const doc::Paragraph& p) {
  KindInfo k;
  doc::ResolvedPara r = d.styles.resolve_para_in(p.props, nullptr);
  std::string style = p.props.style.value_or("Normal");
  auto chain = d.styles.chain(style);
  auto chain_has = [&](auto pred) { return std::any_of(chain.begin(), chain.end(), pred); };
  if (r.outlineLevel) {
    k.kind = ParaKind::Heading;
    k.heading = static_cast<uint8_t>(std::min<int>(*r.outlineLevel + 1, 6));
  } else if (chain_has([](const doc::Style* s) { return s->id == "Title"; })) {
    k.kind = ParaKind::Title;
  } else if (chain_has([](const doc::Style* s) { return s->id == "Quote" || s->id == "IntenseQuote"; })) {
    k.kind = ParaKind::Quote;
  } else if (chain_has([](const doc::Style* s) { return is_code_style(s->id) || is_code_style(s->name); }) ||
             is_code_style(style)) {
    k.kind = ParaKind::Code;
  } else if (!base::trim_white(p.plain_text()).empty()) {
    k.kind = ParaKind::Normal;
  } else if (std::any_of(p.objects.begin(), p.objects.end(),
                         [](const doc::InlineObject& o) { return !is_mark_object(o); })) {
    k.kind = ParaKind::Normal;
  } else if (r.borders && r.borders->bottom && r.borders->bottom->style != doc::BorderStyle::none &&
             r.borders->bottom->width > 0) {
    k.kind = ParaKind::Rule;
  }
  if (r.numbering && d.numbering.num(r.numbering->num)) {
    if (auto lvl = d.numbering.level(r.numbering->num, r.numbering->level)) {
      k.list = lvl->format != doc::NumFormat::bullet && lvl->format != doc::NumFormat::none;
      k.level = std::min<uint8_t>(r.numbering->level, 8);
    }
  }
  return k;
}

std::vector<FBlock> flow_paras_in(const doc::Document& d, const doc::Paragraph& p, bool track) {
  std::vector<FBlock> out;
  KindInfo k = para_kind(d, p);
  Para cur;
  cur.kind = k.kind;
  cur.heading = k.heading;
  cur.list = k.list;
  cur.level = k.level;
  cur.page_break = p.props.pageBreakBefore.value_or(false);
  cur.align = p.props.align;
  if (p.props.bidi)
    cur.rtl = p.props.bidi;
  else
    cur.rtl =
        d.styles.para_style_props_over(p.props.style.value_or("Normal"), d.styles.defaultPara, d.styles.defaultChr)
            .first.bidi;

  std::string_view text = p.text;
  size_t pos = 0, counted = 0, obj_ix = 0;
  for (const doc::Run& run : p.runs) {
    size_t start = pos;
    pos += static_cast<size_t>(std::min<uint64_t>(run.len, std::numeric_limits<size_t>::max() - pos));
    size_t end = pos;
    if (end > text.size() || !base::utf8::is_char_boundary(text, start) || !base::utf8::is_char_boundary(text, end))
      continue;
    if (start > counted) obj_ix += count_anchors(text.substr(counted, start - counted));
    counted = end;
    bool hidden = run.props.hidden.value_or(false);
    bool skip_objects = hidden || run.props.del;
    bool drop_text = hidden || (run.props.del && !track);
    Fmt f = fmt_of(d, run.props, cur.kind, track);
    std::string pending;
    auto flush = [&] {
      cur.push_text(pending, f);
      pending.clear();
    };
    std::string_view piece = text.substr(start, end - start);
    for (size_t i = 0; i < piece.size();) {
      if (piece.compare(i, kPageBreak.size(), kPageBreak) == 0) {
        i += kPageBreak.size();
        if (skip_objects) continue;
        flush();
        Para next;
        next.kind = cur.kind;
        next.heading = cur.heading;
        next.level = cur.level;
        next.align = cur.align;
        next.rtl = cur.rtl;
        next.page_break = true;
        if (cur.inlines.empty()) {
          next.list = cur.list;
        } else {
          out.push_back(FBlock{std::move(cur)});
        }
        cur = std::move(next);
        continue;
      }
      if (piece.compare(i, doc::kAnchorLen, doc::kAnchor) == 0) {
        i += doc::kAnchorLen;
        size_t ix = obj_ix++;
        if (skip_objects || ix >= p.objects.size()) continue;
        const doc::InlineObject& o = p.objects[ix];
        if (auto* img = o.as<doc::obj::Image>()) {
          if (img->float_.hidden) continue;
          auto m = d.media.find(img->media);
          if (m != d.media.end() && m->second) {
            flush();
            Img pic{picture_format(img->media, *m->second), img->alt, m->second, img->w, img->h};
            cur.inlines.push_back(Inline{std::move(pic)});
          } else {
            pending += img->alt;
          }
        } else if (auto* g = o.as<doc::obj::Graphic>()) {
          if (g->float_.hidden) continue;
          flush();
          if (!base::trim_white(g->alt).empty()) cur.inlines.push_back(Inline{Inline::Placeholder{g->alt}});
        } else if (auto* fld = o.as<doc::obj::Field>()) {
          pending += fld->result;
        } else if (auto* bm = o.as<doc::obj::BookmarkStart>()) {
          if (bm->name == kGoBack) continue;
          flush();
          cur.inlines.push_back(Inline{Inline::Bookmark{bm->name}});
        } else if (auto* eq = o.as<doc::obj::Equation>()) {
          flush();
          std::string lin = eq->linear.empty() ? docx::read::math::to_linear(eq->math.nodes) : eq->linear;
          cur.inlines.push_back(Inline{Inline::Equation{std::move(lin), eq->display}});
        } else if (auto* ruby = o.as<doc::obj::Ruby>()) {
          pending += ruby->base;
        } else if (auto* op = o.as<doc::obj::Opaque>()) {
          pending += op->text;
        }
        continue;
      }
      size_t next = i + 1;
      while (next < piece.size() && piece[next] != '\f' && piece[next] != '\xEF') ++next;
      pending.append(piece, i, next - i);
      i = next;
    }
    if (!drop_text) cur.push_text(pending, f);
  }
  if (track) std::tie(cur.inserted, cur.deleted) = rev_marks(d.revisions, p.mark);
  out.push_back(FBlock{std::move(cur)});
  return out;
}

FTable flow_table(const doc::Document& d, const doc::Table& t, size_t depth, bool track) {
  FTable out;
  for (size_t i = 0; i < t.rows.size(); ++i) {
    const doc::Row& row = t.rows[i];
    bool header = row.props.header || (i == 0 && t.props.look.headerRow && t.rows.size() >= 2);
    std::vector<Cell> cells;
    size_t col = 0;
    for (const doc::Cell& c : row.cells) {
      Cell fc;
      fc.blocks = flow_blocks(d, c.blocks, depth + 1, track);
      fc.borders = c.props.borders;
      fc.shading = c.props.shading;
      uint32_t span = static_cast<uint32_t>(doc::effective_span(c.props));
      fc.colspan = span;
      fc.covered = c.props.vmerge == doc::VMerge::continue_;
      fc.rowspan = 1;
      if (c.props.vmerge == doc::VMerge::restart) {
        for (size_t r = i + 1; r < t.rows.size(); ++r) {
          size_t total = 0;
          const doc::Cell* hit = nullptr;
          for (const doc::Cell& below : t.rows[r].cells) {
            total += doc::effective_span(below.props);
            if (total > col) {
              hit = &below;
              break;
            }
          }
          if (!hit || hit->props.vmerge != doc::VMerge::continue_) break;
          ++fc.rowspan;
        }
      }
      fc.header = header;
      col += span;
      cells.push_back(std::move(fc));
    }
    out.rows.push_back(std::move(cells));
  }
  out.widths = t.grid;
  bool visible = t.props.borders && t.props.borders->any_visible();
  for (const auto& row : t.rows)
    for (const auto& c : row.cells) visible |= c.props.borders && c.props.borders->any_visible();
  out.plain = !t.props.style && !visible;
  out.rtl = t.props.bidiVisual;
  return out;
}

std::vector<FBlock> flow_blocks(const doc::Document& d, const doc::Blocks& blocks, size_t depth, bool track) {
  std::vector<FBlock> out;
  out.reserve(blocks.size());
  for (const auto& b : blocks) {
    if (const doc::Paragraph* p = b->para()) {
      for (auto& x : flow_paras_in(d, *p, track)) out.push_back(std::move(x));
    } else if (const doc::Table* t = b->table()) {
      if (depth < 8) {
        out.push_back(FBlock{flow_table(d, *t, depth, track)});
      } else {
        for (const auto& row : t->rows)
          for (const auto& c : row.cells)
            for (auto& x : flow_blocks(d, c.blocks, 8, track)) out.push_back(std::move(x));
      }
    }
  }
  return out;
}

Flow flow_of(const doc::Document& d, bool track) {
  Flow f;
  f.blocks = flow_blocks(d, d.body, 0, track);
  f.meta.title = d.core.title;
  f.meta.author = d.core.creator;
  f.meta.subject = d.core.subject;
  f.meta.keywords = d.core.keywords;
  f.meta.description = d.core.description;
  f.meta.created = d.core.created;
  return f;
}

std::string ListCounter::label(bool is_ordered, uint8_t level) {
  size_t l = std::min<size_t>(level, 8);
  if (ordered[l] == is_ordered) {
    if (counts[l] < std::numeric_limits<uint32_t>::max()) ++counts[l];
  } else {
    ordered[l] = is_ordered;
    counts[l] = 1;
  }
  if (level <= 7)
    for (size_t j = l + 1; j < counts.size(); ++j) counts[j] = 0;
  uint32_t n = counts[l];
  int s = level % 3;
  if (!is_ordered) return s == 0 ? "\u2022" : s == 1 ? "\u25E6" : "\u25AA";
  if (s == 0) return fmt::format("{}.", n);
  if (s == 1) {
    uint32_t m = std::min<uint32_t>(n, 780) - 1;
    return std::string(m / 26 + 1, static_cast<char>('a' + m % 26)) + ".";
  }
  return doc::roman(std::min<uint32_t>(n, 50000)) + ".";
}

const std::vector<Inline>& equations_as_text(const std::vector<Inline>& in, std::vector<Inline>& storage) {
  if (std::none_of(in.begin(), in.end(), [](const Inline& x) { return x.as<Inline::Equation>() != nullptr; }))
    return in;
  Para scratch;
  for (const Inline& x : in) {
    if (auto* t = x.as<Inline::Text>())
      scratch.push_text(t->text, t->fmt);
    else if (auto* e = x.as<Inline::Equation>())
      scratch.push_text(e->linear, Fmt{});
    else
      scratch.inlines.push_back(x);
  }
  storage = std::move(scratch.inlines);
  return storage;
}

}  // namespace folimo::formats::model
