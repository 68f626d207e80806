#pragma once
// Text helpers the Markdown and LaTeX writers share.

#include <string>
#include <string_view>

namespace folimo::formats::markup {

// `s` with every occurrence of `from` (not empty) replaced by `to`.
inline std::string replace_all(std::string_view s, std::string_view from, std::string_view to) {
  std::string out;
  size_t i = 0;
  while (true) {
    size_t at = s.find(from, i);
    if (at == std::string_view::npos) break;
    out += s.substr(i, at - i);
    out += to;
    i = at + from.size();
  }
  out += s.substr(i);
  return out;
}

}  // namespace folimo::formats::markup
