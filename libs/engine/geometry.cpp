#include "engine/geometry.h"

#include "layout/display/hit.h"

namespace folimo::engine {

namespace {

class LayoutGeometry final : public Geometry {
 public:
  explicit LayoutGeometry(std::shared_ptr<const layout::DocLayout> dl) : dl_(std::move(dl)) {}
  layout::hit::VisualStep visual_step(const doc::Pos& p, bool left, size_t hint) const override {
    return layout::hit::visual_step(*dl_, p, left, hint);
  }
  std::optional<layout::hit::VerticalMove> vertical(const doc::Pos& p, std::optional<float> goal, int dir,
                                                    size_t hint) const override {
    return layout::hit::vertical(*dl_, p, goal.has_value(), dir, hint, goal.value_or(0));
  }
  std::optional<std::pair<doc::Pos, doc::Pos>> line_bounds(const doc::Pos& p, size_t hint) const override {
    return layout::hit::line_bounds(*dl_, p, hint);
  }
  std::optional<layout::hit::LineSpan> line_span(const doc::Pos& p, size_t hint) const override {
    return layout::hit::line_span(*dl_, p, hint);
  }
  std::optional<layout::hit::CaretRect> caret_on(const doc::Pos& p, size_t hint) const override {
    return layout::hit::caret_on(*dl_, p, hint);
  }
  std::optional<doc::Pos> hit(size_t page, float x, float y, doc::StoryRef story) const override {
    return layout::hit::hit(*dl_, page, x, y, story);
  }
  size_t page_count() const override { return dl_->pages.size(); }
  std::vector<std::pair<doc::Pos, doc::Pos>> column_segments(const doc::Document& d, const doc::Pos& a,
                                                             const doc::Pos& b, size_t hint, float x0, float x1,
                                                             size_t limit) const override {
    return layout::hit::column_segments(*dl_, d, a, b, hint, x0, x1, limit);
  }

 private:
  std::shared_ptr<const layout::DocLayout> dl_;
};

}  // namespace

std::unique_ptr<Geometry> layout_geometry(std::shared_ptr<const layout::DocLayout> dl) {
  return std::make_unique<LayoutGeometry>(std::move(dl));
}

}  // namespace folimo::engine
