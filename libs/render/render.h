#pragma once
// Pages, regions of pages and loose display items rasterised into images.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "doc/document.h"
#include "layout/display/draw.h"
#include "layout/placed.h"
#include "render/options.h"
#include "render/raster.h"
#include "render/rendered.h"

namespace folimo::render {

// What the renderer reads of a laid-out page besides its display list.
struct PageGeometry {
  float width = 0, height = 0;  // points
  float markup_pane = 0;        // the width comment balloons add at the right
};

// The geometry of a laid-out page.
PageGeometry page_geometry(const layout::Page& page);

// Largest side of a rendered image, in pixels.
inline constexpr uint32_t kMaxImageSide = 16000;
// Page heights beyond this are not sized.
inline constexpr float kMaxPageHeight = 1000000;
// Page pictures with more pixels are not painted.
inline constexpr uint64_t kMaxPagePicturePixels = 67108864;

// The scale used for a requested one: 1 unless positive and finite.
float usable_scale(float scale);
// ceil(v * scale) as a saturated pixel count.
uint32_t pixel_count(float v, float scale);

// A page's display list painted into width x height pixels (each clamped to
// 1..16,000) through `t`, over the page colour, page picture and watermark;
// `workers` overrides the worker count of the rasteriser.
Rendered render_list(const doc::Document& doc, const PageGeometry& page, const layout::display::DrawList& list,
                     uint32_t width, uint32_t height, const Transform& t, const RenderOptions& options,
                     std::optional<unsigned> workers = std::nullopt);

// A whole page at `scale` pixels per point.
Rendered render_list_page(const doc::Document& doc, const PageGeometry& page, const layout::display::DrawList& list,
                          const RenderOptions& options, float scale, std::optional<unsigned> workers = std::nullopt);

// A page or a tile of a page: its display list painted into width x height
// pixels (each clamped to 1..16,000) through the page transform `t`.
Rendered render_region(const doc::Document& doc, const layout::Page& page, uint32_t width, uint32_t height,
                       const Transform& t, const RenderOptions& options);
// A whole page at `scale` pixels per point.
Rendered render_page(const doc::Document& doc, const layout::Page& page, const RenderOptions& options, float scale);

// Display items cut out of the page rectangle (x, y, width, height) at
// `scale` pixels per point, on a transparent image, without workers.
Rendered render_items(const doc::Document& doc, std::span<const layout::display::Draw> items,
                      const RenderOptions& options, float x, float y, float width, float height, float scale);

// The area of the page worth painting for an image of width x height
// pixels under `t`, grown by 40 on every side.
Box visible_rect(const Transform& t, uint32_t width, uint32_t height);

// The watermark of the document under `t`.
void draw_watermark(Canvas& canvas, const doc::Document& doc, const PageGeometry& page, const Transform& t,
                    const RenderOptions& options);

}  // namespace folimo::render
