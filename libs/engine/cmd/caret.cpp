#include "engine/cmd/caret.h"

#include <fmt/format.h>

#include "base/num.h"
#include "base/utf8.h"
#include "doc/bidi.h"
#include "engine/cmd/mod.h"
#include "engine/cmd/table_hooks.h"
#include "engine/p.h"
#include "engine/session.h"

namespace folimo::engine::cmd::caret {

using doc::Pos;

namespace {

const doc::Paragraph* para_of(const doc::Document& d, const Pos& p) { return d.para(p.story, p.path); }

bool para_rtl(const doc::Document& d, const doc::Paragraph& para) {
  return d.styles.resolve_para_in(para.props, nullptr).bidi;
}

bool is_rtl_char(char32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
         (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

bool has_rtl_char(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    auto d = base::utf8::decode(text, i);
    if (!d) {
      ++i;
      continue;
    }
    if (is_rtl_char(d->cp)) return true;
    i += d->len;
  }
  return false;
}

// The placement step: the anchor follows unless extending; typing format goes.
void place(Session& s, const Pos& target, bool extend) {
  if (!extend) s.sel.anchor = target;
  s.sel.focus = target;
  s.typing.reset();
}

bool extend_of(const Json& params) { return p::is_true(params, "extend"); }

CmdResult mv(Session& s, const Json& params, Pos (*step)(const doc::Document&, const Pos&)) {
  bool extend = extend_of(params);
  s.goal_x.reset();
  place(s, step(s.doc, s.sel.focus), extend);
  return sel_result(s);
}

Pos next_from_end(const doc::Document& d, const Pos& p, const doc::Paragraph& para) {
  return right(d, Pos{p.story, p.path, para.text.size()});
}
Pos prev_from_start(const doc::Document& d, const Pos& p) { return left(d, Pos{p.story, p.path, 0}); }

CmdResult horizontal(Session& s, const Json& params, bool go_left) {
  bool extend = extend_of(params);
  const doc::Paragraph* para = para_of(s.doc, s.sel.focus);
  if (!extend && !s.sel.is_collapsed()) {
    auto [start, end] = s.sel.ordered();
    Pos target = go_left ? start : end;
    if (para) {
      bool rtl = para_rtl(s.doc, *para);
      target = (go_left == rtl) ? end : start;
    }
    s.sel = Selection::caret(target);
    s.goal_x.reset();
    return sel_result(s);
  }
  auto logical = go_left ? &left : &right;
  if (!para) return mv(s, params, logical);
  if (!has_rtl_char(para->text) && !para_rtl(s.doc, *para)) return mv(s, params, logical);

  s.goal_x.reset();
  const Pos focus = s.sel.focus;
  auto geo = s.geometry();
  auto step = geo->visual_step(focus, go_left, s.page_hint);
  Pos target = focus;
  if (auto* pos = std::get_if<Pos>(&step)) {
    target = *pos;
  } else if (auto* edge = std::get_if<layout::hit::LineEdge>(&step)) {
    bool to_logical_end = go_left == edge->rtl;
    if (to_logical_end) {
      target = edge->last ? next_from_end(s.doc, focus, *para) : Pos{focus.story, focus.path, edge->stop};
    } else if (edge->start > 0) {
      target = Pos{focus.story, focus.path, para->prev_boundary(edge->start)};
    } else {
      target = prev_from_start(s.doc, focus);
    }
  } else {
    target = logical(s.doc, focus);
  }
  place(s, target, extend);
  return sel_result(s);
}

CmdResult left_cmd(Session& s, const Json& params) { return horizontal(s, params, true); }
CmdResult right_cmd(Session& s, const Json& params) { return horizontal(s, params, false); }

CmdResult vertical(Session& s, const Json& params, int dir) {
  bool extend = extend_of(params);
  auto geo = s.geometry();
  Pos target;
  if (auto mvd = geo->vertical(s.sel.focus, s.goal_x, dir, s.page_hint)) {
    target = mvd->pos;
    s.goal_x = mvd->goal;
  } else {
    target = dir < 0 ? s.doc.start_of(s.sel.focus.story) : s.doc.end_of(s.sel.focus.story);
  }
  if (auto r = geo->caret_on(target, s.page_hint)) s.page_hint = r->page;
  place(s, target, extend);
  return sel_result(s);
}
CmdResult up_cmd(Session& s, const Json& params) { return vertical(s, params, -1); }
CmdResult down_cmd(Session& s, const Json& params) { return vertical(s, params, 1); }

CmdResult word_cmd(Session& s, const Json& params, bool go_left) {
  const doc::Paragraph* para = para_of(s.doc, s.sel.focus);
  bool rtl = para && para_rtl(s.doc, *para);
  return mv(s, params, (go_left != rtl) ? &word_left : &word_right);
}
CmdResult word_left_cmd(Session& s, const Json& params) { return word_cmd(s, params, true); }
CmdResult word_right_cmd(Session& s, const Json& params) { return word_cmd(s, params, false); }

CmdResult line_edge(Session& s, const Json& params, bool home) {
  bool extend = extend_of(params);
  auto geo = s.geometry();
  Pos target = s.sel.focus;
  if (auto b = geo->line_bounds(s.sel.focus, s.page_hint)) target = home ? b->first : b->second;
  s.goal_x.reset();
  place(s, target, extend);
  return sel_result(s);
}
CmdResult home_cmd(Session& s, const Json& params) { return line_edge(s, params, true); }
CmdResult end_cmd(Session& s, const Json& params) { return line_edge(s, params, false); }

CmdResult para_up_cmd(Session& s, const Json& params) { return mv(s, params, &para_up); }
CmdResult para_down_cmd(Session& s, const Json& params) { return mv(s, params, &para_down); }

CmdResult doc_edge(Session& s, const Json& params, bool start) {
  bool extend = extend_of(params);
  s.goal_x.reset();
  auto story = s.sel.focus.story;
  place(s, start ? s.doc.start_of(story) : s.doc.end_of(story), extend);
  return sel_result(s);
}
CmdResult doc_start_cmd(Session& s, const Json& params) { return doc_edge(s, params, true); }
CmdResult doc_end_cmd(Session& s, const Json& params) { return doc_edge(s, params, false); }

CmdResult page_move(Session& s, const Json& params, int dir) {
  bool extend = extend_of(params);
  auto geo = s.geometry();
  auto rect = geo->caret_on(s.sel.focus, s.page_hint);
  if (!rect) return sel_result(s);
  size_t pages = geo->page_count();
  size_t target_page = 0;
  if (dir < 0)
    target_page = rect->page > 0 ? rect->page - 1 : 0;
  else if (pages > 0)
    target_page = std::min(rect->page + 1, pages - 1);
  Pos target = geo->hit(target_page, rect->x, rect->y + 1, s.sel.focus.story).value_or(s.sel.focus);
  s.page_hint = target_page;
  place(s, target, extend);
  return sel_result(s);
}
CmdResult page_up_cmd(Session& s, const Json& params) { return page_move(s, params, -1); }
CmdResult page_down_cmd(Session& s, const Json& params) { return page_move(s, params, 1); }

// A page index: a non-negative number, cut to its integer part, saturating.
std::optional<uint64_t> page_of(const Json* v) {
  if (!v || !v->is_number()) return std::nullopt;
  if (v->is_number_integer()) return p::whole(*v);
  double d = v->get<double>();
  if (!std::isfinite(d) || d < 0) return std::nullopt;
  return base::sat_cast<uint64_t>(d);
}

CmdResult set_cmd(Session& s, const Json& params) {
  auto need = [] { return std::unexpected(CmdError::bad_params("`pos` or `page`/`x`/`y` required")); };
  if (!params.is_object()) return need();
  bool extend = extend_of(params);
  Pos target;
  if (const Json* pos = p::get(params, "pos")) {
    auto read = parse_pos(*pos);
    if (!read) return std::unexpected(CmdError::bad_params("bad `pos`"));
    target = s.doc.clamp(*read);
  } else {
    auto page = page_of(p::get(params, "page"));
    auto x = p::f32(params, "x");
    auto y = p::f32(params, "y");
    if (!page || !x || !y) return need();
    auto story = story_param(s, params);
    auto geo = s.geometry();
    s.page_hint = base::sat_cast<size_t>(static_cast<double>(*page));
    if (*page > SIZE_MAX) s.page_hint = SIZE_MAX;
    auto hit = geo->hit(s.page_hint, *x, *y, story);
    if (!hit) return std::unexpected(CmdError::bad_params("no text on that page"));
    target = s.doc.clamp(*hit);
  }
  s.goal_x.reset();
  place(s, target, extend);
  return sel_result(s);
}

// ---- Selection commands ----

bool siblings(const doc::Path& a, const doc::Path& b) {
  if (a.size() != b.size() || a.size() == 0) return false;
  for (size_t i = 0; i + 1 < a.size(); ++i)
    if (a.ix[i] != b.ix[i]) return false;
  return true;
}

Pos para_end_with_mark(const doc::Document& d, const Pos& p, const doc::Paragraph& para) {
  auto next = d.next_para(p.story, p.path);
  if (next && siblings(*next, p.path)) return Pos{p.story, *next, 0};
  return Pos{p.story, p.path, para.text.size()};
}

CmdResult select_unit(Session& s, Unit unit) {
  if (para_of(s.doc, s.sel.focus)) {
    auto [a, b] = unit_range(s, s.sel.focus, unit);
    s.sel = Selection{a, b};
  }
  return sel_result(s);
}
CmdResult word_sel(Session& s, const Json&) { return select_unit(s, Unit::word); }
CmdResult sentence_sel(Session& s, const Json&) { return select_unit(s, Unit::sentence); }
CmdResult paragraph_sel(Session& s, const Json&) { return select_unit(s, Unit::paragraph); }
CmdResult line_sel(Session& s, const Json& params) {
  if (const Json* v = p::get(params, "pos"))
    if (auto pos = parse_pos(*v)) s.sel = Selection::caret(s.doc.clamp(*pos));
  return select_unit(s, Unit::line);
}

std::expected<Pos, CmdError> read_pos(const Session& s, const Json& params, std::string_view key) {
  const Json* v = p::get(params, key);
  auto pos = v ? parse_pos(*v) : std::nullopt;
  if (!pos) return std::unexpected(CmdError::bad_params(fmt::format("bad `{}`", key)));
  return s.doc.clamp(*pos);
}

CmdResult range_sel(Session& s, const Json& params) {
  auto a = read_pos(s, params, "anchor");
  if (!a) return std::unexpected(a.error());
  auto f = read_pos(s, params, "focus");
  if (!f) return std::unexpected(f.error());
  s.sel = Selection{*a, *f};
  return sel_result(s);
}

CmdResult all_sel(Session& s, const Json& params) {
  if (!s.selects_whole_story()) {
    if (!p::is_true(params, "whole"))
      if (auto r = table::grow_select_all(s)) return std::move(*r);
    auto story = s.sel.focus.story;
    s.sel = Selection{s.doc.start_of(story), s.doc.end_of(story)};
  }
  s.column_block.reset();
  s.column_mode = false;
  return sel_result(s);
}

CmdResult collapse_sel(Session& s, const Json& params) {
  auto [a, b] = s.sel.ordered();
  s.sel = Selection::caret(p::is_true(params, "end") ? b : a);
  return sel_result(s);
}

CmdResult text_sel(Session& s, const Json& params) {
  auto text = p::req_str(params, "text");
  if (!text) return std::unexpected(text.error());
  uint64_t occurrence = 1;
  if (const Json* v = p::get(params, "occurrence"); v && v->is_number()) {
    if (v->is_number_float())
      occurrence = base::sat_cast<uint64_t>(v->get<double>());
    else
      occurrence = p::whole(*v).value_or(1);
    if (occurrence == 0) occurrence = 1;
  }
  if (text->empty()) return std::unexpected(CmdError::bad_params("`text` is empty"));
  auto story = story_param(s, params);
  uint64_t count = 0;
  for (const doc::Path& path : s.doc.para_paths(story)) {
    const doc::Paragraph* para = s.doc.para(story, path);
    if (!para) continue;
    for (size_t at = para->text.find(*text); at != std::string::npos; at = para->text.find(*text, at + text->size())) {
      if (++count == occurrence) {
        s.sel = Selection{Pos{story, path, at}, Pos{story, path, at + text->size()}};
        return sel_result(s);
      }
    }
  }
  return std::unexpected(CmdError::failed(fmt::format("`{}` not found", *text)));
}

std::optional<Unit> unit_named(std::string_view n) {
  if (n == "word") return Unit::word;
  if (n == "sentence") return Unit::sentence;
  if (n == "line") return Unit::line;
  if (n == "paragraph") return Unit::paragraph;
  if (n == "document") return Unit::document;
  return std::nullopt;
}

CmdResult drag_unit(Session& s, const Json& params) {
  auto name = p::str(params, "unit");
  auto unit = name ? unit_named(*name) : std::nullopt;
  if (!unit) return std::unexpected(CmdError::bad_params("`unit` must be word, sentence, line, paragraph or document"));
  auto pos = read_pos(s, params, "pos");
  if (!pos) return std::unexpected(pos.error());
  auto start = read_pos(s, params, "start");
  if (!start) return std::unexpected(start.error());
  auto end = read_pos(s, params, "end");
  if (!end) return std::unexpected(end.error());
  auto [lo, hi] = doc::edit::order(*start, *end);
  if (pos->story != lo.story || pos->story != hi.story) return sel_result(s);
  auto [us, ue] = unit_range(s, *pos, *unit);
  if (*unit == Unit::document)
    s.sel = Selection{us, ue};
  else if (*pos >= lo)
    s.sel = Selection{lo, std::max(ue, hi)};
  else
    s.sel = Selection{hi, std::min(us, lo)};
  s.goal_x.reset();
  s.typing.reset();
  return sel_result(s);
}

constexpr std::string_view kExtend = R"({"extend"?: bool})";

}  // namespace

// ---- Logical steps ----

Pos left(const doc::Document& d, const Pos& p) {
  const doc::Paragraph* para = para_of(d, p);
  if (para && p.off > 0) return Pos{p.story, p.path, para->prev_boundary(p.off)};
  if (auto prev = d.prev_para(p.story, p.path)) {
    const doc::Paragraph* pp = d.para(p.story, *prev);
    return Pos{p.story, *prev, pp ? pp->text.size() : 0};
  }
  return p;
}

Pos right(const doc::Document& d, const Pos& p) {
  const doc::Paragraph* para = para_of(d, p);
  if (para && p.off < para->text.size()) return Pos{p.story, p.path, para->next_boundary(p.off)};
  if (auto next = d.next_para(p.story, p.path)) return Pos{p.story, *next, 0};
  return p;
}

Pos word_left(const doc::Document& d, const Pos& p) {
  const doc::Paragraph* para = para_of(d, p);
  if (!para || p.off == 0) return left(d, p);
  std::string_view t = para->text;
  size_t i = std::min<uint64_t>(p.off, t.size());
  while (i > 0 && !base::utf8::is_char_boundary(t, i)) --i;
  auto word_before = [&](size_t at) {
    size_t s = base::utf8::prev_char_start(t, at);
    auto dc = base::utf8::decode(t, s);
    return std::pair{s, dc && doc::bidi::is_word_char(dc->cp)};
  };
  while (i > 0) {
    auto [s, w] = word_before(i);
    if (w) break;
    i = s;
  }
  while (i > 0) {
    auto [s, w] = word_before(i);
    if (!w) break;
    i = s;
  }
  return Pos{p.story, p.path, i};
}

Pos word_right(const doc::Document& d, const Pos& p) {
  const doc::Paragraph* para = para_of(d, p);
  if (para && p.off < para->text.size()) return Pos{p.story, p.path, para->word_end(p.off)};
  return right(d, p);
}

Pos para_up(const doc::Document& d, const Pos& p) {
  if (p.off > 0) return Pos{p.story, p.path, 0};
  if (auto prev = d.prev_para(p.story, p.path)) return Pos{p.story, *prev, 0};
  return Pos{p.story, p.path, 0};
}

Pos para_down(const doc::Document& d, const Pos& p) {
  if (auto next = d.next_para(p.story, p.path)) return Pos{p.story, *next, 0};
  const doc::Paragraph* para = para_of(d, p);
  return Pos{p.story, p.path, para ? para->text.size() : 0};
}

std::pair<Pos, Pos> unit_range(Session& s, const Pos& p, Unit unit) {
  const doc::Paragraph* para = para_of(s.doc, p);
  if (!para) return {p, p};
  auto at = [&](size_t off) { return Pos{p.story, p.path, off}; };
  switch (unit) {
    case Unit::word: {
      auto [a, b] = para->word_at(p.off);
      return {at(a), at(b)};
    }
    case Unit::sentence: {
      auto [a, b] = para->sentence_at(p.off);
      return {at(a), at(b)};
    }
    case Unit::line: {
      auto span = s.geometry()->line_span(p, s.page_hint);
      if (!span) return {p, p};
      if (!span->last) return {span->start, span->end};
      return {span->start, para_end_with_mark(s.doc, p, *para)};
    }
    case Unit::paragraph:
      return {at(0), para_end_with_mark(s.doc, p, *para)};
    case Unit::document:
      return {s.doc.start_of(p.story), s.doc.end_of(p.story)};
  }
  return {p, p};
}

std::vector<CommandSpec> specs() {
  constexpr std::string_view nav = "Navigation";
  return {
      {"caret.left", "Left", nav, "Left", kExtend, always, left_cmd, false},
      {"caret.right", "Right", nav, "Right", kExtend, always, right_cmd, false},
      {"caret.up", "Up", nav, "Up", kExtend, always, up_cmd, false},
      {"caret.down", "Down", nav, "Down", kExtend, always, down_cmd, false},
      {"caret.wordLeft", "Word Left", nav, "Alt+Left", kExtend, always, word_left_cmd, false},
      {"caret.wordRight", "Word Right", nav, "Alt+Right", kExtend, always, word_right_cmd, false},
      {"caret.home", "Line Start", nav, "Home / Mod+Left", kExtend, always, home_cmd, false},
      {"caret.end", "Line End", nav, "End / Mod+Right", kExtend, always, end_cmd, false},
      {"caret.paraUp", "Paragraph Up", nav, "Mod+Up / Alt+Up", kExtend, always, para_up_cmd, false},
      {"caret.paraDown", "Paragraph Down", nav, "Mod+Down / Alt+Down", kExtend, always, para_down_cmd, false},
      {"caret.docStart", "Document Start", nav, "Mod+Home", kExtend, always, doc_start_cmd, false},
      {"caret.docEnd", "Document End", nav, "Mod+End", kExtend, always, doc_end_cmd, false},
      {"caret.pageUp", "Page Up", nav, "PageUp", kExtend, always, page_up_cmd, false},
      {"caret.pageDown", "Page Down", nav, "PageDown", kExtend, always, page_down_cmd, false},
      {"caret.set", "Set Caret", nav, "", R"({"pos": Pos, "extend"?: bool} | {"page": n, "x": pt, "y": pt})", always,
       set_cmd, false},
      {"select.all", "Select All", "Home › Editing › Select", "Mod+A", "{}", always, all_sel, false},
      {"select.range", "Select Range", nav, "", R"({"anchor": Pos, "focus": Pos})", always, range_sel, false},
      {"select.word", "Select Word", nav, "", "{}", always, word_sel, false},
      {"select.sentence", "Select Sentence", nav, "", "{}", always, sentence_sel, false},
      {"select.paragraph", "Select Paragraph", nav, "", "{}", always, paragraph_sel, false},
      {"select.dragUnit", "Extend Selection by Units", nav, "",
       R"({"unit": "word|sentence|line|paragraph|document", "start": Pos, "end": Pos, "pos": Pos})", always, drag_unit,
       false},
      {"select.line", "Select Line", nav, "", R"({"pos"?: Pos})", always, line_sel, false},
      {"select.text", "Select Text", nav, "", R"({"text": string, "occurrence"?: n})", always, text_sel, false},
      {"select.collapse", "Collapse Selection", nav, "Escape", "{}", always, collapse_sel, false},
  };
}

}  // namespace folimo::engine::cmd::caret
