#pragma once
// Fixtures built in code for the format tests.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/model/flow.h"
#include "image/encode.h"

namespace folimo::formats::testing {

inline model::Para text_para(std::string_view t) {
  model::Para p;
  p.push_text(t, model::Fmt{});
  return p;
}

inline std::vector<uint8_t> png(uint32_t w, uint32_t h) {
  std::vector<uint8_t> rgba(size_t{w} * h * 4, 0x80);
  return *image::encode_png(w, h, rgba);
}

inline std::string str(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

}  // namespace folimo::formats::testing
