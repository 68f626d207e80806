#pragma once
// The finished layout of a document: its pages and the items placed on them.
// A finished DocLayout is never changed; it is shared read-only between the
// editor, the canvas, exporters and hit tests on any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/shared.h"
#include "doc/document.h"
#include "doc/effects.h"
#include "doc/freeform.h"
#include "doc/graphic.h"
#include "geom/geom.h"
#include "layout/para/records.h"

namespace folimo::layout {

// The part number under which note separators are laid out: no document part
// has it, and no click lands in it.
inline constexpr uint32_t kSeparatorPart = UINT32_MAX;

using Rect = geom::Rect;
// The rotation of a placed item: degrees in [0, 360) and mirror flags.
using Spin = geom::Spin;

struct Point {
  float x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

struct Placed;

// Lines l0 up to l1 of a laid-out paragraph; the top of line l0 is drawn at
// (x, y); `turn` is the direction the lines are turned to.
struct Lines {
  doc::StoryRef story;
  doc::Path path;
  std::shared_ptr<const para::ParaLayout> para;
  size_t l0 = 0, l1 = 0;
  float x = 0, y = 0;
  doc::TextDirection turn = doc::TextDirection::horizontal;
};

// A filled rectangle (shading).
struct Fill {
  Rect rect;
  doc::Rgb color;
};

// A straight line in a border style.
struct Rule {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  doc::Border border;
};

struct Image {
  Rect rect;
  std::string media;
  std::array<float, 4> crop{};
  doc::StoryRef story;
  doc::Path path;
  size_t off = 0;
  Spin spin;
};

struct Shape {
  Rect rect;
  doc::ShapeKind kind = doc::ShapeKind::rectangle;
  std::optional<doc::Rgb> fill;
  std::optional<doc::Rgb> stroke;
  float stroke_width = 0;
  std::optional<base::Shared<doc::Freeform>> freeform;
  doc::ShapeEffects effects;
  Spin spin;
  doc::ShapeExtra extra;
};

// A chart or diagram.
struct Graphic {
  Rect rect;
  base::Shared<doc::Graphic> graphic;
  doc::StoryRef story;
  doc::Path path;
  size_t off = 0;
  Spin spin;
};

// Items clipped to `rect` and turned by `spin`.
struct Clip {
  Rect rect;
  Spin spin;
  std::vector<Placed> items;
};

// A table cell's rectangle; its content comes as separate items.
struct Cell {
  Rect rect;
  bool covered = false;
  doc::Path table;
  size_t row = 0, cell = 0;
  doc::StoryRef story;
  bool clip = false;
};

// The frame of an inline or floating object, for hit tests and handles.
struct Object {
  Rect rect;
  Spin spin;
  doc::StoryRef story;
  doc::Path path;
  size_t off = 0;
  std::optional<uint32_t> text_box;
  doc::Wrap wrap = doc::Wrap::inline_;
  Point origin;
};

// One item of a page. Copies are deep; paragraph layouts, pictures and
// graphics are shared.
struct Placed {
  std::variant<Lines, Fill, Rule, Image, Shape, Graphic, Clip, Cell, Object> v;

  // Moves the item.
  void translate(float dx, float dy);
  // A quarter turn about an origin: horizontal only moves by the origin;
  // down maps (x, y) to (ox - y, oy + x), up to (ox + y, oy - x).
  void turn(doc::TextDirection dir, float ox, float oy);
  // The page rectangle of turned lines; none for other items.
  std::optional<Rect> turned_bounds() const;
};

// One page.
struct Page {
  // Front items (behind the text), then page-border rules, column-separator
  // rules, then the body in placing order; notes, floats and boxes too.
  std::vector<Placed> items;
  std::vector<Placed> header_items;
  std::vector<Placed> footer_items;
  std::optional<uint32_t> header;
  std::optional<uint32_t> footer;
  size_t section = 0;
  size_t front_count = 0;
  size_t border_count = 0;
  // Left margin + gutter, body top, text width, body height.
  Rect body;
  size_t first_block = 0;
  float w = 0, h = 0;
  uint32_t number = 0;
  float balloon_width = 0;
  // 0 the default header and footer, 1 the first-page ones, 2 the even ones.
  uint8_t header_kind = 0;
};

// Where the paragraphs' lines are among the pages' `items`: the (page, item)
// of every Lines item, ordered by (story, paragraph path, page, item). It
// points at the items rather than copying their paths; build it again when
// the pages change.
class LinesIndex {
 public:
  void build(const std::vector<Page>& pages);
  // The (page, item) of each Lines item of a paragraph, in page order;
  // entries the pages no longer hold are skipped.
  std::vector<std::pair<size_t, size_t>> find(const std::vector<Page>& pages, const doc::StoryRef& story,
                                              const doc::Path& path) const;
  size_t size() const { return at_.size(); }

 private:
  std::vector<std::pair<uint32_t, uint32_t>> at_;
};

struct DocLayout {
  std::vector<Page> pages;
  LinesIndex index;
  double ms = 0;

  // The (page, item) of each Lines item of a paragraph, in page order.
  std::vector<std::pair<size_t, size_t>> lines_of(const doc::StoryRef& story, const doc::Path& path) const {
    return index.find(pages, story, path);
  }
};

}  // namespace folimo::layout
