#pragma once
// JSON form of the measurement unit: its name, compared exactly.

#include <array>

#include "geom/geom.h"
#include "json/codec.h"

namespace folimo::geom {

inline const auto& json_enum(Unit) {
  static const auto table = [] {
    std::array<json::EnumName<Unit>, kUnits.size()> t{};
    for (size_t i = 0; i < t.size(); ++i) t[i] = {kUnits[i], name(kUnits[i])};
    return t;
  }();
  return table;
}

}  // namespace folimo::geom
