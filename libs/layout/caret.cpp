#include "layout/caret.h"

#include <algorithm>
#include <cmath>

namespace folimo::layout::hit {

namespace {
float fin(float v) { return std::isfinite(v) ? v : 0.0f; }
}  // namespace

// ---- Paragraph frame ----

bool forced_end(const para::Line& l) {
  return l.end == para::LineEnd::LineBreak || l.end == para::LineEnd::PageBreak || l.end == para::LineEnd::ColumnBreak;
}

std::optional<size_t> caret_line(const para::ParaLayout& pl, size_t off) {
  if (pl.lines.empty()) return std::nullopt;
  for (size_t i = 0; i + 1 < pl.lines.size(); ++i) {
    const para::Line& l = pl.lines[i];
    if (off < pl.lines[i + 1].start || (forced_end(l) && off < l.stop)) return i;
  }
  return pl.lines.size() - 1;
}

float bar_length(const para::Line& l) {
  float h = std::max(l.height, kMinCaret);
  return std::isfinite(h) ? h : 0.0f;
}

std::pair<size_t, size_t> line_text_range(const para::ParaLayout& pl, size_t line) {
  const para::Line& l = pl.lines.at(line);
  if (forced_end(l) && l.c1 > l.c0 && l.c1 - 1 < pl.clusters.size()) return {l.start, pl.clusters[l.c1 - 1].start};
  if (line + 1 == pl.lines.size()) return {l.start, l.stop};
  auto offs = pl.line_offsets(line);
  return {l.start, offs.empty() ? l.stop : *std::max_element(offs.begin(), offs.end())};
}

std::pair<size_t, size_t> line_range(const para::ParaLayout& pl, size_t line) {
  const para::Line& l = pl.lines.at(line);
  size_t end = line + 1 < pl.lines.size() ? pl.lines[line + 1].start : l.stop;
  return {l.start, std::max(l.start, end)};
}

Step step_on_line(const para::ParaLayout& pl, size_t line, size_t off, bool left) {
  auto x0 = pl.x_of(line, off);
  if (!x0) return std::monostate{};
  std::optional<size_t> best;
  float best_d = INFINITY;
  for (size_t o : pl.line_offsets(line)) {
    auto x = pl.x_of(line, o);
    if (!x) continue;
    bool beyond = left ? *x < *x0 - kStepSlack : *x > *x0 + kStepSlack;
    float d = std::fabs(*x - *x0);
    if (beyond && (!best || d < best_d)) {
      best = o;
      best_d = d;
    }
  }
  if (best) return *best;
  const para::Line& l = pl.lines[line];
  return LineEdge{l.start, l.stop, line + 1 == pl.lines.size(), l.rtl};
}

namespace {
// Where the logically last cluster of a reordered line ends on the screen.
float visual_end(const para::Line& l) {
  float hy = l.hyphen ? l.hyphen->adv : 0;
  if (!l.vis.empty()) {
    const para::VisCl& v = l.vis.back();
    return (v.level & 1) ? v.x - hy : v.x + v.w + hy;
  }
  return l.xs.empty() ? l.left : l.xs.back();
}
}  // namespace

std::vector<Box> line_selection(const para::ParaLayout& pl, size_t line, size_t lo, size_t hi, bool para_end) {
  std::vector<Box> out;
  if (line >= pl.lines.size()) return out;
  const para::Line& l = pl.lines[line];
  float h = fin(l.height);
  if (l.vis.empty()) {
    float x0 = pl.x_of(line, lo).value_or(l.left);
    float x1 = pl.x_of(line, hi).value_or(x0);
    if (para_end) x1 += kParaEndMark;
    if (x1 > x0 || para_end) out.push_back({x0, l.top, x1 - x0, h});
    return out;
  }
  for (auto [s0, s1] : pl.x_spans(line, lo, hi)) out.push_back({s0, l.top, s1 - s0, h});
  if (para_end) {
    float end = visual_end(l);
    out.push_back({l.rtl ? end - kParaEndMark : end, l.top, kParaEndMark, h});
  }
  return out;
}

// ---- Turning ----

Box place_box(doc::TextDirection turn, float px, float py, const Box& r) {
  auto [x, y, w, h] = r;
  Box b;
  switch (turn) {
    case doc::TextDirection::down:
      b = {px - y - h, py + x, h, w};
      break;
    case doc::TextDirection::up:
      b = {px + y, py - x - w, h, w};
      break;
    default:
      b = {px + x, py + y, w, h};
  }
  for (float& v : b) v = fin(v);
  b[2] = std::max(b[2], 0.0f);
  b[3] = std::max(b[3], 0.0f);
  return b;
}

}  // namespace folimo::layout::hit
