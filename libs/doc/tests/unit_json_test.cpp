#include <gtest/gtest.h>

#include "doc/json/unit_json.h"
#include "json/value.h"

namespace folimo::geom {
namespace {

TEST(UnitJsonTest, NamesAreExact) {
  for (Unit u : kUnits) EXPECT_EQ(json::from_text<Unit>(json::to_text(u)).value(), u);
  EXPECT_EQ(json::to_text(Unit::centimeters), "\"centimeters\"");
  EXPECT_EQ(json::to_value(Unit::picas), "picas");
  EXPECT_EQ(json::from_text<Unit>("\"points\"").value(), Unit::points);
  EXPECT_EQ(json::from_text<Unit>(R"({"inches": null})").value(), Unit::inches);
  auto bad = json::from_text<Unit>("\"Points\"");
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().message(),
            "unknown variant `Points`, expected one of `inches`, `centimeters`, `millimeters`, `points`, `picas` at "
            "line 1 column 1");
  EXPECT_FALSE(json::from_text<Unit>("\" points\"").has_value());
  EXPECT_FALSE(json::from_text<Unit>("3").has_value());
}

}  // namespace
}  // namespace folimo::geom
