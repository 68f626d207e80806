#include "engine/nu_clean_state.h"

#include <fmt/format.h>
#include <chrono>
#include <cmath>
#include <ctime>

#include "engine/session.h"

namespace folimo::engine {

namespace nu_clean_state {

doc::Document stripped(const doc::Document& d) {
  doc::Document c = d;
  c.core.lastModifiedBy.clear();
  c.core.created.clear();
  c.core.modified.clear();
  c.core.revision = 0;
  return c;
}

bool same(const doc::Document& d, const Baseline& b) {
  // Document equality skips blocks still shared with the baseline.
  if (d.body.size() != b.doc.body.size()) return false;
  return stripped(d) == b.doc;
}

void apply_touch_rule(Session& s) {
  if (!s.baseline) return;
  if (s.changed == s.baseline_touched)
    s.baseline_touched = true;
  else
    s.baseline.reset();
}

std::string now_iso() {
  std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&t, &tm);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                     tm.tm_min, tm.tm_sec);
}

}  // namespace nu_clean_state

void Session::touch() {
  nu_clean_state::apply_touch_rule(*this);
  ++edit_count;
  changed = true;
}

void Session::take_clean_baseline() {
  baseline.emplace(nu_clean_state::stripped(doc), password);
  clean_checked_at = 0;
  baseline_touched = false;
  clean_differs = false;
}

bool Session::is_modified() {
  if (!changed) return false;
  if (!baseline || !baseline_touched) return true;
  if (baseline->password != password) return true;
  if (clean_checked_at == edit_count) return clean_differs;
  clean_differs = !nu_clean_state::same(doc, *baseline);
  clean_checked_at = edit_count;
  return clean_differs;
}

namespace {
// Zoom percents a document can store.
constexpr double kMinZoomPercent = 10, kMaxZoomPercent = 500;
constexpr uint32_t kMaxRevision = 4294967295u;
}  // namespace

uint32_t Session::stamp_save() {
  std::optional<doc::ZoomFit> kind;
  if (view.fit == "onePage") kind = doc::ZoomFit::onePage;
  if (view.fit == "pageWidth") kind = doc::ZoomFit::pageWidth;
  if (view.fit == "textWidth") kind = doc::ZoomFit::textWidth;
  uint32_t percent = 100;
  if (std::isfinite(view.zoom))
    percent = static_cast<uint32_t>(
        std::clamp(std::round(static_cast<double>(view.zoom) * 100.0), kMinZoomPercent, kMaxZoomPercent));
  if (percent == 100 && !kind)
    doc.settings.zoom.reset();
  else
    doc.settings.zoom = doc::Zoom{percent, kind};
  std::string now = nu_clean_state::now_iso();
  doc.core.modified = now;
  if (doc.core.created.empty()) doc.core.created = now;
  if (blank_author) {
    if (doc.core.creator == *blank_author) doc.core.creator = author;
    blank_author.reset();
  }
  doc.core.lastModifiedBy = author;
  if (doc.core.revision < kMaxRevision) ++doc.core.revision;
  return doc.core.revision;
}

}  // namespace folimo::engine
