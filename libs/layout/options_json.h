#pragma once
// JSON form of the view and digit-shape modes: their names. A view mode is
// only ever written; a digit-shape mode is read by its exact name (unlike
// numeral_mode::parse, which ignores case).

#include "doc/json/common.h"
#include "json/codec.h"
#include "layout/options.h"

namespace folimo::layout {
using doc::json_enum;
}  // namespace folimo::layout

namespace folimo::json {
template <>
struct Codec<layout::ViewMode> : WriteOnlyEnumCodec<layout::ViewMode> {};
}  // namespace folimo::json
