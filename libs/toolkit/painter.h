#pragma once
// Adds shapes to one layer of a frame, clipped to a rectangle.

#include <string>

#include "toolkit/context.h"

namespace folimo::toolkit {

class Painter {
 public:
  Painter(Context& ctx, LayerId layer, Rect clip) : ctx_(&ctx), layer_(layer), clip_(clip) {}
  Context& ctx() const { return *ctx_; }
  LayerId layer() const { return layer_; }
  Rect clip_rect() const { return clip_; }
  void set_clip_rect(Rect r) { clip_ = r; }
  Painter with_clip_rect(Rect r) const {
    Painter p = *this;
    p.clip_ = clip_.intersect(r);
    return p;
  }
  Painter with_layer(LayerId l) const {
    Painter p = *this;
    p.layer_ = l;
    return p;
  }
  // Shapes of an invisible painter go nowhere (the sizing pass).
  void set_invisible() { invisible_ = true; }
  bool is_visible() const { return !invisible_; }
  // Fades everything drawn through this painter.
  void set_opacity(float o) { opacity_ = std::clamp(o, 0.0f, 1.0f); }
  float opacity() const { return opacity_; }

  void add(Shape shape) const;
  void rect_filled(Rect r, float rounding, Color32 fill) const;
  void rect_stroke(Rect r, float rounding, Stroke stroke) const;
  void rect(Rect r, float rounding, Color32 fill, Stroke stroke) const;
  void line_segment(Pos2 a, Pos2 b, Stroke stroke) const;
  void circle(Pos2 c, float radius, Color32 fill, Stroke stroke) const;
  void polygon(std::vector<Pos2> pts, Color32 fill, Stroke stroke) const;
  void image(TextureId tex, Rect r, Rect uv = {{0, 0}, {1, 1}}, Color32 tint = Color32::white()) const;
  // Lays out and draws a text anchored at `pos`; returns its rectangle.
  Rect text(Pos2 pos, Align2 anchor, const std::string& text, const FontId& font, Color32 color) const;
  void galley(Pos2 pos, const GalleyRef& galley, Color32 color) const;
  GalleyRef layout(std::string text, const FontId& font, Color32 color, float wrap_width) const;
  GalleyRef layout_no_wrap(std::string text, const FontId& font) const;

 private:
  Context* ctx_;
  LayerId layer_;
  Rect clip_;
  bool invisible_ = false;
  float opacity_ = 1;
};

}  // namespace folimo::toolkit
