#include <gtest/gtest.h>

#include <set>

#include "golden.h"
#include "render/icon_lib.h"

using namespace folimo::render;
using namespace folimo::render::icon_lib;

namespace {
std::string error_of(std::string_view src) {
  auto r = parse_source(src);
  return r ? std::string("ok") : r.error();
}
std::vector<std::string_view> names(const std::vector<const Icon*>& icons) {
  std::vector<std::string_view> out;
  for (const auto* i : icons) out.push_back(i->name);
  return out;
}
}  // namespace

TEST(IconLanguage, Errors) {
  struct Case {
    std::string_view src, error;
  };
  for (const auto& c : std::initializer_list<Case>{
           {"L1 2", "L without a current point"},
           {"M1 1 L2 2 Z L3 3", "L without a current point"},
           {"M1 1 Z Q1 1 2 2", "Q without a current point"},
           {"C1 1 2 2 3 3", "C without a current point"},
           {"M1 1 l2 2", "unknown command 'l'"},
           {"M1e2 3", "M needs 2 numbers"},
           {"M1 2 L3 1e2", "unknown command 'e'"},
           {"M1 X", "M needs 2 numbers"},
           {"M1 2 3", "L needs 2 numbers"},
           {"O1 2 3 4", "number without a command"},
           {"5 5", "number without a command"},
           {"A1 1 1 0 721", "bad arc"},
           {"A1 1 0 0 90", "bad arc"},
           {"O1 1 0", "bad circle"},
           {"R0 0 0 5 1", "bad rectangle"},
           {"M1.2.3 4", "bad number \"1.2.3\""},
           {"M1000000000000000000000000000000000000000 1", "bad number \"1000000000000000000000000000000000000000\""},
           {"M#\"5 1", "bad number \"#\""},
           {"M1 2 L3-4", "ok"},
       })
    EXPECT_EQ(error_of(c.src), c.error) << c.src;
}

TEST(IconLanguage, Flattening) {
  auto arc = *parse_source("A12 12 7.5 -45 225");
  ASSERT_EQ(arc.size(), 1u);
  EXPECT_EQ(arc[0].first.size(), 37u);
  EXPECT_EQ((*parse_source("A0 0 5 0 5"))[0].first.size(), 3u);
  auto rect = *parse_source("R0 0 10 4 9");
  EXPECT_TRUE(rect[0].second);
  EXPECT_EQ(rect[0].first[0], (std::pair<float, float>{8, 0}));  // radius 2
  auto sharp = *parse_source("R0 0 10 4 0");
  EXPECT_EQ(sharp[0].first.size(), 4u);
  auto line = *parse_source("M1,2 3 4");  // commas separate; M continues as L
  ASSERT_EQ(line.size(), 1u);
  EXPECT_EQ(line[0].first.size(), 2u);
  EXPECT_FALSE(line[0].second);
  EXPECT_TRUE(parse_source("M1 1 Z")->empty());
  EXPECT_EQ((*parse_source("M0 0Q1 1 2 0"))[0].first.size(), 13u);
  EXPECT_EQ((*parse_source("M0 0 C1 1 2 1 3 0 4 1 5 1 6 0"))[0].first.size(), 33u);  // C repeats
  EXPECT_EQ((*parse_source("O5 5 2"))[0].first.size(), 48u);
}

TEST(IconLibrary, TableParsesAndFilledLayersClose) {
  const auto& table = icons();
  ASSERT_EQ(table.size(), 61u);
  std::set<std::string_view> seen;
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_TRUE(seen.insert(table[i].name).second) << table[i].name;
    auto p = table[i].parse();
    ASSERT_TRUE(p) << p.error();
    EXPECT_FALSE(Icon::pieces()[i].empty()) << table[i].name;
  }
  Icon open{"x", "X", {}, IconCategory::Shapes, {{true, "M1 1 L5 1 L5 5"}}};
  auto pieces = *open.parse();
  EXPECT_TRUE(pieces[0].closed);
  EXPECT_TRUE(pieces[0].fill);
  Icon broken{"broken", "B", {}, IconCategory::Shapes, {{false, "M1 1"}, {false, "q"}}};
  EXPECT_EQ(broken.parse().error(), "broken: unknown command 'q'");
}

TEST(IconLibrary, Search) {
  EXPECT_EQ(names(search("ARROW", std::nullopt)),
            (std::vector<std::string_view>{"arrow-right", "arrow-left", "arrow-up", "arrow-down", "refresh", "swap"}));
  EXPECT_EQ(search("arrows", std::nullopt).size(), 6u);
  EXPECT_EQ(names(search("heart love", std::nullopt)), (std::vector<std::string_view>{"heart"}));
  EXPECT_TRUE(search("heart calendar", std::nullopt).empty());
  EXPECT_EQ(search("  ", std::nullopt).size(), 61u);
  EXPECT_EQ(search("", IconCategory::Weather).size(), 7u);
  EXPECT_EQ(names(search("travel", IconCategory::Transport)), (std::vector<std::string_view>{"airplane", "map-pin"}));
  // No icon outside the arrows claims the word.
  for (const auto* icon : search("arrow", std::nullopt)) EXPECT_EQ(icon->category, IconCategory::Arrows);
}

TEST(IconLibrary, RenderSizesAndGolden) {
  const Icon* pin = find("map-pin");
  ASSERT_TRUE(pin);
  auto small = render(*pin, 4, {0, 0, 0});
  EXPECT_EQ(small.width, 8u);
  EXPECT_EQ(small.height, 8u);
  Icon unknown{"no-such-icon", "N", {}, IconCategory::Shapes, {{false, "O12 12 5"}}};
  auto blank = render(unknown, 16, {0, 0, 0});
  EXPECT_EQ(blank.width, 16u);
  for (uint8_t b : blank.rgba) ASSERT_EQ(b, 0);
  // Every icon of the table at 32 pixels, sixteen to a row.
  constexpr uint32_t kSide = 32, kCols = 16;
  Rendered strip{std::vector<uint8_t>(kCols * kSide * 4 * kSide * 4), kCols * kSide, 4 * kSide};
  for (uint32_t i = 0; i < icons().size(); ++i) {
    auto r = render(icons()[i], kSide, {0x2B, 0x57, 0x9A});
    uint32_t x0 = i % kCols * kSide, y0 = i / kCols * kSide;
    for (uint32_t y = 0; y < kSide; ++y)
      std::copy_n(r.rgba.begin() + y * kSide * 4, kSide * 4, strip.rgba.begin() + ((y0 + y) * strip.width + x0) * 4);
  }
  EXPECT_TRUE(render_test::matches_golden(strip, "icons"));
}
