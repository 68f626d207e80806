// The story writers: blocks and tables, paragraphs and runs, revision marks,
// move ranges, bookmark ids and section properties.

#include <algorithm>
#include <cmath>

#include <fmt/core.h>

#include "base/text.h"
#include "base/utf8.h"
#include "docx/write/props.h"
#include "docx/write/sdt.h"
#include "docx/write/story.h"
#include "docx/write/writer.h"

namespace folimo::docx::write {

using doc::CharProps;
using doc::Paragraph;

std::string rel_type(std::string_view name) { return std::string(xml::ns::kRelTypeBase) + std::string(name); }

Writer::Writer(const doc::Document& d) : doc(d), embed(d) {}

// ---- Revisions ----

const doc::Revision* Writer::revision(std::optional<uint32_t> idx) const {
  if (!idx || *idx >= doc.revisions.size()) return nullptr;
  return &doc.revisions[*idx];
}

std::tuple<std::string, std::string, std::optional<std::string>> Writer::rev_attrs(uint32_t rev) {
  if (rev_counter < UINT32_MAX) ++rev_counter;
  const doc::Revision* r = revision(rev);
  std::string author = doc.settings.removePersonalInfo ? "Author" : r && !r->author.empty() ? r->author : "Unknown";
  std::optional<std::string> date;
  if (r && !doc.settings.removeDateTime && !r->date.empty()) date = r->date;
  return {std::to_string(rev_counter), std::move(author), std::move(date)};
}

xml::Attrs Writer::change_attrs(uint32_t rev) {
  auto [id, author, date] = rev_attrs(rev);
  xml::Attrs a{{"w:id", std::move(id)}, {"w:author", std::move(author)}};
  if (date) a.emplace_back("w:date", std::move(*date));
  return a;
}

std::string_view Writer::wrapper(std::optional<uint32_t> idx, bool insert) const {
  if (!idx) return {};
  const doc::Revision* r = revision(idx);
  if (r && r->kind == doc::RevisionKind::format) return {};
  if (r && r->move_name) return insert ? "w:moveTo" : "w:moveFrom";
  return insert ? "w:ins" : "w:del";
}

void Writer::rev_open(xml::W& w, const CharProps& p) {
  if (auto n = wrapper(p.ins, true); !n.empty()) w.open(n, change_attrs(*p.ins));
  if (auto n = wrapper(p.del, false); !n.empty()) w.open(n, change_attrs(*p.del));
}

void Writer::rev_close(xml::W& w, const CharProps& p) {
  if (auto n = wrapper(p.del, false); !n.empty()) w.close(n);
  if (auto n = wrapper(p.ins, true); !n.empty()) w.close(n);
}

bool Writer::is_deleted(const CharProps& p) const {
  if (!p.del) return false;
  const doc::Revision* r = revision(p.del);
  return !r || (r->kind != doc::RevisionKind::format && !r->move_name);
}

std::vector<std::pair<uint32_t, bool>> Writer::moves_of(std::optional<uint32_t> ins,
                                                        std::optional<uint32_t> del) const {
  std::vector<std::pair<uint32_t, bool>> out;
  if (const auto* r = revision(del); r && r->move_name) out.emplace_back(*del, false);
  if (const auto* r = revision(ins); r && r->move_name) out.emplace_back(*ins, true);
  return out;
}

void Writer::move_ranges(xml::W& w, const std::vector<std::pair<uint32_t, bool>>& wanted) {
  if (open_moves.empty() && wanted.empty()) return;
  std::erase_if(open_moves, [&](const OpenMove& m) {
    if (std::find(wanted.begin(), wanted.end(), std::pair{m.rev, m.to}) != wanted.end()) return false;
    w.empty(m.to ? "w:moveToRangeEnd" : "w:moveFromRangeEnd", {{"w:id", m.id}});
    return true;
  });
  for (const auto& [rev, to] : wanted) {
    bool open = std::any_of(open_moves.begin(), open_moves.end(),
                            [&](const OpenMove& m) { return m.rev == rev && m.to == to; });
    if (open) continue;
    auto [id, author, date] = rev_attrs(rev);
    const doc::Revision* r = revision(rev);
    xml::Attrs a{{"w:id", id}, {"w:name", r && r->move_name ? *r->move_name : ""}, {"w:author", std::move(author)}};
    if (date) a.emplace_back("w:date", std::move(*date));
    w.empty(to ? "w:moveToRangeStart" : "w:moveFromRangeStart", a);
    open_moves.push_back({std::move(id), rev, to});
  }
}

std::string Writer::bookmark_id(const std::string& name) {
  auto [it, _] = bookmark_ids.try_emplace(name, static_cast<uint32_t>(bookmark_ids.size()));
  return std::to_string(it->second);
}

// ---- Blocks and tables ----

namespace {

constexpr std::string_view kTocOpen =
    "<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val=\"Table of Contents\"/><w:docPartUnique/></w:docPartObj>"
    "</w:sdtPr><w:sdtContent>";

}  // namespace

void Writer::blocks(xml::W& w, const doc::Blocks& list, PartRels& rels, bool body, size_t depth) {
  if (depth > kMaxBlockDepth) {
    w.empty("w:p");
    return;
  }
  const sdt::Plan plan = sdt::plan(list);
  std::optional<std::pair<size_t, size_t>> span;
  if (body) {
    span = story::toc_span(list);
    if (span && !plan.opens.empty()) {
      int64_t open = 0;
      for (size_t i = 0; i <= span->first; ++i) open += static_cast<int64_t>(plan.opens[i].size());
      for (size_t i = 0; i < span->first; ++i) open -= plan.closes[i];
      if (open > 0) span.reset();
    }
  }
  bool deferred = false;
  for (size_t i = 0; i < list.size(); ++i) {
    const bool planned = !plan.opens.empty();
    if (planned)
      for (const auto* c : plan.opens[i]) sdt::open(w, *c);
    if (span) {
      if (i == span->first) {
        w.raw(kTocOpen);
        toc_open = true;
      }
      toc_field_start = i == span->first + 1 && deferred;
      toc_field_end = i == span->second && deferred;
    }
    const doc::Block& b = *list[i];
    if (const Paragraph* p = b.para()) {
      if (planned) inline_controls = plan.inline_in(i);
      para(w, *p, rels, body, depth);
    } else if (const doc::Table* t = b.table()) {
      table(w, *t, rels, depth);
    }
    if (span) {
      if (i == span->first) {
        toc_open = false;
        deferred = toc_field.has_value();
      }
      if (i == span->second) w.raw(sdt::kClose);
    }
    if (planned)
      for (uint32_t k = 0; k < plan.closes[i]; ++k) w.raw(sdt::kClose);
  }
  toc_field_start = toc_field_end = false;
  if (depth == 0) move_ranges(w, {});
  if (list.empty() || list.back()->table()) {
    if (depth == 0 && pending_markup) {
      w.raw("<w:p>");
      w.raw(*pending_markup);
      w.raw("</w:p>");
      pending_markup.reset();
    } else {
      w.empty("w:p");
    }
  }
}

void Writer::table(xml::W& w, const doc::Table& t, PartRels& rels, size_t depth) {
  bool any = std::any_of(t.rows.begin(), t.rows.end(), [](const doc::Row& r) { return !r.cells.empty(); });
  if (!any) return;
  w.open("w:tbl");
  std::optional<xml::Attrs> change;
  if (t.props.fmtChange) change = change_attrs(t.props.fmtChange->rev);
  props::tblpr(w, t.props, change);
  size_t cols = t.grid.size();
  for (const auto& r : t.rows) {
    size_t sum = 0;
    for (const auto& c : r.cells) sum += doc::effective_span(c.props);
    cols = std::max(cols, sum);
  }
  cols = std::clamp<size_t>(cols, 1, doc::kMaxGridCols);
  w.open("w:tblGrid");
  for (size_t c = 0; c < cols; ++c) {
    float width = c < t.grid.size() ? std::max(t.grid[c], 0.0f) : doc::kDefaultColWidth;
    if (std::isnan(width)) width = 0;
    w.empty("w:gridCol", {{"w:w", props::twips(std::min(width, 14400.0f))}});
  }
  w.close("w:tblGrid");
  size_t row_open = 0;
  for (const auto& row : t.rows) {
    if (row.cells.empty()) continue;
    for (const auto& c : row.controls.open) {
      sdt::open(w, c);
      ++row_open;
    }
    w.open("w:tr");
    std::optional<xml::Attrs> rchange;
    if (row.props.fmtChange) rchange = change_attrs(row.props.fmtChange->rev);
    props::trpr(w, row.props, rchange);
    size_t cell_open = 0;
    for (const auto& cell : row.cells) {
      for (const auto& c : cell.controls.open) {
        sdt::open(w, c);
        ++cell_open;
      }
      w.open("w:tc");
      w.open("w:tcPr");
      props::tcpr_inner(w, cell.props);
      if (cell.props.fmtChange) {
        props::open_change(w, "w:tcPrChange", change_attrs(cell.props.fmtChange->rev));
        w.open("w:tcPr");
        props::tcpr_inner(w, cell.props.fmtChange->old);
        w.close("w:tcPr");
        w.close("w:tcPrChange");
      }
      w.close("w:tcPr");
      blocks(w, cell.blocks, rels, false, depth + 1);
      w.close("w:tc");
      size_t n = std::min<size_t>(cell.controls.close, cell_open);
      for (size_t k = 0; k < n; ++k) w.raw(sdt::kClose);
      cell_open -= n;
    }
    for (; cell_open > 0; --cell_open) w.raw(sdt::kClose);
    w.close("w:tr");
    size_t n = std::min<size_t>(row.controls.close, row_open);
    for (size_t k = 0; k < n; ++k) w.raw(sdt::kClose);
    row_open -= n;
  }
  for (; row_open > 0; --row_open) w.raw(sdt::kClose);
  w.close("w:tbl");
}

// ---- Paragraphs ----

namespace {

bool splittable_first(char32_t c) { return c != 0x09 && c != 0x0A && c != 0x0C && c != 0x0E && c != 0xFFFC; }

enum class PieceKind : uint8_t { Text, Tab, Break, PageBreak, ColumnBreak, NoBreakHyphen, SoftHyphen, Object };

struct Piece {
  PieceKind kind;
  std::string_view text;
  const doc::InlineObject* obj = nullptr;
  size_t off = 0;
  const CharProps* props = nullptr;
};

std::vector<Piece> pieces_of(const Paragraph& p) {
  std::vector<Piece> out;
  std::string_view text(p.text);
  size_t next_obj = 0;
  size_t start = 0;
  for (const auto& run : p.runs) {
    size_t end = start + run.len;
    if (end < start || end > text.size() || !base::utf8::is_char_boundary(text, start) ||
        !base::utf8::is_char_boundary(text, end)) {
      start = end;
      continue;
    }
    const CharProps* props = &run.props;
    size_t cur = start;
    auto flush = [&](size_t at) {
      if (at > cur) out.push_back({PieceKind::Text, text.substr(cur, at - cur), nullptr, cur, props});
    };
    size_t i = start;
    while (i < end) {
      auto d = base::utf8::decode(text, i);
      size_t len = d ? d->len : 1;
      char32_t c = d ? d->cp : 0xFFFD;
      std::optional<PieceKind> special;
      switch (c) {
        case 0x09:
          special = PieceKind::Tab;
          break;
        case 0x0A:
          special = PieceKind::Break;
          break;
        case 0x0C:
          special = PieceKind::PageBreak;
          break;
        case 0x0E:
          special = PieceKind::ColumnBreak;
          break;
        case 0x2011:
          special = PieceKind::NoBreakHyphen;
          break;
        case 0xAD:
          special = PieceKind::SoftHyphen;
          break;
        case 0xFFFC:
          special = PieceKind::Object;
          break;
        default:
          break;
      }
      if (special) {
        flush(i);
        if (*special == PieceKind::Object) {
          if (next_obj < p.objects.size())
            out.push_back({PieceKind::Object, {}, &p.objects[next_obj++], i, props});
          else
            out.push_back({PieceKind::Text, {}, nullptr, i, props});
        } else {
          out.push_back({*special, {}, nullptr, i, props});
        }
        cur = i + len;
      }
      i += len;
    }
    flush(end);
    start = end;
  }
  return out;
}

bool is_control_mark(const doc::InlineObject& o) {
  return o.is<doc::obj::ControlStart>() || o.is<doc::obj::ControlEnd>();
}

}  // namespace

void Writer::para(xml::W& w, const Paragraph& p, PartRels& rels, bool body, size_t depth) {
  std::vector<size_t> controls = std::move(inline_controls);
  inline_controls.clear();
  if (p.props.dropCap && *p.props.dropCap > 0 && !p.text.empty()) {
    auto first = base::utf8::decode(p.text, 0);
    if (first && splittable_first(first->cp) && p.text.size() > first->len) {
      Paragraph head = p;
      auto rest = head.split_off(first->len);
      if (rest) {
        head.section.reset();
        para_inner(w, head, nullptr, rels, false, depth, true);
        rest->props = p.props;
        rest->props.dropCap.reset();
        rest->mark = p.mark;
        rest->section = p.section;
        for (size_t c : controls)
          if (c >= first->len) inline_controls.push_back(c - first->len);
        // The rest carries the paragraph's identity, so a comment's id stays on it.
        para_inner(w, *rest, &p, rels, body, depth, false);
        return;
      }
    }
  }
  inline_controls = std::move(controls);
  para_inner(w, p, &p, rels, body, depth, false);
}

void Writer::rpr(xml::W& w, const CharProps& p) {
  if (!p.fmtChange) return props::rpr(w, p);
  w.open("w:rPr");
  props::rpr_inner(w, p);
  rpr_change(w, *p.fmtChange);
  w.close("w:rPr");
}

void Writer::rpr_change(xml::W& w, const doc::PropChange<CharProps>& c) {
  props::open_change(w, "w:rPrChange", change_attrs(c.rev));
  w.open("w:rPr");
  props::rpr_inner(w, c.old);
  w.close("w:rPr");
  w.close("w:rPrChange");
}

void Writer::para_inner(xml::W& w, const Paragraph& p, const Paragraph* identity, PartRels& rels, bool body,
                        size_t depth, bool keep_drop_cap) {
  auto id = identity ? comment_para_ids.find(identity) : comment_para_ids.end();
  if (id != comment_para_ids.end())
    w.open("w:p", {{"w14:paraId", id->second}, {"w14:textId", "77777777"}});
  else
    w.open("w:p");

  // Paragraph properties.
  const doc::ParaProps* pp = &p.props;
  doc::ParaProps copy;
  if (!keep_drop_cap && p.props.dropCap) {
    copy = p.props;
    copy.dropCap.reset();
    pp = &copy;
  }
  std::vector<std::pair<uint32_t, std::string_view>> mark_revs;
  auto mark_rev = [&](std::optional<uint32_t> idx, bool insert) {
    const doc::Revision* r = revision(idx);
    if (!r || r->kind == doc::RevisionKind::format) return;
    mark_revs.emplace_back(*idx, r->move_name ? (insert ? "w:moveTo" : "w:moveFrom") : (insert ? "w:ins" : "w:del"));
  };
  mark_rev(p.mark.ins, true);
  mark_rev(p.mark.del, false);
  bool mark_rpr = !props::formatting_empty(p.mark) || !mark_revs.empty() || p.mark.fmtChange;
  bool with_section = body && p.section;
  static const doc::ParaProps kEmpty;
  if (with_section || mark_rpr || !(*pp == kEmpty)) {
    w.open("w:pPr");
    std::optional<xml::Attrs> num_change;
    if (pp->numChange) {
      num_change = change_attrs(pp->numChange->rev);
      num_change->emplace_back("w:original", pp->numChange->original);
    }
    props::ppr_inner(w, *pp, keep_drop_cap, num_change);
    if (mark_rpr) {
      w.open("w:rPr");
      for (const auto& [rev, name] : mark_revs) w.empty(name, change_attrs(rev));
      props::rpr_inner(w, p.mark);
      if (p.mark.fmtChange) rpr_change(w, *p.mark.fmtChange);
      w.close("w:rPr");
    }
    if (with_section) sectpr(w, *p.section, rels);
    if (pp->fmtChange) {
      props::open_change(w, "w:pPrChange", change_attrs(pp->fmtChange->rev));
      w.open("w:pPr");
      props::ppr_inner(w, pp->fmtChange->old, false, std::nullopt);
      w.close("w:pPr");
      w.close("w:pPrChange");
    }
    w.close("w:pPr");
  }

  // The note's own reference mark, unless a reference in the text stands for it.
  if (note_kind != 2) {
    doc::NoteKind kind = note_kind == 1 ? doc::NoteKind::footnote : doc::NoteKind::endnote;
    bool own = std::any_of(p.objects.begin(), p.objects.end(), [&](const doc::InlineObject& o) {
      const auto* r = o.as<doc::obj::NoteRef>();
      return r && r->kind == kind && r->id == note_id;
    });
    if (!own && note_ref_mark) {
      std::string mark = std::move(*note_ref_mark);
      note_ref_mark.reset();
      w.raw("<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><");
      w.raw(mark);
      w.raw("/></w:r>");
    }
  } else if (note_ref_mark) {
    std::string mark = std::move(*note_ref_mark);
    note_ref_mark.reset();
    w.raw("<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><" + mark + "/></w:r>");
  }
  if (depth == 0 && pending_markup) {
    w.raw(*pending_markup);
    pending_markup.reset();
  }
  if (toc_field_start) {
    toc_field_start = false;
    if (toc_field) {
      TocField f = std::move(*toc_field);
      toc_field.reset();
      rev_open(w, f.props);
      field_start(w, f.instr, f.locked, f.dirty, {}, f.props);
      rev_close(w, f.props);
    }
  }
  bool field_end = toc_field_end;
  toc_field_end = false;
  std::vector<size_t> controls = std::move(inline_controls);
  inline_controls.clear();

  // Content.
  const std::vector<Piece> pieces = pieces_of(p);
  std::optional<std::string> link;
  auto close_link = [&] {
    if (link) w.close("w:hyperlink");
    link.reset();
  };
  for (size_t i = 0; i < pieces.size();) {
    const Piece& pc = pieces[i];
    if (pc.kind == PieceKind::Object && is_control_mark(*pc.obj)) {
      if (std::binary_search(controls.begin(), controls.end(), pc.off)) {
        close_link();
        if (const auto* s = pc.obj->as<doc::obj::ControlStart>())
          sdt::open(w, s->control);
        else
          w.raw(sdt::kClose);
      }
      ++i;
      continue;
    }
    const auto& want = pc.props->link;
    if (!want || want->empty()) {
      close_link();
    } else if (!link || *link != *want) {
      close_link();
      if (want->starts_with("#")) {
        w.open("w:hyperlink", {{"w:anchor", want->substr(1)}, {"w:history", "1"}});
      } else {
        std::string rid = rels.add(rel_type("hyperlink"), *want, true);
        w.open("w:hyperlink", {{"r:id", rid}, {"w:history", "1"}});
      }
      link = *want;
    }
    if (pc.kind == PieceKind::Object) {
      object(w, *pc.obj, *pc.props, rels, depth);
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < pieces.size() && pieces[j].kind != PieceKind::Object &&
           (pieces[j].props == pc.props || *pieces[j].props == *pc.props))
      ++j;
    const CharProps& rp = *pc.props;
    move_ranges(w, moves_of(rp.ins, rp.del));
    rev_open(w, rp);
    w.open("w:r");
    rpr(w, rp);
    const std::string_view text_el = is_deleted(rp) ? "w:delText" : "w:t";
    for (size_t k = i; k < j; ++k) {
      const Piece& q = pieces[k];
      switch (q.kind) {
        case PieceKind::Text:
          if (!q.text.empty()) w.leaf(text_el, {{"xml:space", "preserve"}}, q.text);
          break;
        case PieceKind::Tab:
          w.empty("w:tab");
          break;
        case PieceKind::Break:
          w.empty("w:br");
          break;
        case PieceKind::PageBreak:
          w.empty("w:br", {{"w:type", "page"}});
          break;
        case PieceKind::ColumnBreak:
          w.empty("w:br", {{"w:type", "column"}});
          break;
        case PieceKind::NoBreakHyphen:
          w.empty("w:noBreakHyphen");
          break;
        case PieceKind::SoftHyphen:
          w.empty("w:softHyphen");
          break;
        case PieceKind::Object:
          break;
      }
    }
    w.close("w:r");
    rev_close(w, rp);
    i = j;
  }
  close_link();
  if (field_end) w.raw("<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>");
  move_ranges(w, moves_of(p.mark.ins, p.mark.del));
  w.close("w:p");
}

// ---- Sections ----

void Writer::sectpr(xml::W& w, const doc::SectionProps& s, PartRels& rels) {
  w.open("w:sectPr");
  doc::HeaderSet headers = s.headers;
  if (const auto& wm = doc.settings.watermark) {
    std::string_view text = wm->text;
    size_t cut = 0;
    for (size_t n = 0; cut < text.size() && n < 200; ++n) cut = base::utf8::next_char_start(text, cut);
    if (!base::trim_white(text.substr(0, cut)).empty()) {
      if (!headers.default_ && !last_headers[0]) headers.default_ = watermark_part;
      if (s.titlePage && !headers.first && !last_headers[1]) headers.first = watermark_part;
      if (doc.settings.evenOddHeaders && !headers.even && !last_headers[2]) headers.even = watermark_part;
    }
  }
  if (headers.default_) last_headers[0] = headers.default_;
  if (headers.first) last_headers[1] = headers.first;
  if (headers.even) last_headers[2] = headers.even;
  auto refs = [&](const doc::HeaderSet& set, bool footer) {
    const std::pair<std::optional<uint32_t>, std::string_view> kinds[] = {
        {set.default_, "default"}, {set.first, "first"}, {set.even, "even"}};
    for (const auto& [part, type] : kinds) {
      if (!part) continue;
      bool ok = !footer && *part == watermark_part;
      if (!ok) {
        auto it = doc.parts.find(*part);
        ok = it != doc.parts.end() &&
             (it->second.kind == doc::PartKind::header || it->second.kind == doc::PartKind::footer);
      }
      if (!ok) continue;
      std::string file;
      size_t same_kind = 0;
      for (const auto& h : header_refs) {
        if (h.footer != footer) continue;
        ++same_kind;
        if (h.part == *part) file = h.file;
      }
      if (file.empty()) {
        file = fmt::format("{}{}.xml", footer ? "footer" : "header", same_kind + 1);
        header_refs.push_back({*part, file, footer});
      }
      std::string rid = rels.add(rel_type(footer ? "footer" : "header"), file, false);
      w.empty(footer ? "w:footerReference" : "w:headerReference", {{"w:type", std::string(type)}, {"r:id", rid}});
    }
  };
  refs(headers, false);
  refs(s.footers, true);
  story::sectpr_body(w, s);
  if (s.fmtChange) {
    props::open_change(w, "w:sectPrChange", change_attrs(s.fmtChange->rev));
    w.open("w:sectPr");
    story::sectpr_body(w, s.fmtChange->old);
    w.close("w:sectPr");
    w.close("w:sectPrChange");
  }
  w.close("w:sectPr");
}

}  // namespace folimo::docx::write
