#include "engine/cmd/column.h"

#include <fmt/format.h>
#include <cmath>

#include "base/num.h"
#include "base/utf8.h"
#include "engine/cmd/clipboard_hooks.h"
#include "engine/cmd/mod.h"
#include "engine/cmd/table_hooks.h"
#include "engine/p.h"
#include "engine/session.h"

namespace folimo::engine::cmd::column {

namespace {

bool active(const Session& s) {
  return s.column_block && s.column_block->anchor == s.sel.anchor && s.column_block->focus == s.sel.focus;
}

bool same_para(const Pos& a, const Pos& b) { return a.story == b.story && a.path == b.path; }

// A point parameter {"page", "x", "y"}.
struct Point {
  size_t page;
  float x, y;
};
std::optional<Point> point_of(const Json* v) {
  if (!v || !v->is_object()) return std::nullopt;
  const Json* page = p::get(*v, "page");
  if (!page || !page->is_number()) return std::nullopt;
  std::optional<uint64_t> pg;
  if (page->is_number_integer())
    pg = p::whole(*page);
  else if (std::isfinite(page->get<double>()) && page->get<double>() >= 0)
    pg = base::sat_cast<uint64_t>(page->get<double>());
  auto x = p::f32(*v, "x");
  auto y = p::f32(*v, "y");
  if (!pg || !x || !y) return std::nullopt;
  return Point{static_cast<size_t>(std::min<uint64_t>(*pg, SIZE_MAX)), *x, *y};
}

CmdResult per_row(Session& s, const Json& params, Handler handler) {
  ColumnBlock block = *s.column_block;
  s.column_block.reset();
  for (size_t i = block.segments.size(); i-- > 0;) {
    Pos a = s.doc.clamp(block.segments[i].first);
    Pos b = s.doc.clamp(block.segments[i].second);
    if (a == b || !same_para(a, b)) continue;
    s.sel = Selection{a, b};
    auto r = handler(s, params);
    if (!r) {
      s.column_block = std::move(block);
      return r;
    }
  }
  s.sel = Selection{block.anchor, block.focus};
  s.column_block = std::move(block);
  return result(s);
}

// Deletes a stretch of one paragraph. Without anchored objects in it this
// is the paragraph's own delete; the document's delete also keeps control
// marks paired outside the stretch, at the cost of a walk of the story.
std::expected<void, doc::DocError> delete_in_paragraph(doc::Document& d, const Pos& lo, const Pos& hi) {
  const doc::Paragraph* para = d.para(lo.story, lo.path);
  if (para && hi.off <= para->text.size() &&
      std::string_view(para->text).substr(lo.off, hi.off - lo.off).find("\uFFFC") == std::string_view::npos) {
    auto p = d.para_mut(lo.story, lo.path);
    if (!p) return std::unexpected(p.error());
    return (*p)->delete_(size_t(lo.off), size_t(hi.off));
  }
  if (auto r = d.delete_range(lo, hi); !r) return std::unexpected(r.error());
  return {};
}

}  // namespace

void make(Session& s, const Pos& anchor, const Pos& focus, float x_anchor, float x_focus) {
  if (!std::isfinite(x_anchor)) x_anchor = 0;
  if (!std::isfinite(x_focus)) x_focus = 0;
  auto geo = s.geometry();
  Rows rows = geo->column_segments(s.doc, anchor, focus, s.page_hint, std::min(x_anchor, x_focus),
                                   std::max(x_anchor, x_focus), kMaxRows);
  s.sel = Selection{anchor, focus};
  s.column_block = ColumnBlock{anchor, focus, std::move(rows), std::nullopt, x_anchor, x_focus};
  s.typing.reset();
}

std::string row_text(const Session& s, const Pos& a0, const Pos& b0) {
  Pos a = s.doc.clamp(a0), b = s.doc.clamp(b0);
  if (!same_para(a, b)) return "";
  const doc::Paragraph* para = s.doc.para(a.story, a.path);
  if (!para) return "";
  size_t lo = std::min(a.off, b.off), hi = std::max(a.off, b.off);
  if (hi > para->text.size() || !base::utf8::is_char_boundary(para->text, lo) ||
      !base::utf8::is_char_boundary(para->text, hi))
    return "";
  return para->text.substr(lo, hi - lo);
}

Json result(const Session& s) {
  Json rows = Json::array();
  const Rows* segs = s.column_segments();
  if (segs)
    for (const auto& [a, b] : *segs) rows.push_back(row_text(s, a, b));
  Json out = sel_result(s);
  out["rows"] = std::move(rows);
  out["columnMode"] = s.column_mode;
  // A block stops at kMaxRows rows; say so rather than pass it off as whole.
  if (segs && segs->size() >= kMaxRows) out["cut"] = true;
  return out;
}

CmdResult copy(Session& s, const Rows& rows) {
  doc::Fragment frag;
  std::string text;
  for (size_t i = 0; i < rows.size(); ++i) {
    Pos a = s.doc.clamp(rows[i].first), b = s.doc.clamp(rows[i].second);
    doc::Paragraph para;
    bool taken = false;
    if (same_para(a, b) && a != b) {
      auto [lo, hi] = doc::edit::order(a, b);
      doc::Fragment part = s.doc.copy_range(lo, hi);
      for (doc::Block& blk : part.blocks)
        if (auto* pp = blk.para()) {
          para = std::move(*pp);
          taken = true;
          break;
        }
      for (auto& [n, part_story] : part.parts) frag.parts.insert_or_assign(n, std::move(part_story));
      for (auto& [n, part_story] : part.stories) frag.stories.insert_or_assign(n, std::move(part_story));
    }
    if (!taken) para = doc::Paragraph::with_text("", {});
    para.section.reset();
    frag.blocks.push_back(doc::Block{std::move(para)});
    if (i) text += '\n';
    text += row_text(s, rows[i].first, rows[i].second);
  }
  s.copy_text = std::move(text);
  s.clipboard = std::move(frag);
  return edit::copy_result(s);
}

std::expected<void, CmdError> delete_rows(Session& s, const Rows& rows) {
  for (size_t i = rows.size(); i-- > 0;) {
    Pos a = s.doc.clamp(rows[i].first), b = s.doc.clamp(rows[i].second);
    if (a == b || !same_para(a, b)) continue;
    auto [lo, hi] = doc::edit::order(a, b);
    if (s.doc.settings.trackChanges) {
      if (auto r = track_delete(s, lo, hi); !r) return r;
    } else if (auto r = delete_in_paragraph(s.doc, lo, hi); !r) {
      return std::unexpected(CmdError(r.error()));
    }
  }
  Pos caret = rows.empty() ? s.sel.focus : s.doc.clamp(rows.front().first);
  s.sel = Selection::caret(caret);
  s.column_block.reset();
  s.column_mode = false;
  s.goal_x.reset();
  s.typing.reset();
  return {};
}

CmdResult select_column(Session& s, const Json& params) {
  if (p::get(params, "anchor") && p::get(params, "focus")) {
    auto read = [&](const char* key) -> std::expected<Pos, CmdError> {
      auto pos = parse_pos(*p::get(params, key));
      if (!pos) return std::unexpected(CmdError::bad_params(fmt::format("bad `{}`", key)));
      return s.doc.clamp(*pos);
    };
    auto a = read("anchor");
    if (!a) return std::unexpected(a.error());
    auto f = read("focus");
    if (!f) return std::unexpected(f.error());
    if (a->story != f->story)
      return std::unexpected(CmdError::bad_params("`anchor` and `focus` must be in the same story"));
    auto geo = s.geometry();
    auto ra = geo->caret_on(*a, s.page_hint);
    if (!ra) return std::unexpected(CmdError::failed("`anchor` isn't laid out"));
    auto rf = geo->caret_on(*f, s.page_hint);
    if (!rf) return std::unexpected(CmdError::failed("`focus` isn't laid out"));
    make(s, *a, *f, ra->x, rf->x);
    return result(s);
  }
  if (p::get(params, "from") && p::get(params, "to")) {
    auto from = point_of(p::get(params, "from"));
    if (!from) return std::unexpected(CmdError::bad_params("`from` needs `page`, `x` and `y`"));
    auto to = point_of(p::get(params, "to"));
    if (!to) return std::unexpected(CmdError::bad_params("`to` needs `page`, `x` and `y`"));
    auto story = story_param(s, params);
    auto geo = s.geometry();
    auto a = geo->hit(from->page, from->x, from->y, story);
    if (!a) return std::unexpected(CmdError::bad_params("no text at `from`"));
    auto f = geo->hit(to->page, to->x, to->y, story);
    if (!f) return std::unexpected(CmdError::bad_params("no text at `to`"));
    s.page_hint = to->page;
    make(s, *a, *f, from->x, to->x);
    return result(s);
  }
  bool on = p::boolean(params, "on").value_or(!s.column_mode);
  s.column_mode = on;
  if (on) {
    auto rect = s.geometry()->caret_on(s.sel.focus, s.page_hint);
    float x = rect ? rect->x : 0;
    make(s, s.sel.focus, s.sel.focus, x, x);
    s.status_text = "Column selection: the arrow keys extend the block, Esc ends it";
  } else {
    s.status_text.clear();
  }
  return result(s);
}

CmdResult dispatch(Session& s, std::string_view name, const Json& params, bool changes, Handler handler) {
  if (s.column_block && !active(s)) {
    s.column_block.reset();
    s.column_mode = false;
  }
  if (name == "select.collapse" || name == "caret.set") s.column_block.reset();

  if (s.column_mode && name.starts_with("caret.") && name != "caret.set") {
    Json ext = params.is_object() ? params : Json::object();
    ext["extend"] = true;
    auto r = handler(s, ext);
    if (!r) return r;
    if (s.column_block) {
      ColumnBlock old = *s.column_block;
      float xf = old.x_focus;
      if (s.goal_x)
        xf = *s.goal_x;
      else if (auto rect = s.geometry()->caret_on(s.sel.focus, s.page_hint))
        xf = rect->x;
      make(s, old.anchor, s.sel.focus, old.x_anchor, xf);
    }
    return result(s);
  }

  if (name == "caret.set" || name == "select.collapse" ||
      (changes && !name.starts_with("format.") && !name.starts_with("para.")))
    s.column_mode = false;

  if (name.starts_with("caret.") && p::is_true(params, "extend")) {
    Selection kept = s.sel;
    const CellRange* cr = s.cell_range();
    std::optional<CellRange> kept_cells = cr ? std::optional(*cr) : std::nullopt;
    auto ends = s.sel_ends();
    s.sel = Selection{ends.first, ends.second};
    auto r = handler(s, params);
    if (!r) {
      s.sel = kept;
      return r;
    }
    if ((name == "caret.left" || name == "caret.right") && table::select_cell_first(s, ends, kept_cells))
      return sel_result(s);
    table::extend_selection(s);
    return sel_result(s);
  }

  const Rows* segs = s.column_segments();
  if (!segs || segs->empty()) return handler(s, params);
  Rows rows = *segs;
  bool cells = s.cell_range() != nullptr;
  if (cells && (name.starts_with("table.") || name == "text.tab" || name == "text.backTab")) return handler(s, params);
  if (name == "edit.copy") return copy(s, rows);
  if (name == "edit.cut") {
    // A failed deletion leaves the clipboard as it was; the document comes back through the road's rollback.
    auto clip = s.clipboard;
    auto text = s.copy_text;
    auto markup = s.copy_markup;
    auto r = copy(s, rows);
    if (!r) return r;
    if (auto d = delete_rows(s, rows); !d) {
      s.clipboard = std::move(clip);
      s.copy_text = std::move(text);
      s.copy_markup = std::move(markup);
      return std::unexpected(d.error());
    }
    return r;
  }
  if (name == "text.delete" || name == "text.backspace" || name == "text.deleteWordBack" ||
      name == "text.deleteWordForward") {
    if (auto d = delete_rows(s, rows); !d) return std::unexpected(d.error());
    return sel_result(s);
  }
  if (name == "format.resetChar" || name == "format.changeCase" || name == "format.clear")
    return per_row(s, params, handler);
  if (name.starts_with("format.") || name.starts_with("para.") || !changes) return handler(s, params);
  if (name.starts_with("text.") || (name.starts_with("edit.paste") && name != "edit.pasteFormat")) {
    if (auto d = delete_rows(s, rows); !d) return std::unexpected(d.error());
    return handler(s, params);
  }
  s.sel = Selection::caret(rows.empty() ? s.sel.focus : s.doc.clamp(rows.front().first));
  s.column_block.reset();
  return handler(s, params);
}

CommandSpec spec() {
  return {
      "select.column",
      "Column Selection",
      "Editing › Selection",
      "Mod+Shift+F8",
      R"({"anchor": Pos, "focus": Pos} | {"from": {"page": n, "x": pt, "y": pt}, "to": {"page": n, "x": pt, "y": pt}, "story"?: StoryRef} | {"on"?: bool} (no corners: toggle column selection mode, where the arrow keys extend the block))",
      always,
      select_column,
      false};
}

std::vector<CommandSpec> specs() { return {spec()}; }

}  // namespace folimo::engine::cmd::column
