#pragma once
// Comment balloons: a margin added at the right of every page, and each
// comment thread drawn there as a card with its authors and texts, joined by
// a connector to where the comment starts, stacked without overlapping.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "doc/document.h"
#include "layout/model.h"
#include "layout/placed.h"

namespace folimo::layout::display::balloons {

// Width the balloon margin adds to every page.
inline constexpr float kMarginWidth = 216;
// The card's width, its content's width and left inset.
inline constexpr float kCardWidth = 198;
inline constexpr float kContentWidth = 185;
inline constexpr float kContentX = 8;

// One balloon of a comment thread.
struct Card {
  std::vector<Placed> items;  // in the card's own coordinates
  size_t page = 0;            // the page the anchor lies on
  float x = 0, y = 0;         // the anchor point on the page
  float height = 0;
  doc::Rgb color;
};

// Widens every page by the balloon margin and places the cards of the
// document's comment threads there, as ordinary items of the pages.
void add(Ctx& ctx, DocLayout& layout);

// (comment id, body position of its start mark) of every thread, in document order.
std::vector<std::pair<uint32_t, doc::Pos>> anchors(const doc::Document& doc);

// The replies of each thread's first comment, ascending.
std::map<uint32_t, std::vector<uint32_t>> replies(const doc::Document& doc);

// The comment a reply chain starts from.
uint32_t thread_root(const doc::Document& doc, uint32_t id);

}  // namespace folimo::layout::display::balloons
