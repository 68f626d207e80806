#pragma once
// Floating objects: their rectangles from the anchor settings, the wrap
// areas they register for the text flow, the items an object turns into,
// paragraph frames and floating tables as floats, and the geometry of
// placed items (moving, quarter turns, fitting into a box).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/document.h"
#include "layout/placed.h"
#include "layout/table/cell.h"

namespace folimo::layout {

struct Ctx;
struct PageBuilder;

// The area floats are positioned against.
struct FloatFrame {
  const doc::SectionProps* sect = nullptr;
  float origin_x = 0, origin_y = 0;
  // Only the parity counts: odd is a right-hand page.
  uint32_t page = 1;
  // Bit 0: mirror margins; the value kNoPage: page-relative anchors ignored.
  uint8_t mode = 2;

  static constexpr uint8_t kNoPage = 2;
  // A frame without a page.
  static FloatFrame none() { return FloatFrame{}; }
};

// The rectangle of a float of size (w, h), given the default horizontal
// frame (x0, fw) and vertical frame y0.
Rect float_rect(const FloatFrame& frame, const doc::Float& f, float x0, float fw, float y0, float w, float h);

// A paragraph's floats registered on the page and the paragraph laid out
// around the page's exclusions.
struct Anchored {
  std::unordered_map<size_t, Rect> rects;  // by object index
  std::vector<para::Exclusion> exclusions;
  std::shared_ptr<const para::ParaLayout> layout;
};
Anchored anchor_floats(Ctx& ctx, PageBuilder& b, const doc::Paragraph& p, size_t keep,
                       std::optional<std::pair<std::string, doc::Level>> label, float y, float before);

// The default frames and FloatFrame objects are placed against.
struct AnchorFrame {
  float x0 = 0, fw = 0, y0 = 0;
  FloatFrame frame;
};

// Items of a paragraph's objects: drawn behind the text, and in front of it.
struct ObjectItems {
  std::vector<Placed> behind;
  std::vector<Placed> front;
};
ObjectItems place_objects(Ctx& ctx, doc::StoryRef story, const doc::Path& path, float x, float y,
                          const doc::Paragraph& p, const para::ParaLayout& layout, size_t l0, size_t l1,
                          const AnchorFrame& anchor, const std::unordered_map<size_t, Rect>& rects, size_t depth);

// The transform of an enclosing group: its spin and centre.
struct ParentSpin {
  Spin spin;
  Point centre;
};
// The items of a drawn object in rectangle `r`.
std::vector<Placed> float_items(const doc::InlineObject& obj, Rect r, const std::optional<ParentSpin>& parent,
                                doc::StoryRef story, const doc::Path& path, size_t off);

// The x of a floating table of width `width` on the builder's page.
float float_table_x(const PageBuilder& b, const doc::TableFloat& f, bool mirror, float width, float left_offset);

// One flag per inline object: true when it is not shown.
std::vector<bool> left_out_objects(const doc::Document& doc, const doc::Paragraph& p, const table::CellText* cell,
                                   bool show_hidden, bool remove_deletions);

// The items that fit in a box of inner height `height`.
std::vector<Placed> fit_box(std::vector<Placed> items, float height);

// A framed paragraph as a float: its width from the frame or its lines, its
// height, and its placement.
float frame_width(const doc::TextFrame& frame, const para::ParaLayout& layout);
float frame_height(const doc::TextFrame& frame, const para::ParaLayout& layout);
doc::Float frame_placement(const doc::TextFrame& frame);

}  // namespace folimo::layout
