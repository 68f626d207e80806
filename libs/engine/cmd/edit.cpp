#include "engine/cmd/edit.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "doc/fragment.h"
#include "engine/cmd/clip_history.h"
#include "engine/cmd/clipboard_hooks.h"
#include "engine/cmd/edit_search.h"
#include "engine/cmd/editing.h"
#include "engine/cmd/mod.h"
#include "engine/cmd/painter.h"
#include "engine/cmd/paste.h"
#include "engine/p.h"
#include "engine/session.h"
#include "layout/caret.h"
#include "layout/placed.h"

namespace folimo::engine::cmd::edit {

using doc::Pos;

namespace {

constexpr size_t kListedMatches = 200;
constexpr size_t kHistoryLabels = 100;

// A count read like a page number: a whole number, or a finite value >= 0 truncated.
std::optional<uint64_t> count_param(const Json& params, std::string_view key) {
  const Json* v = p::get(params, key);
  if (!v || !v->is_number()) return std::nullopt;
  if (auto n = p::whole(*v)) return n;
  if (v->is_number_integer()) return std::nullopt;
  double d = v->get<double>();
  if (!std::isfinite(d) || d < 0) return std::nullopt;
  if (d >= 18446744073709551615.0) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(d);
}

bool same_protection(const doc::Document& a, const doc::Document& b) {
  return a.settings.protection == b.settings.protection &&
         a.settings.protectFormatting == b.settings.protectFormatting &&
         a.settings.protectHash == b.settings.protectHash;
}

std::expected<void, CmdError> protection_guard(const Session& s, const std::deque<UndoRef>& stack,
                                               std::string_view name) {
  if (stack.empty() || !s.doc.settings.protection) return {};
  const doc::Document& then = stack.back()->doc;
  if (then.settings.protection && same_protection(then, s.doc)) return {};
  return std::unexpected(
      CmdError::not_available(fmt::format("{}: use Stop Protection to lift the document's protection", name)));
}

CmdResult undo_cmd(Session& s, const Json&) {
  if (auto g = protection_guard(s, s.undo_stack, "edit.undo"); !g) return std::unexpected(g.error());
  s.undo();
  return sel_result(s);
}

CmdResult redo_cmd(Session& s, const Json&) {
  if (auto g = protection_guard(s, s.redo_stack, "edit.redo"); !g) return std::unexpected(g.error());
  s.redo();
  return sel_result(s);
}

CmdResult undo_history(Session& s, const Json&) {
  Json labels = Json::array();
  for (auto it = s.undo_stack.rbegin(); it != s.undo_stack.rend() && labels.size() < kHistoryLabels; ++it)
    labels.push_back((*it)->label);
  Json redo = s.redo_stack.empty() ? Json() : Json(s.redo_stack.back()->label);
  return Json{{"undo", std::move(labels)}, {"depth", s.undo_stack.size()}, {"redo", std::move(redo)}};
}

std::optional<std::string> can_undo(const Session& s) {
  if (s.undo_stack.empty()) return std::string("there is nothing to undo");
  return std::nullopt;
}

CmdResult go_back(Session& s, const Json&) {
  auto at = s.go_back();
  if (!at) return std::unexpected(CmdError::failed("no edits to go back to yet"));
  s.sel = Selection::caret(*at);
  s.goal_x.reset();
  return sel_result(s);
}

CmdResult find_replace(Session& s, const Json& params) {
  std::string tab = p::str(params, "tab").value_or("replace");
  if (tab != "find" && tab != "replace" && tab != "goto")
    return std::unexpected(CmdError::bad_params(fmt::format("`tab` is find, replace or goto, not `{}`", tab)));
  Json req{{"open", tab}};
  s.ui_requests.push_back(req);
  return req;
}

CmdResult find_next(Session& s, const Json& params) {
  read_opts(s, params);
  return step(s, 1);
}

CmdResult find_previous(Session& s, const Json& params) {
  read_opts(s, params);
  return step(s, -1);
}

CmdResult painter_missing() {
  return std::unexpected(CmdError::not_available("the format painter is not available yet"));
}

CmdResult painter_cmd(Session& s, const Json& params) {
  auto* slot = painter_slot(s);
  if (!slot) return painter_missing();
  if (*slot) {
    slot->reset();
    return Json{{"active", false}};
  }
  Painter picked = painter_pick(s);
  picked.sticky = p::boolean(params, "sticky").value_or(false);
  *slot = std::move(picked);
  return Json{{"active", true}};
}

CmdResult copy_format(Session& s, const Json&) {
  auto* slot = painter_slot(s);
  if (!slot) return painter_missing();
  *slot = painter_pick(s);
  return sel_result(s);
}

CmdResult paste_format(Session& s, const Json&) {
  auto* slot = painter_slot(s);
  if (!slot) return painter_missing();
  if (!*slot) return std::unexpected(CmdError::failed("no formatting copied"));
  Painter picked = **slot;
  if (auto r = paint(s, picked); !r) return std::unexpected(r.error());
  if (!picked.sticky) slot->reset();
  return sel_result(s);
}

constexpr std::string_view kNoHistory = "the clipboard history is not available yet";

CmdResult no_history() { return std::unexpected(CmdError::not_available(std::string(kNoHistory))); }

std::optional<std::string> has_clips(const Session& s) {
  const ClipHistory* h = clip_history(s);
  if (!h) return std::string(kNoHistory);
  if (h->items.empty()) return std::string("the Clipboard pane is empty");
  return std::nullopt;
}

std::optional<std::string> history_kept(const Session& s) {
  if (!clip_history(s)) return std::string(kNoHistory);
  return std::nullopt;
}

CmdResult clipboard_pane(Session& s, const Json& params) {
  ClipHistory* h = clip_history(s);
  if (!h) return no_history();
  s.view.clipboardPane = p::boolean(params, "value").value_or(!s.view.clipboardPane);
  return Json{{"value", s.view.clipboardPane}, {"count", h->items.size()}};
}

CmdResult clipboard_items(Session& s, const Json&) {
  ClipHistory* h = clip_history(s);
  if (!h) return no_history();
  return h->describe();
}

CmdResult delete_clip(Session& s, const Json& params) {
  ClipHistory* h = clip_history(s);
  if (!h) return no_history();
  auto i = clip_index(*h, params);
  if (!i) return std::unexpected(i.error());
  h->items.erase(h->items.begin() + static_cast<std::ptrdiff_t>(*i));
  return h->describe();
}

CmdResult clear_clips(Session& s, const Json&) {
  ClipHistory* h = clip_history(s);
  if (!h) return no_history();
  h->items.clear();
  return Json::array();
}

// Pastes a given fragment through the clipboard, which is then put back.
CmdResult paste_clip(Session& s, doc::Fragment f) {
  std::optional<doc::Fragment> held = std::exchange(s.clipboard, std::move(f));
  CmdResult out = [&]() -> CmdResult {
    auto frag = paste::paste_fragment(s, Json::object());
    if (!frag) return std::unexpected(frag.error());
    if (auto r = paste::insert(s, *frag); !r) return std::unexpected(r.error());
    return sel_result(s);
  }();
  s.clipboard = std::move(held);
  return out;
}

CmdResult paste_clip_item(Session& s, const Json& params) {
  ClipHistory* h = clip_history(s);
  if (!h) return no_history();
  auto i = clip_index(*h, params);
  if (!i) return std::unexpected(i.error());
  return paste_clip(s, h->items[*i].fragment);
}

CmdResult paste_all_clips(Session& s, const Json&) {
  ClipHistory* h = clip_history(s);
  if (!h) return no_history();
  CmdResult out = sel_result(s);
  std::vector<doc::Fragment> all;
  for (auto it = h->items.rbegin(); it != h->items.rend(); ++it) all.push_back(it->fragment);
  for (auto& f : all) {
    out = paste_clip(s, std::move(f));
    if (!out) return out;
  }
  return out;
}

Json matches_json(const std::vector<Found>& found) {
  Json list = Json::array();
  for (size_t i = 0; i < found.size() && i < kListedMatches; ++i)
    list.push_back(Json{{"start", pos_json(found[i].start)}, {"end", pos_json(found[i].end)}});
  return list;
}

std::expected<std::vector<Found>, CmdError> search(const Session& s, doc::StoryRef story, bool replacements) {
  auto r = search_full(s, story, replacements);
  if (!r) return std::unexpected(r.error());
  return std::move(r->found);
}

CmdResult paste_with(Session& s, const Json& params, bool merge) {
  auto f = paste::paste_fragment(s, params);
  if (!f) return std::unexpected(f.error());
  if (merge) paste::merge_formatting(s, *f);
  if (auto r = paste::insert(s, *f); !r) return std::unexpected(r.error());
  return sel_result(s);
}

}  // namespace

std::optional<std::string> has_sel(const Session& s) {
  if (s.sel.is_collapsed()) return std::string("nothing is selected");
  return std::nullopt;
}

// ---- Undo ----

CmdResult undo_to(Session& s, const Json& params) {
  auto n = count_param(params, "count");
  if (!n) return std::unexpected(CmdError::bad_params("`count` (whole number, 1 or more) is required"));
  if (*n == 0) return std::unexpected(CmdError::bad_params("`count` must be 1 or more"));
  if (auto g = protection_guard(s, s.undo_stack, "edit.undoTo"); !g) return std::unexpected(g.error());
  size_t done = s.undo_steps(std::min<uint64_t>(*n, s.undo_stack.size()));
  Json out = sel_result(s);
  out["undone"] = done;
  out["depth"] = s.undo_stack.size();
  return out;
}

// ---- Go to ----

CmdResult goto_(Session& s, const Json& params) {
  std::optional<uint64_t> target;
  const Json* by = p::get(params, "pageBy");
  if (by && by->is_number_integer()) {
    auto dl = s.layout();
    int64_t here = 1;
    if (auto c = layout::hit::caret_on(*dl, s.sel.focus, s.page_hint)) here = static_cast<int64_t>(c->page) + 1;
    int64_t step =
        by->is_number_unsigned()
            ? static_cast<int64_t>(std::min<uint64_t>(by->get<uint64_t>(), std::numeric_limits<int64_t>::max()))
            : by->get<int64_t>();
    int64_t t = 0;
    if (__builtin_add_overflow(here, step, &t)) t = step > 0 ? std::numeric_limits<int64_t>::max() : 1;
    target = static_cast<uint64_t>(std::max<int64_t>(t, 1));
  }
  if (!target) target = count_param(params, "page");
  if (target) {
    auto dl = s.layout();
    if (!dl->pages.empty()) {
      size_t index = std::min<uint64_t>(*target == 0 ? 0 : *target - 1, dl->pages.size() - 1);
      for (const auto& item : dl->pages[index].items) {
        const auto* lines = std::get_if<layout::Lines>(&item.v);
        if (!lines || !lines->story.is_body() || !lines->para || lines->l0 >= lines->para->lines.size()) continue;
        s.sel = Selection::caret(Pos{lines->story, lines->path, lines->para->lines[lines->l0].start});
        s.page_hint = index;
        break;
      }
    }
    s.ui_requests.push_back(Json{{"scrollTo", "caret"}});
    return sel_result(s);
  }
  if (auto name = p::str(params, "bookmark")) {
    if (*name == "_top") {
      s.sel = Selection::caret(s.doc.start_of(doc::StoryRef::body()));
      return sel_result(s);
    }
    std::optional<Pos> start, end;
    for (const auto& [n, at] : s.doc.bookmarks())
      if (n == *name) {
        start = at;
        break;
      }
    if (!start) return std::unexpected(CmdError::failed(fmt::format("no bookmark `{}`", *name)));
    // The end mark of the same name, when it can be found after the start.
    end = start;
    for (const auto& path : s.doc.para_paths(doc::StoryRef::body())) {
      const doc::Paragraph* para = s.doc.para(doc::StoryRef::body(), path);
      Pos origin{doc::StoryRef::body(), path, 0};
      if (!para || origin.path < start->path) continue;
      for (size_t off = 0; off + doc::kAnchorLen <= para->text.size();) {
        size_t at = para->text.find(doc::kAnchor, off);
        if (at == std::string::npos) break;
        off = at + doc::kAnchorLen;
        const auto* obj = para->object_at(at);
        const auto* be = obj ? obj->as<doc::obj::BookmarkEnd>() : nullptr;
        Pos here{doc::StoryRef::body(), path, at};
        if (be && be->name == *name && *start <= here) {
          end = here;
          goto found;
        }
      }
    }
  found:
    s.sel = Selection{*start, *end};
    return sel_result(s);
  }
  if (auto n = count_param(params, "paragraph")) {
    auto paths = s.doc.para_paths(doc::StoryRef::body());
    uint64_t k = *n == 0 ? 0 : *n - 1;
    if (k < paths.size()) s.sel = Selection::caret(Pos{doc::StoryRef::body(), paths[k], 0});
    return sel_result(s);
  }
  s.ui_requests.push_back(Json{{"open", "goto"}});
  return sel_result(s);
}

// ---- Clipboard ----

CmdResult copy(Session& s, const Json&) {
  auto [a, b] = s.sel.ordered();
  if (a == b) return Json{{"text", ""}};
  doc::Fragment f = s.doc.copy_range(a, b);
  s.copy_text = f.to_document().story_text(doc::StoryRef::body(), doc::TextView::Shown);
  if (ClipHistory* h = clip_history(s)) h->add(f, s.copy_text);
  s.clipboard = std::move(f);
  return copy_result(s);
}

CmdResult cut(Session& s, const Json& params) {
  auto r = copy(s, params);
  // Tracked moves of a cut come with the review commands; a cut is a deletion until then.
  if (auto d = delete_selection(s); !d) return std::unexpected(d.error());
  if (auto c = controls::restore_placeholder(s); !c) return std::unexpected(c.error());
  return r;
}

CmdResult paste(Session& s, const Json& params) { return paste_with(s, params, false); }
CmdResult paste_merge(Session& s, const Json& params) { return paste_with(s, params, true); }

CmdResult paste_text(Session& s, const Json& params) {
  std::string text;
  if (auto t = p::str(params, "text"))
    text = *t;
  else if (s.clipboard)
    text = s.clipboard->to_document().story_text(doc::StoryRef::body(), doc::TextView::Plain);
  if (text.empty()) return std::unexpected(CmdError::failed("the clipboard is empty"));
  std::string norm;
  norm.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    norm += text[i] == '\n' ? '\r' : text[i];
  }
  if (auto r = insert_text(s, norm, true); !r) return std::unexpected(r.error());
  return sel_result(s);
}

// ---- Find and replace ----

void read_opts(Session& s, const Json& params) {
  FindState& f = s.find;
  f.highlights.reset();
  if (auto t = p::str(params, "text")) f.text = *t;
  if (auto w = p::str(params, "with")) f.with = *w;
  struct Flag {
    const char* key;
    bool FindState::*field;
  };
  static constexpr Flag kFlags[] = {
      {"matchCase", &FindState::matchCase},
      {"wholeWord", &FindState::wholeWord},
      {"regex", &FindState::regex},
      {"wildcards", &FindState::wildcards},
      {"special", &FindState::special},
      {"matchPrefix", &FindState::matchPrefix},
      {"matchSuffix", &FindState::matchSuffix},
      {"ignorePunct", &FindState::ignorePunct},
      {"looseArabic", &FindState::looseArabic},
      {"ignoreSpace", &FindState::ignoreSpace},
  };
  for (const Flag& fl : kFlags)
    if (auto v = p::boolean(params, fl.key)) f.*fl.field = *v;
}

CmdResult find(Session& s, const Json& params) {
  read_opts(s, params);
  if (!p::str(params, "text")) {
    s.view.navPane = true;
    s.ui_requests.push_back(Json{{"focus", "navSearch"}});
    auto found = search(s, s.sel.focus.story, false);
    return Json{{"count", found ? found->size() : 0}};
  }
  auto found = search(s, s.sel.focus.story, false);
  if (!found) return std::unexpected(found.error());
  if (!found->empty()) {
    size_t current = 0;
    for (size_t i = 0; i < found->size(); ++i)
      if (!((*found)[i].start < s.sel.focus)) {
        current = i;
        break;
      }
    s.sel = Selection{(*found)[current].start, (*found)[current].end};
  }
  return Json{{"count", found->size()}, {"matches", matches_json(*found)}};
}

CmdResult advanced_find(Session& s, const Json& params) {
  if (!p::str(params, "text") && !p::get(params, "highlight")) {
    s.ui_requests.push_back(Json{{"open", "find"}});
    auto found = search(s, doc::StoryRef::body(), false);
    return Json{{"count", found ? found->size() : 0}};
  }
  read_opts(s, params);
  std::string in = p::str(params, "in").value_or("main");
  auto [a, b] = s.sel.ordered();
  doc::StoryRef story = doc::StoryRef::body();
  if (in == "selection") {
    if (a == b) return std::unexpected(CmdError::bad_params("`in: selection` needs a selection"));
    story = a.story;
  } else if (in != "main") {
    return std::unexpected(CmdError::bad_params(fmt::format("`in` is main or selection, not `{}`", in)));
  }
  auto found = search(s, story, false);
  if (!found) return std::unexpected(found.error());
  if (in == "selection") std::erase_if(*found, [&](const Found& m) { return m.start < a || b < m.end; });
  if (auto h = p::boolean(params, "highlight")) {
    s.find.highlight = *h;
    s.find.highlights.reset();
  }
  return Json{{"count", found->size()}, {"matches", matches_json(*found)}, {"highlight", s.find.highlight}};
}

CmdResult step(Session& s, int dir) {
  auto found = search(s, s.sel.focus.story, false);
  if (!found) return std::unexpected(found.error());
  if (found->empty()) return std::unexpected(CmdError::failed("no matches"));
  auto [a, b] = s.sel.ordered();
  size_t n = found->size(), current = dir > 0 ? 0 : n - 1;
  if (dir > 0) {
    for (size_t i = 0; i < n; ++i)
      if (!((*found)[i].start < b)) {
        current = i;
        break;
      }
  } else {
    for (size_t i = n; i-- > 0;)
      if (!(a < (*found)[i].end)) {
        current = i;
        break;
      }
  }
  s.sel = Selection{(*found)[current].start, (*found)[current].end};
  return Json{{"index", current}, {"count", n}};
}

CmdResult replace(Session& s, const Json& params) {
  read_opts(s, params);
  auto found = search(s, s.sel.focus.story, true);
  if (!found) return std::unexpected(found.error());
  auto [a, b] = s.sel.ordered();
  for (const Found& m : *found)
    if (m.start == a && m.end == b) {
      if (auto r = insert_text(s, m.replacement.value_or(""), true); !r) return std::unexpected(r.error());
      break;
    }
  (void)step(s, 1);
  auto left = search(s, s.sel.focus.story, false);
  if (!left) return std::unexpected(left.error());
  return Json{{"remaining", left->size()}};
}

CmdResult replace_all(Session& s, const Json& params) {
  read_opts(s, params);
  auto found = search(s, s.sel.focus.story, true);
  if (!found) return std::unexpected(found.error());
  std::vector<std::pair<Pos, Pos>> ranges;
  ranges.reserve(found->size());
  for (const Found& m : *found) ranges.emplace_back(m.start, m.end);
  if (auto ok = controls::check_all_deletions(s, s.sel.focus.story, ranges); !ok) return std::unexpected(ok.error());
  for (auto it = found->rbegin(); it != found->rend(); ++it) {
    const std::string with = it->replacement.value_or("");
    if (s.doc.settings.trackChanges) {
      s.sel = Selection{it->start, it->end};
      if (auto r = insert_text(s, with, true); !r) return std::unexpected(r.error());
      continue;
    }
    doc::CharProps props;
    if (const doc::Paragraph* para = s.doc.para(it->start.story, it->start.path))
      props = it->start.off >= para->text.size() ? para->mark : para->props_at(it->start.off + 1);
    // Within one paragraph and without paragraph marks the paragraph is edited
    // in place, which spares a walk of the story for every match.
    if (it->start.path == it->end.path && with.find('\r') == std::string::npos &&
        with.find("\xE2\x80\xA9") == std::string::npos) {
      auto pm = s.doc.para_mut(it->start.story, it->start.path);
      if (!pm) return std::unexpected(CmdError(pm.error()));
      if (auto r = (*pm)->delete_(it->start.off, it->end.off); !r) return std::unexpected(CmdError(r.error()));
      if (!with.empty())
        if (auto r = (*pm)->insert_text(it->start.off, with, props); !r) return std::unexpected(CmdError(r.error()));
      (*pm)->restamp();
      continue;
    }
    auto at = s.doc.delete_range(it->start, it->end);
    if (!at) return std::unexpected(CmdError(at.error()));
    Pos pos = *at;
    size_t from = 0;
    bool first = true;
    while (true) {
      size_t cr = with.find('\r', from), ps = with.find("\xE2\x80\xA9", from);
      size_t cut = std::min(cr, ps);
      std::string_view piece =
          std::string_view(with).substr(from, cut == std::string::npos ? std::string::npos : cut - from);
      if (!first) {
        auto np = s.doc.split_paragraph(pos);
        if (!np) return std::unexpected(CmdError(np.error()));
        pos = *np;
      }
      first = false;
      if (!piece.empty()) {
        auto np = s.doc.insert_text(pos, piece, props);
        if (!np) return std::unexpected(CmdError(np.error()));
        pos = *np;
      }
      if (cut == std::string::npos) break;
      from = cut + (cut == cr ? 1 : 3);
    }
  }
  s.last_error = fmt::format("All done. We made {} replacements.", found->size());
  return Json{{"replaced", found->size()}};
}

// ---- Records ----

std::vector<CommandSpec> specs() {
  const char* none = "{}";
  const char* paste_params = R"({"text"?: string, "html"?: string, "rtf"?: string})";
  const char* find_params =
      R"({"text": string, "matchCase"?: bool, "wholeWord"?: bool, "matchPrefix"?: bool, "matchSuffix"?: bool, "ignorePunct"?: bool, "ignoreSpace"?: bool, "wildcards"?: bool, "special"?: bool (^p ^t ^# … codes, default true), "regex"?: bool})";
  return {
      {"edit.undo", "Undo", "Quick Access Toolbar", "Mod+Z", none, always, undo_cmd, false},
      {"edit.undoTo", "Undo Actions", "Quick Access Toolbar", "",
       R"({"count": n (1 = the newest step, like edit.undo; n undoes the newest n steps at once; at most the undo depth)})",
       can_undo, undo_to, false},
      {"edit.undoHistory", "Undo History", "Quick Access Toolbar", "", none, always, undo_history, false},
      {"edit.redo", "Redo", "Quick Access Toolbar", "Mod+Y / Mod+Shift+Z", none, always, redo_cmd, false},
      {"edit.cut", "Cut", "Home › Clipboard", "Mod+X", none, has_sel, cut, true},
      {"edit.copy", "Copy", "Home › Clipboard", "Mod+C / Mod+Insert", none, always, copy, false},
      {"edit.paste", "Paste", "Home › Clipboard", "Mod+V / Shift+Insert", paste_params, always, paste, true},
      {"edit.pasteText", "Paste: Keep Text Only", "Home › Clipboard › Paste", "Mod+Shift+Alt+V", R"({"text"?: string})",
       always, paste_text, true},
      {"edit.pasteMerge", "Paste: Merge Formatting", "Home › Clipboard › Paste", "", paste_params, always, paste_merge,
       true},
      {"edit.clipboardPane", "Clipboard Pane", "Home › Clipboard", "", R"({"value"?: bool})", history_kept,
       clipboard_pane, false},
      {"edit.clipboardItems", "Clipboard Items", "Home › Clipboard › Clipboard Pane", "", none, history_kept,
       clipboard_items, false},
      {"edit.pasteClipboardItem", "Paste Clipboard Item", "Home › Clipboard › Clipboard Pane", "",
       R"({"index": n (0 = newest)})", has_clips, paste_clip_item, true},
      {"edit.pasteAllClipboard", "Paste All", "Home › Clipboard › Clipboard Pane", "", none, has_clips, paste_all_clips,
       true},
      {"edit.deleteClipboardItem", "Delete Clipboard Item", "Home › Clipboard › Clipboard Pane", "",
       R"({"index": n (0 = newest)})", has_clips, delete_clip, false},
      {"edit.clearClipboard", "Clear All", "Home › Clipboard › Clipboard Pane", "", none, history_kept, clear_clips,
       false},
      {"edit.find", "Find", "Home › Editing", "Mod+F", find_params, always, find, false},
      {"edit.advancedFind", "Advanced Find", "Home › Editing › Find", "",
       R"({"text"?: string, …options of edit.find, "in"?: "main|selection", "highlight"?: bool})", always,
       advanced_find, false},
      {"edit.findNext", "Find Next", "Home › Editing › Find", "Mod+G / F3 / Shift+F4 / Mod+PageDown",
       R"({"text"?: string, "matchCase"?: bool, "wholeWord"?: bool, "regex"?: bool})", always, find_next, false},
      {"edit.findPrevious", "Find Previous", "Home › Editing › Find", "Mod+Shift+G / Mod+PageUp",
       R"({"text"?: string, "matchCase"?: bool, "wholeWord"?: bool, "regex"?: bool})", always, find_previous, false},
      {"edit.replace", "Replace", "Home › Editing", "",
       R"({"text": string, "with": string, …options of edit.replaceAll})", always, replace, true},
      {"edit.findReplace", "Find and Replace", "Home › Editing", "Mod+H / Ctrl+H",
       R"({"tab"?: "find|replace|goto" (default replace)})", always, find_replace, false},
      {"edit.replaceAll", "Replace All", "Home › Editing › Replace", "",
       R"({"text": string, "with": string (^p ^t ^& ^c …; \\1 with wildcards), …options of edit.find})", always,
       replace_all, true},
      {"edit.goto", "Go To", "Home › Editing › Find", "Mod+Alt+G / F5",
       R"({"page"?: n, "pageBy"?: int (pages forward, negative back, from the caret's page), "bookmark"?: string (selects its text), "paragraph"?: n}; none opens Find and Replace on its Go To tab)",
       always, goto_, false},
      {"edit.goBack", "Go Back", "Navigation", "Shift+F5 / Mod+Alt+Z", none, always, go_back, false},
      {"edit.formatPainter", "Format Painter", "Home › Clipboard", "", R"({"sticky"?: bool})", always, painter_cmd,
       false},
      {"edit.copyFormat", "Copy Formatting", "Home › Clipboard", "Mod+Shift+C", none, always, copy_format, false},
      {"edit.pasteFormat", "Paste Formatting", "Home › Clipboard", "Mod+Shift+V", none, always, paste_format, true},
  };
}

}  // namespace folimo::engine::cmd::edit
