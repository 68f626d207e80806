#pragma once
// Engine tests: documents in the fixed fonts and a layout stand-in whose
// answers each test sets.

#include <functional>
#include <string_view>
#include <vector>

#include "engine/geometry.h"
#include "engine/session.h"

namespace engine_test {

using folimo::doc::Pos;

// One paragraph per line in DejaVu Sans / Amiri 10 pt; `rtl` makes every paragraph right to left.
folimo::doc::Document doc_of(std::string_view lines, bool rtl = false);
// Plain body text of a session.
std::string body(const folimo::engine::Session& s);

// Geometry whose answers are functions the test sets; unset ones answer nothing.
struct FakeGeometry : folimo::engine::Geometry {
  std::function<folimo::layout::hit::VisualStep(const Pos&, bool)> step;
  std::function<std::optional<folimo::layout::hit::VerticalMove>(const Pos&, std::optional<float>, int)> vert;
  std::function<std::optional<std::pair<Pos, Pos>>(const Pos&)> bounds;
  std::function<std::optional<folimo::layout::hit::LineSpan>(const Pos&)> span;
  std::function<std::optional<folimo::layout::hit::CaretRect>(const Pos&)> caret;
  std::function<std::optional<Pos>(size_t, float, float)> hit_at;
  std::function<std::vector<std::pair<Pos, Pos>>(const Pos&, const Pos&, float, float)> rows;
  size_t pages = 1;

  folimo::layout::hit::VisualStep visual_step(const Pos& p, bool left, size_t) const override {
    return step ? step(p, left) : folimo::layout::hit::VisualStep{};
  }
  std::optional<folimo::layout::hit::VerticalMove> vertical(const Pos& p, std::optional<float> goal, int dir,
                                                            size_t) const override {
    return vert ? vert(p, goal, dir) : std::nullopt;
  }
  std::optional<std::pair<Pos, Pos>> line_bounds(const Pos& p, size_t) const override {
    return bounds ? bounds(p) : std::nullopt;
  }
  std::optional<folimo::layout::hit::LineSpan> line_span(const Pos& p, size_t) const override {
    return span ? span(p) : std::nullopt;
  }
  std::optional<folimo::layout::hit::CaretRect> caret_on(const Pos& p, size_t) const override {
    return caret ? caret(p) : std::nullopt;
  }
  std::optional<Pos> hit(size_t page, float x, float y, folimo::doc::StoryRef) const override {
    return hit_at ? hit_at(page, x, y) : std::nullopt;
  }
  size_t page_count() const override { return pages; }
  std::vector<std::pair<Pos, Pos>> column_segments(const folimo::doc::Document&, const Pos& a, const Pos& b, size_t,
                                                   float x0, float x1, size_t) const override {
    return rows ? rows(a, b, x0, x1) : std::vector<std::pair<Pos, Pos>>{};
  }
};

}  // namespace engine_test
