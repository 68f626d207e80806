#pragma once
// Outline view: which body blocks are hidden, a paragraph as the outline
// shows it, and the symbol drawn beside each paragraph.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "doc/para.h"
#include "doc/styles.h"
#include "layout/placed.h"

namespace folimo::layout {

// The outline view's settings.
struct OutlineView {
  std::set<size_t> collapsed;
  uint8_t show_level = 0;
  bool first_line_only = false;
  bool hide_formatting = false;
  bool operator==(const OutlineView&) const = default;
};

namespace outline {
// One flag per top-level block (levels 1-9 headings, 10 body text): hidden.
std::vector<bool> hidden(const std::vector<uint8_t>& levels, const OutlineView& view);
// The paragraph as the outline view lays it out.
doc::Paragraph outline_para(const doc::StyleSheet& styles, const doc::Paragraph& p, bool hide_formatting);
// The character formatting kept when formatting is hidden.
doc::CharProps plain_chars(const doc::CharProps& c);
// The symbol beside a paragraph whose first line is at (x, y).
std::vector<Placed> symbol_items(const std::shared_ptr<const para::ParaLayout>& layout, uint8_t level,
                                 bool has_children, bool collapsed, float x, float y);
}  // namespace outline

}  // namespace folimo::layout
