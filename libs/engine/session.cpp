#include "engine/session.h"

#include <fmt/format.h>
#include <algorithm>
#include <atomic>
#include <exception>

#include "engine/cmd/column.h"
#include "engine/cmd/edit_search.h"
#include "engine/cmd/mod.h"
#include "engine/nu_clean_state.h"
#include "engine/protect.h"

namespace folimo::engine {

namespace {

// Keys whose values are secrets: kept out of repeat and macro records.
bool is_secret_key(std::string_view key) {
  std::string lower(key);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return lower.find("password") != std::string::npos;
}

// A copy of the parameters without secrets at any depth.
Json strip_secrets(const Json& v) {
  if (v.is_object()) {
    Json out = Json::object();
    for (auto it = v.begin(); it != v.end(); ++it)
      if (!is_secret_key(it.key())) out[it.key()] = strip_secrets(it.value());
    return out;
  }
  if (v.is_array()) {
    Json out = Json::array();
    for (const Json& e : v) out.push_back(strip_secrets(e));
    return out;
  }
  return v;
}

bool never_recorded(std::string_view name) {
  return name == "edit.undo" || name == "edit.redo" || name == "edit.repeat" || name == "tools.macros" ||
         name == "tools.recordMacro";
}

// What a failed document-changing command puts back.
struct Rollback {
  // The document before the command: the new undo step's copy when the
  // command pushed one, else a copy of its own.
  UndoRef step;
  std::optional<doc::Document> doc;
  Selection sel;
  std::deque<UndoRef> undo, redo;
  uint64_t undo_dropped;
  bool typing_run;
  std::optional<ColumnBlock> column;
};

bool same_paragraph(const Pos& a, const Pos& b) { return a.story == b.story && a.path == b.path; }

bool same_protection(const doc::Settings& a, const doc::Settings& b) {
  return a.protection == b.protection && a.protectFormatting == b.protectFormatting && a.protectHash == b.protectHash;
}

}  // namespace

Baseline::~Baseline() {
  if (password) std::fill(password->begin(), password->end(), '\0');
}

Session::Session(doc::Document d) : doc(std::move(d)) {
  sel = Selection::caret(doc.start_of(doc::StoryRef::body()));
  baseline.emplace(nu_clean_state::stripped(doc), std::nullopt);
  registry = cmd::registry();
}

Session::~Session() {
  if (password) std::fill(password->begin(), password->end(), '\0');
}

// ---- Running commands ----

CmdResult Session::run(std::string_view name, const Json& params) {
  bool merge = std::exchange(merge_next, false);
  RegistryRef reg = registry;  // held for the whole command
  const CommandSpec* spec = reg->get(name);
  auto fail = [&](CmdError e) -> CmdResult {
    last_error = e.message();
    status_text = last_error;
    return std::unexpected(std::move(e));
  };
  if (!spec) return fail(CmdError::unknown(std::string(name)));
  if (auto reason = spec->enabled(*this)) return fail(CmdError::not_available(fmt::format("{}: {}", name, *reason)));

  bool ranges_only = false;
  if (spec->changes) {
    auto gate = protect::check_before(*this, name, params);
    if (!gate) return fail(std::move(gate.error()));
    ranges_only = *gate;
    if (doc.settings.protection == "trackedChanges" && !doc.settings.trackChanges) {
      doc.settings.trackChanges = true;
      // The switch is a change of its own: it stays even when the command
      // then fails, so the edit count and the clean state must see it.
      touch();
    }
  }

  bool recordable = spec->changes || name.starts_with("caret.") || name.starts_with("select.");
  if (recording && recordable && !never_recorded(name))
    recording->second.emplace_back(std::string(name), strip_secrets(params));
  if (spec->changes && name != "edit.repeat" && name != "edit.undo" && name != "edit.redo")
    repeat = StoredCommand{std::string(name), strip_secrets(params)};

  std::optional<Rollback> snap;
  if (spec->changes) {
    snap = Rollback{nullptr, std::nullopt, sel, undo_stack, redo_stack, undo_dropped, typing_run, column_block};
    bool typing_cmd = name == "text.insert" || name == "equation.type";
    std::string_view label = typing_cmd ? std::string_view("Typing") : spec->title;
    if (!typing_cmd) typing_run = false;
    const Undo* newest = undo_stack.empty() ? nullptr : undo_stack.back().get();
    if (!(merge && !undo_stack.empty())) checkpoint(label);
    if (!undo_stack.empty() && undo_stack.back().get() != newest)
      snap->step = undo_stack.back();
    else
      snap->doc = doc;
  } else if (name.starts_with("caret.")) {
    typing_run = false;
  }

  Selection before = sel;
  CmdResult result = [&]() -> CmdResult {
    try {
      return cmd::column::dispatch(*this, name, params, spec->changes, spec->run);
    } catch (const std::exception& e) {
      return std::unexpected(CmdError::failed(fmt::format("{} panicked: {}", name, e.what())));
    } catch (...) {
      return std::unexpected(CmdError::failed(fmt::format("{} panicked: ", name)));
    }
  }();

  if (result && ranges_only && snap &&
      !protect::outside_unchanged(snap->step ? snap->step->doc : *snap->doc, doc, author))
    result = std::unexpected(CmdError::not_available(
        fmt::format("{}: only the editable regions of this protected document can change", name)));

  auto put_back = [&] {
    if (snap->step)
      doc = snap->step->doc;
    else
      doc = std::move(*snap->doc);
    sel = snap->sel;
    undo_stack = std::move(snap->undo);
    redo_stack = std::move(snap->redo);
    undo_dropped = snap->undo_dropped;
    typing_run = snap->typing_run;
    column_block = std::move(snap->column);
  };
  if (!result) {
    if (snap) put_back();
    return fail(std::move(result.error()));
  }

  if (name == "review.tashkeelAuto" && snap && result->is_object()) {
    const Json& r = *result;
    auto flag = [&](const char* k) { return r.contains(k) && r[k].is_boolean() && r[k].get<bool>(); };
    bool none = r.contains("changed") && r["changed"].is_number() && r["changed"].get<double>() == 0;
    if (flag("pending") || flag("cancelled") || none) {
      put_back();
      return result;
    }
  }

  if (spec->changes) {
    touch();
    doc.ensure_nonempty();
    doc.prune_text_boxes();
  }
  clamp_selection();
  bool moved = sel != before;
  if (!spec->changes && moved) typing_run = false;

  if (spec->changes && name != "edit.undo" && name != "edit.redo") {
    if (!edit_positions.empty() && same_paragraph(edit_positions.back(), sel.focus)) {
      edit_positions.back() = sel.focus;
    } else {
      edit_positions.push_back(sel.focus);
      if (edit_positions.size() > 4) edit_positions.erase(edit_positions.begin());
    }
    go_back_index = 0;
  }
  if (name != "arrange.ungroup" && name != "select.addObject" && (spec->changes || moved)) object_selection.clear();
  return result;
}

void Session::push_step(UndoRef step) {
  if (undo_stack.size() >= kUndoLimit) {
    undo_stack.pop_front();
    ++undo_dropped;
  }
  undo_stack.push_back(std::move(step));
}

void Session::checkpoint(std::string_view label) {
  if (label == "Typing") {
    if (typing_run) return;
    typing_run = true;
  } else {
    typing_run = false;
  }
  push_step(std::make_shared<const Undo>(Undo{std::string(label), doc, sel, typing, column_block}));
  redo_stack.clear();
}

void Session::push_undo(std::string_view label, doc::Document d, const Selection& s) {
  push_step(std::make_shared<const Undo>(Undo{std::string(label), std::move(d), s, typing, std::nullopt}));
  typing_run = false;
}

namespace {
// Swaps the session's state with a step's; the step then holds the state left.
UndoRef swap_state(Session& s, const UndoRef& step) {
  Undo left{step->label, std::move(s.doc), s.sel, std::move(s.typing), std::move(s.column_block)};
  s.doc = step->doc;
  s.sel = step->sel;
  s.typing = step->typing;
  s.column_block = step->column;
  return std::make_shared<const Undo>(std::move(left));
}
}  // namespace

bool Session::undo() {
  typing_run = false;
  if (undo_stack.empty()) return false;
  UndoRef step = std::move(undo_stack.back());
  undo_stack.pop_back();
  redo_stack.push_back(swap_state(*this, step));
  touch();
  return true;
}

bool Session::redo() {
  typing_run = false;
  if (redo_stack.empty()) return false;
  UndoRef step = std::move(redo_stack.back());
  redo_stack.pop_back();
  undo_stack.push_back(swap_state(*this, step));
  touch();
  return true;
}

size_t Session::undo_steps(size_t n) {
  size_t done = 0;
  while (done < n) {
    if (!undo_stack.empty() && doc.settings.protection &&
        !same_protection(undo_stack.back()->doc.settings, doc.settings))
      break;
    if (!undo()) break;
    ++done;
  }
  return done;
}

void Session::reset_history() {
  undo_stack.clear();
  redo_stack.clear();
  typing_run = false;
}

EditSnapshot Session::edit_snapshot() const {
  EditSnapshot s{doc,          sel,        {},         redo_stack, undo_stack.size(),
                 undo_dropped, typing_run, merge_next, changed,    direction_chosen};
  if (undo_stack.size() >= kUndoLimit - 3)
    s.head.assign(undo_stack.begin(), undo_stack.begin() + std::min<size_t>(4, undo_stack.size()));
  return s;
}

void Session::restore(const EditSnapshot& snap) {
  if (snap.undo_dropped < undo_dropped) {
    size_t k = std::min<size_t>(snap.head.size(), undo_dropped - snap.undo_dropped);
    undo_stack.insert(undo_stack.begin(), snap.head.begin(), snap.head.begin() + k);
  }
  undo_dropped = snap.undo_dropped;
  doc = snap.doc;
  sel = snap.sel;
  object_selection.clear();
  if (undo_stack.size() > snap.undo_len) undo_stack.resize(snap.undo_len);
  redo_stack = snap.redo;
  typing_run = snap.typing_run;
  merge_next = snap.merge_next;
  direction_chosen = snap.direction_chosen;
  nu_clean_state::apply_touch_rule(*this);
  ++edit_count;
  changed = snap.changed;
  if (!changed) take_clean_baseline();
}

std::optional<Pos> Session::go_back() {
  size_t n = edit_positions.size();
  if (n == 0) return std::nullopt;
  if (n == 1) {
    ++go_back_index;
    return doc.clamp(edit_positions[0]);
  }
  for (size_t k = 0; k < n; ++k) {
    size_t i = n - 1 - (go_back_index % n);
    ++go_back_index;
    Pos p = doc.clamp(edit_positions[i]);
    if (p != sel.focus) return p;
  }
  return doc.clamp(edit_positions[n - 1]);
}

// ---- Replacing the document ----

void Session::set_document(doc::Document d) {
  ++doc_generation;
  direction_chosen = false;
  doc = std::move(d);
  doc.ensure_nonempty();
  if (password) std::fill(password->begin(), password->end(), '\0');
  password.reset();
  display_name.reset();
  sel = Selection::caret(doc.start_of(doc::StoryRef::body()));
  typing.reset();
  object_selection.clear();
  column_block.reset();
  column_mode = false;
  widened.reset();
  edit_positions.clear();
  go_back_index = 0;
  reset_history();
  nu_clean_state::apply_touch_rule(*this);
  ++edit_count;
  changed = false;
  take_clean_baseline();
  relayout();
}

// ---- Selection ----

void Session::clamp_selection() {
  sel.anchor = doc.clamp(sel.anchor);
  sel.focus = doc.clamp(sel.focus);
}

std::pair<Pos, Pos> Session::sel_ends() const {
  if (widened && widened->sel == sel) return widened->ends;
  return {sel.anchor, sel.focus};
}

bool Session::selects_whole_story() const {
  auto [a, b] = sel.ordered();
  return a == doc.start_of(sel.focus.story) && b == doc.end_of(sel.focus.story);
}

namespace {
std::string range_text(const doc::Document& d, const Pos& a, const Pos& b) {
  return d.copy_range(a, b).to_document().story_text(doc::StoryRef::body(), doc::TextView::Plain);
}
bool block_active(const std::optional<ColumnBlock>& b, const Selection& sel) {
  return b && b->anchor == sel.anchor && b->focus == sel.focus;
}
}  // namespace

std::string Session::selected_text() const {
  const auto* rows = column_segments();
  if (rows && !rows->empty()) {
    std::string out;
    for (size_t i = 0; i < rows->size(); ++i) {
      if (i) out += '\n';
      out += range_text(doc, (*rows)[i].first, (*rows)[i].second);
    }
    return out;
  }
  auto [a, b] = sel.ordered();
  return range_text(doc, a, b);
}

std::vector<std::pair<Pos, Pos>> Session::find_highlights() {
  if (!find.highlight) return {};
  if (find.highlights && find.highlights->first == edit_count) return find.highlights->second;
  std::vector<std::pair<Pos, Pos>> ranges;
  if (auto r = cmd::edit::search_full(*this, doc::StoryRef::body(), false))
    for (const auto& f : r->found) ranges.emplace_back(f.start, f.end);
  find.highlights.emplace(edit_count, ranges);
  return ranges;
}

const CellRange* Session::cell_range() const {
  if (!block_active(column_block, sel) || !column_block->cells) return nullptr;
  return &*column_block->cells;
}

const std::vector<std::pair<Pos, Pos>>* Session::column_segments() const {
  if (!block_active(column_block, sel)) return nullptr;
  if (column_block->cells && column_block->cells->continuous) return nullptr;
  return &column_block->segments;
}

// ---- Small services ----

namespace session {
namespace {
// Set once, never freed: the first tag wins.
std::atomic<const std::string*> g_locale{nullptr};
}  // namespace
void set_system_locale(std::string_view tag) {
  const std::string* none = nullptr;
  auto* mine = new std::string(tag);
  if (!g_locale.compare_exchange_strong(none, mine)) delete mine;
}
std::optional<std::string_view> system_locale() {
  const std::string* p = g_locale.load();
  if (!p) return std::nullopt;
  return *p;
}
}  // namespace session

geom::Region Session::region_in_force() const {
  if (prefs.region) return geom::Region::from_tag(*prefs.region);
  return region;
}

geom::Unit Session::units() const {
  if (prefs.measurementUnits) return *prefs.measurementUnits;
  geom::Region r = region_in_force();
  if (r.imperial) return *r.imperial ? geom::Unit::inches : geom::Unit::centimeters;
  if (r.country == "US" || r.country == "LR" || r.country == "MM") return geom::Unit::inches;
  return geom::Unit::centimeters;
}

std::string Session::user_initials() const {
  auto trim = [](std::string_view s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string_view::npos) return std::string_view();
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
  };
  std::string_view own = trim(initials);
  if (!own.empty()) return std::string(own);
  std::string out;
  bool at_word = true;
  for (size_t i = 0; i < author.size();) {
    unsigned char c = static_cast<unsigned char>(author[i]);
    size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    len = std::min(len, author.size() - i);
    bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    if (!space && at_word) out.append(author, i, len);
    at_word = space;
    i += len;
  }
  return out;
}

}  // namespace folimo::engine

namespace folimo::engine {

doc::CharProps Session::typing_props() const {
  if (typing) return *typing;
  const doc::Paragraph* para = doc.para(sel.focus.story, sel.focus.path);
  if (!para) return {};
  auto ranges = para->run_ranges();
  uint64_t off = sel.focus.off;
  const doc::CharProps* props = nullptr;
  bool direct = false;
  if (off > 0) {
    for (const auto& r : ranges)
      if (r.end >= off && r.start < off) {
        props = r.props;
        break;
      }
    if (!props) props = &para->mark;
    if (!props->link) {
      direct = true;
    } else if (off < para->text.size()) {
      // Typing inside a link continues the link.
      for (const auto& r : ranges)
        if (r.start <= off && off < r.end) {
          direct = r.props->link == props->link;
          break;
        }
    }
  } else {
    props = ranges.empty() ? &para->mark : ranges.front().props;
    direct = !props->link;
  }
  doc::CharProps out = *props;
  if (!direct) {
    out.link.reset();
    if (out.style == "Hyperlink") out.style.reset();
  }
  // Text typed after a note reference is plain text.
  if (out.style == "FootnoteReference" || out.style == "EndnoteReference") out.style.reset();
  return out;
}

}  // namespace folimo::engine
