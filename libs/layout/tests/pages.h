#pragma once
// Hand-built layouts for the layout queries: paragraphs laid out in the fixed
// fonts and placed as `Lines` items on pages, with the body index filled the
// way the layout pass fills it.

#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "fixture.h"
#include "layout/para/layout.h"
#include "layout/placed.h"

namespace layout_test {

using ParaRef = std::shared_ptr<const folimo::layout::para::ParaLayout>;

// A paragraph laid out at a width; right to left when `rtl`.
inline ParaRef laid(std::string_view text, float width, bool rtl = false, float size = 10) {
  auto p = para(text, size, rtl);
  if (rtl) p.props.bidi = true;
  return std::make_shared<const folimo::layout::para::ParaLayout>(folimo::layout::para::layout_para(p, env(width)));
}

// Lines l0..l1 of a paragraph at (x, y); all of them by default.
inline folimo::layout::Placed lines(const ParaRef& pl, folimo::doc::Path path, float x, float y,
                                    folimo::doc::StoryRef story = folimo::doc::StoryRef::body(), size_t l0 = 0,
                                    size_t l1 = std::numeric_limits<size_t>::max(),
                                    folimo::doc::TextDirection turn = folimo::doc::TextDirection::horizontal) {
  folimo::layout::Lines l;
  l.story = story;
  l.path = std::move(path);
  l.para = pl;
  l.l0 = l0;
  l.l1 = std::min(l1, pl->lines.size());
  l.x = x;
  l.y = y;
  l.turn = turn;
  return folimo::layout::Placed{l};
}

// An object frame.
inline folimo::layout::Placed object(folimo::layout::Rect r, folimo::doc::Path path, size_t off,
                                     std::optional<uint32_t> text_box = std::nullopt,
                                     folimo::doc::Wrap wrap = folimo::doc::Wrap::square,
                                     folimo::doc::StoryRef story = folimo::doc::StoryRef::body()) {
  folimo::layout::Object o;
  o.rect = r;
  o.story = story;
  o.path = std::move(path);
  o.off = off;
  o.text_box = text_box;
  o.wrap = wrap;
  o.origin = {r.x, r.y};
  return folimo::layout::Placed{o};
}

// A US letter page with one-inch margins.
inline folimo::layout::Page page() {
  folimo::layout::Page p;
  p.w = 612;
  p.h = 792;
  p.body = {72, 72, 468, 648};
  return p;
}

// Fills the body index from the pages' item lists.
inline void index(folimo::layout::DocLayout& dl) { dl.index.build(dl.pages); }

}  // namespace layout_test
