#pragma once
// The arithmetic of placing things on a page: anchor frames and positions of
// floating objects and tables, the rotation of group members, the frame of a
// text box, table rows that repeat or may break, and the search for the
// height of balanced columns.
// Pure functions of their arguments.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "doc/document.h"
#include "doc/para.h"
#include "doc/props.h"
#include "doc/section.h"

namespace folimo::layout::place {

inline constexpr float kMinFloatSize = 1;
inline constexpr float kMaxFloatSize = 4000;
inline constexpr float kMaxOffset = 31680;
inline constexpr float kMaxTextDist = 1584;
inline constexpr float kEmuPerPoint = 12700;
// Frame modes: bit 0 mirrors margins; the value 2 means there is no page.
inline constexpr uint8_t kMirrorBit = 1;
inline constexpr uint8_t kNoPage = 2;

// A finite value, else 0.
float fin(float v);
// An offset clamped to +-31680, 0 when not finite.
float clamp_offset(float v);
// A distance from text clamped to 0..1584, 0 when not finite.
float clamp_dist(float v);
// The section's text width, at least 18.
float text_width(const doc::SectionProps& s);
// Degrees reduced into [0, 360); 0 when not finite.
float norm_deg(float deg);

// A frame along one axis: its start and its extent.
struct Span {
  float start = 0;
  float extent = 0;
};

// The rectangle of a floating object: the page geometry of `s`, the origin
// of the coordinates produced, the page number (parity), the frame mode, the
// float's settings, the default frames (x0, fw) and y0, the object's size.
std::array<float, 4> float_rect(const doc::SectionProps& s, float origin_x, float origin_y, uint32_t page, uint8_t mode,
                                const doc::Float& f, float x0, float fw, float y0, float w, float h);

// The x of a floating table: the section, page number, mirror flag, the
// current column (x from the text area's left edge, width; none past the
// last column box), the table's float, its width and left-edge offset.
float table_x(const doc::SectionProps& s, uint32_t page, bool mirror, std::optional<std::pair<float, float>> column,
              const doc::TableFloat& tf, float width, float left_off);
// The y of a floating table at a cursor, given its height.
float table_y(const doc::SectionProps& s, const doc::TableFloat& tf, float cursor, float height);
// The frame's left edge that a floating table is kept clear against.
float table_frame_left(const doc::SectionProps& s, std::optional<std::pair<float, float>> column,
                       const doc::TableFloat& tf);

// A rotation with mirroring about a centre: the placing transform of a
// group's members.
struct Xform {
  float deg = 0;
  bool flip_h = false, flip_v = false;
  float cx = 0, cy = 0;
};
// The rotation and flips of an object inside a parent transform (none for a
// top-level object): (degrees, flip_h, flip_v).
std::tuple<float, bool, bool> compose_spin(const std::optional<Xform>& parent, const doc::Float& own);
// A rectangle moved so that its centre follows the parent transform.
std::array<float, 4> apply_xform(const std::optional<Xform>& parent, std::array<float, 4> r);

// Text boxes.
// Insets (left, top, right, bottom) in points.
std::array<float, 4> box_insets(const doc::TextBody& body);
// (line length, extent across the lines) of a box's inner size for its
// direction; the line length is at least 12.
inline constexpr float kMinLineLength = 12;
std::pair<float, float> box_frame(const doc::TextBody& body, float w, float h);
// How far the content moves down the lines for the box's anchoring.
float anchor_offset(doc::VAlign anchor, float across, float content);
// The turn (0 none, 1 down, 2 up) and origin of a box's content.
std::tuple<uint8_t, float, float> box_turn(const doc::TextBody& body, const std::array<float, 4>& rect, float offset);

// Tables.
// The number of leading rows that repeat as headers.
size_t header_rows(const doc::Table& t);
// Whether a row may be split across columns or pages.
bool row_may_break(const doc::RowProps& r);

// Column balancing: the smallest column height for which the content still
// fits, given the height the text takes now (`used`), the height of an empty
// column (`full`) and the number of columns. `trial` re-places the content
// at a height and answers whether it fitted; the last trial made leaves the
// final state. Returns the height of that last trial, none when no trial was
// needed.
inline constexpr size_t kMaxBalanceTries = 12;
std::optional<float> balance_search(float used, float full, size_t columns, const std::function<bool(float)>& trial);

}  // namespace folimo::layout::place
