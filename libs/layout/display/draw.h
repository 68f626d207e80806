#pragma once
// The display list of a page: a flat, ordered list of drawing items in page
// points (origin top left, y down) that the rasteriser and the PDF writer
// paint front to back, the options that steer what a page's list shows, and
// the link of a glyph run back to the paragraph it was shaped from.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/box.h"
#include "doc/document.h"
#include "doc/effects.h"
#include "doc/graphic.h"
#include "doc/props_color.h"
#include "doc/story.h"
#include "doc/wordart.h"
#include "fonts/fontdb.h"
#include "fonts/outline.h"
#include "geom/geom.h"
#include "layout/display/markup.h"

namespace folimo::layout::display {

using Rgb = doc::Rgb;
using Rect = geom::Rect;
using Spin = geom::Spin;
// A byte range [first, second) of a text.
using ByteRange = std::pair<size_t, size_t>;
// A curve path in f64 page coordinates (move, line, quadratic, cubic, close).
using CurvePath = fonts::OutlinePath;

// Per-glyph link of a glyph run to its paragraph; every per-glyph list has one
// entry per glyph of the run.
struct GlyphSource {
  doc::Path path{};
  std::vector<ByteRange> ranges{};                 // paragraph bytes each glyph was shaped from
  std::vector<uint8_t> marks{};                    // 1 when the glyph draws a diacritic
  std::vector<std::pair<float, float>> extents{};  // left and right x of each glyph, page points
  doc::StoryRef story{};
  float base_y = 0;  // the line's reference below which role underlines go

  // The source of the glyphs at `indices`, in that order; an index past a
  // list gives an empty range, a 0 mark or a (0, 0) extent.
  GlyphSource subset(const std::vector<size_t>& indices) const;
  // The source of glyphs [a, b), b cut at the number of ranges.
  GlyphSource slice(size_t a, size_t b) const;

  bool operator==(const GlyphSource&) const = default;
};

// Line styles of Draw::Line; any other value paints solid.
namespace line_style {
inline constexpr uint8_t solid = 0;
inline constexpr uint8_t dotted = 1;
inline constexpr uint8_t dashed = 2;
inline constexpr uint8_t double_ = 3;
inline constexpr uint8_t wavy = 4;
}  // namespace line_style

// Turns of Draw::Turned (the content's text direction).
namespace turn {
inline constexpr uint8_t horizontal = 0;
inline constexpr uint8_t down = 1;
inline constexpr uint8_t up = 2;
}  // namespace turn

// One display item. The variant's index is the item kind the painters match
// on; the order of the alternatives is fixed.
struct Draw {
  // A glyph and its origin on the baseline.
  struct Glyph {
    uint32_t gid = 0;
    float x = 0;
    float y = 0;
    bool operator==(const Glyph&) const = default;
  };
  // 0: a run of glyphs of one face, size and colour. `text`, `glyph_text`,
  // `link` and `source` serve text extraction, links and colouring; `link` is
  // data only, never opened here. A run with alpha <= 0 is kept but unpainted.
  struct Glyphs {
    std::vector<Glyph> glyphs{};
    std::string text{};
    std::vector<ByteRange> glyph_text{};  // per glyph, bytes of `text`; may be empty
    std::optional<std::string> link{};
    std::optional<GlyphSource> source{};
    fonts::FaceRef face;
    std::optional<Rgb> backdrop{};  // the colour the run stands on
    float size = 0;
    float alpha = 1;
    uint8_t synth_bold = 0;    // 1: embolden by stroking 3% of the em
    uint8_t synth_italic = 0;  // non-zero: slant by -0.21
    Rgb color{};
    bool operator==(const Glyphs&) const = default;
  };
  // 1: a filled rectangle; `backdrop` marks a paper-like background colour.
  struct Fill {
    Rect rect{};
    float alpha = 1;
    Rgb color{};
    bool backdrop = false;
    bool operator==(const Fill&) const = default;
  };
  // 2: a straight stroke. Style: 0 solid, 1 dotted, 2 dashed, 3 double, 4 wavy.
  struct Line {
    std::optional<Rgb> backdrop{};
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float width = 0;
    float alpha = 1;
    uint8_t style = 0;
    Rgb color{};
    bool operator==(const Line&) const = default;
  };
  // 3: a picture of the document's media store.
  struct Image {
    std::string media{};
    std::string alt{};  // not read by the painters
    Rect rect{};
    std::array<float, 4> crop{};  // left, top, right, bottom fractions
    float alpha = 1;
    bool operator==(const Image&) const = default;
  };
  // 4: a preset shape fitted to `rect`.
  struct Shape {
    doc::ShapeEffects effects{};
    std::optional<uint32_t> corner{};  // rounding in 1/100000 of the shorter side
    std::optional<Rgb> fill{};
    std::optional<Rgb> stroke{};
    Rect rect{};
    float stroke_width = 0;
    doc::ShapeKind kind = doc::ShapeKind::rectangle;
    bool operator==(const Shape&) const = default;
  };
  // 5: points joined by round strokes (freehand ink).
  struct Polyline {
    std::vector<std::pair<float, float>> points{};
    float width = 0.25f;
    float alpha = 1;
    Rgb color{};
    bool operator==(const Polyline&) const = default;
  };
  // 6: a vector path in page points.
  struct Path {
    std::vector<doc::PathSeg> segs{};
    std::optional<Rgb> fill{};
    std::optional<Rgb> stroke{};
    float width = 0;
    bool operator==(const Path&) const = default;
  };
  // 7: children drawn in order with nothing added.
  struct Group {
    std::string alt{};  // not read by the painters
    std::vector<Draw> draws{};
    uint8_t flag = 0;  // the graphic kind that produced the group
    bool operator==(const Group&) const;
  };
  // 8: a formatting mark (screen only); no colour = the viewer's mark colour.
  struct Mark {
    char32_t ch = 0;
    std::optional<Rgb> color{};
    float x = 0, y = 0;
    float size = 0;
    bool operator==(const Mark&) const = default;
  };
  // 9: children under a quarter turn about `origin`: turn 0 horizontal
  // (x, y) -> (ox + x, oy + y); 1 down -> (ox - y, oy + x); 2 up -> (ox + y, oy - x).
  struct Turned {
    std::vector<Draw> draws{};
    std::pair<float, float> origin{};
    uint8_t turn = 0;
    bool operator==(const Turned&) const;
  };
  // 10: children mirrored, then turned clockwise by the spin about `centre`.
  struct Spun {
    std::vector<Draw> draws{};
    Spin spin{};
    std::pair<float, float> centre{};
    bool operator==(const Spun&) const;
  };
  // 11: children clipped to `rect`.
  struct Clip {
    std::vector<Draw> draws{};
    Rect rect{};
    bool operator==(const Clip&) const;
  };
  // 12: text art: glyph outlines painted in the layers `art_layers` builds.
  struct ArtText {
    CurvePath outline{};
    base::Box<doc::TextEffects> effects{};
    float alpha = 1;
    Rgb color{};
    bool operator==(const ArtText&) const = default;
  };
  // 13: a screen-only label in the interface font ("Section Break (Next Page)").
  struct Label {
    std::string text{};
    float x = 0, y = 0;
    float size = 0;
    bool operator==(const Label&) const = default;
  };

  using Kind =
      std::variant<Glyphs, Fill, Line, Image, Shape, Polyline, Path, Group, Mark, Turned, Spun, Clip, ArtText, Label>;
  Kind v;

  Draw() : v(Fill{}) {}
  template <class T>
  requires(!std::is_same_v<std::decay_t<T>, Draw>) Draw(T&& item) : v(std::forward<T>(item)) {}

  // The kind index, 0 (Glyphs) to 13 (Label).
  size_t kind() const { return v.index(); }
  template <class T>
  bool is() const {
    return std::holds_alternative<T>(v);
  }
  template <class T>
  const T* as() const {
    return std::get_if<T>(&v);
  }
  template <class T>
  T* as() {
    return std::get_if<T>(&v);
  }
  // The children of a Group, Turned, Spun or Clip; none for the other kinds.
  const std::vector<Draw>* children() const;
  std::vector<Draw>* children();

  bool operator==(const Draw&) const = default;
};

using DrawList = std::vector<Draw>;

// The glyphs `indices` of a run as a run of their own in `color`, keeping the
// run's other settings, with its source narrowed to them.
Draw::Glyphs glyph_subset(const Draw::Glyphs& g, const std::vector<size_t>& indices, Rgb color);

// Rebuilds a list with every glyph run, at any depth, handed to
// `paint(run, out)`, which appends whatever replaces it; other items stay.
template <class Paint>
DrawList map_glyph_runs(DrawList list, const Paint& paint) {
  DrawList out;
  out.reserve(list.size());
  for (Draw& d : list) {
    if (d.is<Draw::Glyphs>()) {
      paint(std::move(d), out);
    } else {
      if (auto* kids = d.children()) *kids = map_glyph_runs(std::move(*kids), paint);
      out.push_back(std::move(d));
    }
  }
  return out;
}

namespace nu_irab {

using display::GlyphSource;

// One part of one analysed word.
struct PaintPiece {
  size_t start = 0, end = 0;  // bytes of the paragraph text
  Rgb part_colour{};
  std::optional<Rgb> role_colour{};
  bool uncertain = false;
  bool operator==(const PaintPiece&) const = default;
};

// What to paint in one paragraph.
struct ParagraphPaint {
  doc::Path path{};
  std::vector<PaintPiece> pieces{};
  doc::StoryRef story{};
  bool operator==(const ParagraphPaint&) const = default;
};

// Which colours and underlines the role paint shows.
enum class Layer : uint8_t { parts = 0, roles = 1, both = 2 };

// The role colouring of a page: the analysed paragraphs and the layer.
struct RolePaint {
  std::vector<ParagraphPaint> paras{};
  Layer layer = Layer::parts;
  bool operator==(const RolePaint&) const = default;
};

}  // namespace nu_irab

namespace nu_reading_colours {

// The reading-colour choice of a document.
struct Request {
  uint8_t diacritic_choice = 2;  // 0 own colour, 1 follow the text, 2 automatic
  Rgb diacritic_colour{};
  uint8_t symbol_choice = 1;  // 0 own colour, 1 follow the text
  Rgb symbol_colour{};
  bool operator==(const Request&) const = default;
};

}  // namespace nu_reading_colours

// The paragraph whose proofing marks over a byte range are not drawn (the
// word being typed).
struct ProofQuiet {
  doc::StoryRef story{};
  doc::Path path{};
  ByteRange range{};
  bool operator==(const ProofQuiet&) const = default;
};

// What a page's display list shows. Viewers and exporters embed it in their
// own render options.
struct DisplayOptions {
  std::optional<ProofQuiet> proof_quiet{};
  std::optional<nu_irab::RolePaint> irab{};
  FormattingMarks marks{};
  MarkupOptions markup{};
  std::optional<nu_reading_colours::Request> reading{};
  bool all_marks = false;
  bool dim_header_footer = false;
  bool dim_body = false;
  bool show_markup = true;
  bool math_placeholders = false;
  bool skip_ink = false;
  bool operator==(const DisplayOptions&) const = default;
};

// Opacity of dimmed header, footer or body items.
inline constexpr float kDimAlpha = 0.45f;

}  // namespace folimo::layout::display
