// The read-only commands automation inspects a document with, and replacing
// the document's text.
#include <cmath>

#include "doc/json/document_json.h"
#include "doc/json/resolve_json.h"
#include "engine/cmd/file.h"
#include "engine/cmd/mod.h"
#include "engine/session.h"
#include "json/value.h"
#include "layout/caret.h"

namespace folimo::engine::cmd::file {

namespace {

Json number_or_null(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

std::string cell_text(const doc::Cell& cell) {
  std::string out;
  bool first = true;
  for (const doc::BlockRef& b : cell.blocks) {
    const doc::Paragraph* p = b->para();
    if (!p) continue;  // nested tables add nothing
    if (!first) out += '\n';
    out += p->plain_text();
    first = false;
  }
  return out;
}

Json table_entry(size_t index, const doc::Table& t) {
  size_t cols = t.grid.size();
  Json cells = Json::array();
  for (const doc::Row& row : t.rows) {
    size_t sum = 0;
    Json texts = Json::array();
    for (const doc::Cell& c : row.cells) {
      sum += doc::effective_span(c.props);
      texts.push_back(cell_text(c));
    }
    cols = std::max(cols, sum);
    cells.push_back(std::move(texts));
  }
  return Json{{"index", index},
              {"type", "table"},
              {"rows", t.rows.size()},
              {"cols", cols},
              {"style", t.props.style ? Json(*t.props.style) : Json(nullptr)},
              {"cells", std::move(cells)}};
}

Json para_entry(size_t index, const doc::Paragraph& p, bool with_text) {
  Json e{{"index", index}, {"type", "paragraph"}, {"style", p.props.style.value_or("Normal")}, {"len", p.text.size()}};
  if (with_text) e["text"] = p.plain_text();
  if (p.props.numbering && p.props.numbering->num != 0)
    e["list"] = Json{{"num", p.props.numbering->num}, {"level", p.props.numbering->level}};
  if (!(p.props == doc::ParaProps{})) e["props"] = json::to_value(p.props);
  Json runs = Json::array();
  size_t start = 0;
  for (const doc::Run& r : p.runs) {
    size_t end = start + r.len;
    if (!(r.props == doc::CharProps{}) && runs.size() < kMaxInspectRuns)
      runs.push_back(Json{{"start", start}, {"end", end}, {"props", json::to_value(r.props)}});
    start = end;
  }
  if (!runs.empty()) e["runs"] = std::move(runs);
  if (!p.objects.empty()) e["objects"] = json::to_value(p.objects);
  if (p.section) e["sectionBreak"] = true;
  return e;
}

}  // namespace

CmdResult inspect(Session& s, const Json& p) {
  bool with_text = true;
  if (p.is_object())
    if (auto it = p.find("text"); it != p.end() && it->is_boolean() && !it->get<bool>()) with_text = false;
  const doc::Document& d = s.doc;
  Json blocks = Json::array();
  for (size_t i = 0; i < d.body.size() && i < kMaxInspectBlocks; ++i) {
    if (const doc::Paragraph* para = d.body[i]->para())
      blocks.push_back(para_entry(i, *para, with_text));
    else if (const doc::Table* t = d.body[i]->table())
      blocks.push_back(table_entry(i, *t));
  }
  Json parts = Json::array();
  for (const auto& [id, part] : d.parts)
    parts.push_back(Json{{"id", id},
                         {"kind", doc::enum_text(part.kind)},
                         {"text", d.story_text(doc::StoryRef::part(id), doc::TextView::Plain)}});
  Json sections = Json::array();
  for (const auto& [end, props] : d.sections())
    sections.push_back(Json{{"endBlock", end}, {"props", json::to_value(*props)}});
  Json sel = sel_result(s);
  sel["text"] = s.selected_text();
  Json r{{"blocks", std::move(blocks)},
         {"parts", std::move(parts)},
         {"selection", std::move(sel)},
         {"pages", s.layout()->pages.size()},
         {"words", d.story_word_count(doc::StoryRef::body())},
         {"sections", std::move(sections)},
         {"comments", d.comments.size()},
         {"trackChanges", d.settings.trackChanges},
         {"properties", json::to_value(d.core)},
         {"canUndo", !s.undo_stack.empty()},
         {"canRedo", !s.redo_stack.empty()}};
  // A body cut at the block limit says so, rather than passing for the whole.
  if (d.body.size() > kMaxInspectBlocks) r["truncated"] = true;
  return r;
}

CmdResult paragraph(Session& s, const Json& p) {
  doc::Path path{0};
  if (p.is_object())
    if (auto it = p.find("path"); it != p.end()) {
      auto read = json::from_value<doc::Path>(*it);
      if (!read) return std::unexpected(CmdError::bad_params(read.error().message()));
      path = *read;
    }
  const doc::Paragraph* para = s.doc.para(story_param(s, p), path);
  if (!para) return std::unexpected(CmdError::bad_params("no paragraph there"));
  return Json{{"paragraph", json::to_value(*para)},
              {"resolved", json::to_value(s.doc.styles.resolve_para_in(para->props, nullptr))}};
}

CmdResult layout_summary(Session& s, const Json&) {
  auto laid = s.layout();
  Json pages = Json::array();
  for (const layout::Page& pg : laid->pages) {
    size_t lines = 0;
    for (const layout::Placed& item : pg.items)
      if (const auto* l = std::get_if<layout::Lines>(&item.v)) lines += l->l1 - l->l0;
    pages.push_back(Json{{"number", pg.number},
                         {"w", number_or_null(pg.w)},
                         {"h", number_or_null(pg.h)},
                         {"section", pg.section},
                         {"lines", lines},
                         {"firstBlock", pg.first_block},
                         {"header", pg.header ? Json(*pg.header) : Json(nullptr)},
                         {"footer", pg.footer ? Json(*pg.footer) : Json(nullptr)}});
  }
  Json caret = nullptr;
  if (auto c = layout::hit::caret_on(*laid, s.sel.focus, s.page_hint))
    caret = Json{
        {"page", c->page}, {"x", number_or_null(c->x)}, {"y", number_or_null(c->y)}, {"h", number_or_null(c->v_ext)}};
  return Json{{"pages", std::move(pages)}, {"caret", std::move(caret)}, {"ms", number_or_null(laid->ms)}};
}

CmdResult set_text(Session& s, const Json& p) {
  const std::string* text = nullptr;
  if (p.is_object())
    if (auto it = p.find("text"); it != p.end() && it->is_string()) text = it->get_ptr<const std::string*>();
  if (!text) return std::unexpected(CmdError::bad_params("`text` (string) is required"));
  s.doc.body = doc::Document::from_text(*text).body;
  s.sel = Selection::caret(s.doc.start_of(doc::StoryRef::body()));
  return sel_result(s);
}

}  // namespace folimo::engine::cmd::file
