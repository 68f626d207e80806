#pragma once
// The outline view: which top-level blocks are hidden under the shown level
// and collapsed headings, how a paragraph is rewritten for the view, and the
// symbols drawn beside its paragraphs.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "doc/para.h"
#include "doc/props.h"
#include "doc/styles.h"
#include "layout/placed.h"

namespace folimo::layout {

// The outline settings the layout options carry in the outline view.
struct OutlineView {
  std::set<size_t> collapsed;  // top-level blocks whose headings are collapsed
  uint8_t show_level = 0;      // 1 to 9; any other value shows every level
  bool first_line_only = false;
  bool hide_formatting = false;
  bool operator==(const OutlineView&) const = default;
};

namespace outline {

// The outline level of body text; headings are 1 to 9.
inline constexpr uint8_t kBodyLevel = 10;

// One flag per top-level block, from their outline levels: true when hidden.
std::vector<bool> hidden(const std::vector<uint8_t>& levels, const OutlineView& view);
// The paragraph as the outline view lays it out: no indents, drop cap or page
// break, aligned left; without character formatting when `hide_formatting`.
doc::Paragraph outline_para(const doc::StyleSheet& styles, const doc::Paragraph& p, bool hide_formatting);
// The character formatting kept when formatting is hidden: language,
// direction, links, hidden text, proofing and tracked changes.
doc::CharProps plain_chars(const doc::CharProps& c);
// The symbol beside a paragraph whose first line is at (x, y): a dot for body
// text, a plus or minus for a heading with or without content below, and a
// wave under a collapsed heading.
std::vector<Placed> symbol_items(const std::shared_ptr<const para::ParaLayout>& layout, uint8_t level,
                                 bool has_children, bool collapsed, float x, float y);
// The top-level body block whose outline symbol lies under a point of a page.
std::optional<size_t> outline_symbol_at(const DocLayout& dl, size_t page, float x, float y);

}  // namespace outline
}  // namespace folimo::layout
