#pragma once
// Inline objects in paragraph layout: what each anchored object contributes
// to its line, and the side lists it fills.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "doc/para.h"
#include "layout/para/builder.h"
#include "layout/para/records.h"

namespace folimo::layout::para {

inline constexpr float kMinObject = 1;
inline constexpr float kMaxObject = 4000;
inline constexpr float kMaxSeparator = 144;
inline constexpr doc::Rgb kFieldCodeShade{0xD9, 0xD9, 0xD9};

// The side lists objects fill while a paragraph is laid out.
struct ObjectLists {
  bool has_page_fields = false;
  std::vector<std::pair<size_t, uint32_t>> notes;
  std::vector<std::pair<size_t, std::shared_ptr<const math::MathLayout>>> maths;
  std::vector<std::pair<size_t, doc::math::MathJc>> displays;
  std::vector<RubyLayout> rubies;
  std::vector<std::pair<size_t, Enclosed>> enclosures;
  uint32_t equation_counter = math::kNoCounter;
};

// Lays out object k anchored at [at, at + 3) of a shown run with formatting rc.
void layout_object(Builder& b, const doc::Paragraph& p, const ParaEnv& env, const doc::ResolvedPara& rp,
                   const doc::InlineObject& obj, uint32_t k, size_t at,
                   const std::shared_ptr<const doc::ResolvedChar>& rc, ObjectLists& lists);

}  // namespace folimo::layout::para
