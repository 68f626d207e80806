#pragma once
// Visiting the anchored objects of a paragraph in text order, with the byte
// offset of each anchor character; an anchor beyond the object list has no
// object and is skipped.

#include <string_view>

#include "doc/para.h"

namespace folimo::doc {

// f(offset, object) for every anchor in text order.
template <class P, class F>
void each_anchor(P& p, F&& f) {
  std::string_view s(p.text);
  size_t k = 0;
  for (size_t a = s.find(kAnchor); a != std::string_view::npos && k < p.objects.size();
       a = s.find(kAnchor, a + kAnchorLen), ++k)
    f(a, p.objects[k]);
}

}  // namespace folimo::doc
