#pragma once
// Object and story lookup on a finished layout: the object the pointer
// grabs, where an object or text box was placed, the story whose text takes
// a click, the header and footer zones, and the equation under a point.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "doc/document.h"
#include "layout/display/hit.h"
#include "layout/math/math.h"
#include "layout/placed.h"

namespace folimo::layout::hit {

using ObjectPred = std::function<bool(const ObjectHit&)>;

// The first object for which a predicate holds: on each page body, header
// and footer objects, topmost first; the hinted page first.
std::optional<ObjectHit> find_object(const DocLayout& dl, const ObjectPred& pred, size_t hint);
// Where the object anchored at (story, path, off) was placed.
std::optional<ObjectHit> object(const DocLayout& dl, doc::StoryRef story, const doc::Path& path, size_t off,
                                size_t hint);
// The object that shows a text-box part.
std::optional<ObjectHit> text_box(const DocLayout& dl, uint32_t part, size_t hint);
// Whether an object shows a text box whose unrotated rectangle holds a point.
bool box_at(const ObjectHit& o, float x, float y);
// Whether a point, taken into the object's frame, lies in its rectangle
// grown by `margin` on every side.
bool frame_holds(const ObjectHit& o, float x, float y, float margin);
// The object the pointer grabs with a grab margin; `editing` is the header or
// footer part being edited, if any. A text box is grabbed on its border band
// only, and objects behind text only where no text is under the point.
std::optional<ObjectHit> object_at_in(const DocLayout& dl, size_t page, std::optional<uint32_t> editing, float x,
                                      float y, float margin);
// The story whose text should take a click at a point.
std::optional<doc::StoryRef> story_at(const DocLayout& dl, size_t page, float x, float y);

// The header or footer zone of a page: its part, if the page shows one.
struct Zone {
  std::optional<uint32_t> part;
  bool footer = false;
  bool operator==(const Zone&) const = default;
};
// Nothing when y is within the body rectangle.
std::optional<Zone> header_footer_zone(const DocLayout& dl, size_t page, float y);
// The text-box part of a header or footer object under a point.
std::optional<uint32_t> header_footer_text_box_at(const DocLayout& dl, size_t page, float x, float y);

// An equation's anchor and the place inside it.
struct EquationHit {
  doc::Pos anchor;
  math::SlotHit place;
};
std::optional<EquationHit> equation_hit(const DocLayout& dl, size_t page, float x, float y, doc::StoryRef story);

// Where an equation was drawn: its page and the left end of its baseline.
struct EquationGeom {
  size_t page = 0;
  Point origin;
  std::shared_ptr<const math::MathLayout> math;
};
std::optional<EquationGeom> equation_geom(const DocLayout& dl, const doc::Pos& anchor, size_t hint);

}  // namespace folimo::layout::hit
