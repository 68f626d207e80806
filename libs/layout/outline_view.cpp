#include "layout/outline_view.h"

namespace folimo::layout::outline {

// The outline's collapsing and levels are not applied yet: every block shows.
std::vector<bool> hidden(const std::vector<uint8_t>& levels, const OutlineView&) {
  return std::vector<bool>(levels.size(), false);
}

doc::Paragraph outline_para(const doc::StyleSheet&, const doc::Paragraph& p, bool) { return p; }

doc::CharProps plain_chars(const doc::CharProps& c) { return c; }

// Outline symbols are not drawn yet.
std::vector<Placed> symbol_items(const std::shared_ptr<const para::ParaLayout>&, uint8_t, bool, bool, float, float) {
  return {};
}

}  // namespace folimo::layout::outline
