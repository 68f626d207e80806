// The session's layout: the request derived from the view state and
// preferences, the cached layout kept while its key holds, and the
// view-independent layout for printing and export.

#include "engine/session.h"
#include "layout/caret.h"
#include "layout/snapshot.h"

namespace folimo::engine {

namespace {

layout::LayoutOptions request(const Session& s) {
  using layout::ViewMode;
  layout::LayoutOptions o;
  const ViewState& v = s.view;
  const Prefs& pr = s.prefs;
  o.view = v.readMode ? ViewMode::read : v.mode;
  o.plain = o.view == ViewMode::plain;
  if (o.view == ViewMode::read) {
    o.view_width = v.read_page_width;
    o.read_height = v.read_page_height;
  } else {
    o.view_width = o.plain ? v.plain_width : v.webWidth;
  }
  o.plain_margin = o.plain ? v.plain_margin : 0;
  o.remove_deletions =
      !v.showMarkup || !pr.markup.insertionsDeletions || pr.markup.deleteMark == layout::display::DeleteMark::hidden;
  o.balloons = pr.markup.insertionsDeletions && pr.markup.balloons == layout::display::BalloonMode::revisions &&
               o.view == ViewMode::print && !v.multiPage && !v.readMode && !v.commentsPane && v.showMarkup;
  o.show_hidden = v.marks || pr.marks.hidden;
  o.spell_check = v.proofing;
  o.field_codes = v.fieldCodes;
  o.proof.enabled = pr.markGrammar;
  o.proof.ignore_uppercase = pr.ignoreUppercase;
  o.proof.ignore_numbers = pr.ignoreNumbers;
  o.proof.ignore_internet = pr.ignoreInternet;
  o.numerals = layout::numeral_mode::resolve(v.numeral, session::system_locale());
  if (o.view == ViewMode::outline) o.outline = v.outline;
  return o;
}

bool key_holds(const LayoutEntry& e, const layout::LayoutOptions& o, uint64_t edit_count) {
  const auto& k = e.options;
  if (e.edit_count != edit_count || k.view != o.view) return false;
  // Print view ignores the requested width; every other view is laid out to it.
  if (o.view != layout::ViewMode::print && k.view_width != o.view_width) return false;
  return k.read_height == o.read_height && k.read_param == o.read_param && k.plain_margin == o.plain_margin &&
         k.numerals == o.numerals && k.remove_deletions == o.remove_deletions && k.balloons == o.balloons &&
         k.outline == o.outline;
}

}  // namespace

std::shared_ptr<const layout::DocLayout> Session::layout() {
  layout::LayoutOptions o = request(*this);
  if (layout_entry && key_holds(*layout_entry, o, edit_count)) return layout_entry->layout;
  auto dl = layout::layout_snapshot(doc, layout_cache, o);
  layout_entry = LayoutEntry{dl, edit_count, o};
  return dl;
}

std::shared_ptr<const Geometry> Session::geometry() {
  if (geometry_override) return geometry_override;
  return layout_geometry(layout());
}

void Session::relayout() {
  layout_entry.reset();
  layout_cache = layout::LayoutCache{};
}

std::shared_ptr<const layout::DocLayout> Session::export_layout_with(bool) const {
  layout::LayoutCache cache;
  layout::LayoutOptions o;
  o.view = layout::ViewMode::print;
  o.spell_check = false;
  return layout::layout_snapshot(doc, cache, o);
}

std::pair<size_t, size_t> Session::current_pages(const layout::DocLayout& dl) const {
  auto [a, b] = sel.ordered();
  auto ca = layout::hit::caret_on(dl, a, page_hint);
  size_t first = ca ? ca->page : 0;
  auto cb = layout::hit::caret_on(dl, b, page_hint);
  size_t last = cb && cb->page >= first ? cb->page : first;
  return {first, last};
}

}  // namespace folimo::engine
