#include "docx/write/story.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "docx/write/props.h"

namespace folimo::docx::write::story {

namespace {

std::string num(int64_t v) { return std::to_string(v); }

std::string_view note_pos(doc::NotePos p) { return doc::enum_text(p); }

}  // namespace

void note_pr_inner(xml::W& w, const doc::NoteProps& n) {
  if (n.pos) w.val("w:pos", note_pos(*n.pos));
  if (n.numFmt) w.val("w:numFmt", doc::ooxml(*n.numFmt));
  if (n.numStart) w.val("w:numStart", num(std::clamp<uint32_t>(*n.numStart, 1, 32767)));
  if (n.numRestart) w.val("w:numRestart", doc::enum_text(*n.numRestart));
}

void sectpr_body(xml::W& w, const doc::SectionProps& s) {
  using props::twips_in;
  if (!s.footnotePr.is_empty()) {
    w.open("w:footnotePr");
    note_pr_inner(w, s.footnotePr);
    w.close("w:footnotePr");
  }
  if (!s.endnotePr.is_empty()) {
    w.open("w:endnotePr");
    note_pr_inner(w, s.endnotePr);
    w.close("w:endnotePr");
  }
  w.val("w:type", doc::enum_text(s.start));
  xml::Attrs sz{{"w:w", twips_in(s.pageW, 36, 14400)}, {"w:h", twips_in(s.pageH, 36, 14400)}};
  if (s.landscape) sz.emplace_back("w:orient", "landscape");
  w.empty("w:pgSz", sz);
  w.empty("w:pgMar", {{"w:top", twips_in(s.marginTop, -14400, 14400)},
                      {"w:right", twips_in(s.marginRight, 0, 14400)},
                      {"w:bottom", twips_in(s.marginBottom, -14400, 14400)},
                      {"w:left", twips_in(s.marginLeft, 0, 14400)},
                      {"w:header", twips_in(s.header, 0, 14400)},
                      {"w:footer", twips_in(s.footer, 0, 14400)},
                      {"w:gutter", twips_in(s.gutter, 0, 14400)}});
  if (s.pageBorders) {
    xml::Attrs a;
    if (s.pgOffsetFrom == doc::PageBorderOffset::page) a.emplace_back("w:offsetFrom", "page");
    if (s.pgDisplay != doc::PageBorderDisplay::allPages)
      a.emplace_back("w:display", std::string(doc::enum_text(s.pgDisplay)));
    if (s.pgZOrder == doc::PageBorderZOrder::back) a.emplace_back("w:zOrder", "back");
    props::borders(w, "w:pgBorders", *s.pageBorders, {}, a);
  }
  if (s.lineNumbers) {
    const auto& ln = *s.lineNumbers;
    static constexpr std::string_view kRestart[] = {"newPage", "newSection", "continuous"};
    xml::Attrs a{{"w:countBy", num(std::clamp<uint32_t>(ln.countBy, 1, 100))},
                 {"w:start", num(std::min<uint32_t>(ln.start == 0 ? 0 : ln.start - 1, 32767))},
                 {"w:restart", std::string(kRestart[static_cast<size_t>(ln.restart)])}};
    if (ln.distance > 0) a.emplace_back("w:distance", twips_in(ln.distance, 0, 14400));
    w.empty("w:lnNumType", a);
  }
  if (s.pageNumStart || s.pageNumSet || s.pageNumFormat != doc::NumFormat::decimal) {
    xml::Attrs a{{"w:fmt", std::string(doc::ooxml(s.pageNumFormat))}};
    if (s.pageNumStart) a.emplace_back("w:start", num(*s.pageNumStart));
    w.empty("w:pgNumType", a);
  }
  uint32_t count = std::clamp<uint32_t>(s.columns.count, 1, doc::kMaxColumns);
  xml::Attrs cols{{"w:space", twips_in(s.columns.space, 0, 14400)}, {"w:num", num(count)}};
  if (s.columns.separator) cols.emplace_back("w:sep", "1");
  if (!s.columns.widths.empty() && s.columns.widths.size() == count) {
    cols.emplace_back("w:equalWidth", "0");
    w.open("w:cols", cols);
    for (const auto& [width, space] : s.columns.widths)
      w.empty("w:col", {{"w:w", twips_in(width, 0, 14400)}, {"w:space", twips_in(space, 0, 14400)}});
    w.close("w:cols");
  } else {
    w.empty("w:cols", cols);
  }
  if (s.formProt) {
    if (*s.formProt)
      w.empty("w:formProt");
    else
      w.val("w:formProt", "0");
  }
  if (s.valign != doc::PageVAlign::top)
    w.val("w:vAlign", s.valign == doc::PageVAlign::justify ? "both" : doc::enum_text(s.valign));
  if (s.titlePage) w.empty("w:titlePg");
  if (s.textDirection != doc::TextDirection::horizontal || s.textDirectionSet) {
    std::string_view v = s.textDirection == doc::TextDirection::down ? "tbRl"
                         : s.textDirection == doc::TextDirection::up ? "btLr"
                                                                     : "lrTb";
    w.val("w:textDirection", v);
  }
  if (s.rtl) w.empty("w:bidi");
  if (s.docGrid) {
    const auto& g = *s.docGrid;
    xml::Attrs a;
    if (g.type != doc::DocGridType::default_) a.emplace_back("w:type", std::string(doc::enum_text(g.type)));
    a.emplace_back("w:linePitch", twips_in(std::isfinite(g.linePitch) ? g.linePitch : 18, 1, 1584));
    if (g.charSpace != 0) a.emplace_back("w:charSpace", num(std::clamp<int32_t>(g.charSpace, -6488064, 6488064)));
    w.empty("w:docGrid", a);
  }
}

std::string comment_reference_style(const std::vector<doc::Style>& styles) {
  for (const auto& s : styles)
    if (s.kind == doc::StyleKind::character && base::ascii_lower(s.name) == "annotation reference") return s.id;
  return "CommentReference";
}

bool is_toc(std::string_view instr) {
  size_t i = 0;
  while (i < instr.size() && (instr[i] == ' ' || instr[i] == '\t' || instr[i] == '\n' || instr[i] == '\r')) ++i;
  size_t j = i;
  while (j < instr.size() && !(instr[j] == ' ' || instr[j] == '\t' || instr[j] == '\n' || instr[j] == '\r')) ++j;
  return base::ascii_lower(instr.substr(i, j - i)) == "toc";
}

namespace {

bool holds_toc_field(const doc::Paragraph& p) {
  for (const auto& o : p.objects)
    if (const auto* f = o.as<doc::obj::Field>(); f && is_toc(f->instr) && f->result.empty()) return true;
  return false;
}

bool continues(const doc::Block& b) {
  const auto* p = b.para();
  if (!p || p->section) return false;
  const auto& s = p->props.style;
  return s && s->size() >= 3 && s->starts_with("TOC") && *s != "TOCHeading";
}

}  // namespace

std::optional<std::pair<size_t, size_t>> toc_span(const doc::Blocks& blocks) {
  for (size_t i = 0; i < blocks.size(); ++i) {
    const auto* p = blocks[i]->para();
    if (!p || p->section || !holds_toc_field(*p)) continue;
    size_t end = i;
    while (end + 1 < blocks.size() && continues(*blocks[end + 1])) ++end;
    if (end == i) return std::nullopt;
    return std::pair{i, end};
  }
  return std::nullopt;
}

}  // namespace folimo::docx::write::story
