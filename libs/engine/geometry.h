#pragma once
// What the caret, selection and column commands ask of the page layout.
// The session answers from its current layout; tests may give their own.

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "doc/document.h"
#include "layout/caret.h"

namespace folimo::engine {

class Geometry {
 public:
  virtual ~Geometry() = default;
  // The neighbouring caret stop on the displayed line, in screen order.
  virtual layout::hit::VisualStep visual_step(const doc::Pos& p, bool left, size_t hint) const = 0;
  // One line up (dir < 0) or down, at the goal x when given.
  virtual std::optional<layout::hit::VerticalMove> vertical(const doc::Pos& p, std::optional<float> goal, int dir,
                                                            size_t hint) const = 0;
  // (first, last caret stop) of the displayed line holding p.
  virtual std::optional<std::pair<doc::Pos, doc::Pos>> line_bounds(const doc::Pos& p, size_t hint) const = 0;
  virtual std::optional<layout::hit::LineSpan> line_span(const doc::Pos& p, size_t hint) const = 0;
  virtual std::optional<layout::hit::CaretRect> caret_on(const doc::Pos& p, size_t hint) const = 0;
  // The text of a story under a point of a page.
  virtual std::optional<doc::Pos> hit(size_t page, float x, float y, doc::StoryRef story) const = 0;
  virtual size_t page_count() const = 0;
  // Rows of a column block: per displayed line between a and b, the offsets under x0 and x1.
  virtual std::vector<std::pair<doc::Pos, doc::Pos>> column_segments(const doc::Document& d, const doc::Pos& a,
                                                                     const doc::Pos& b, size_t hint, float x0, float x1,
                                                                     size_t limit) const = 0;
};

// The answers of a finished layout.
std::unique_ptr<Geometry> layout_geometry(std::shared_ptr<const layout::DocLayout> dl);

}  // namespace folimo::engine
