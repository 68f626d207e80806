#include <gtest/gtest.h>

#include <cmath>

#include "doc/section.h"

using namespace folimo::doc;

TEST(Section, ColumnBoxes) {
  SectionProps s;
  EXPECT_EQ(s.column_boxes(), (std::vector<std::pair<float, float>>{{0, 468}}));
  s.columns.count = 0;
  EXPECT_EQ(s.column_boxes().size(), 1u);
  s.columns.count = 60;
  EXPECT_EQ(s.column_boxes().size(), 45u);
  s.columns.count = 3;
  EXPECT_EQ(s.column_boxes(), (std::vector<std::pair<float, float>>{{0, 132}, {168, 132}, {336, 132}}));
  s.rtl = true;
  EXPECT_EQ(s.column_boxes(), (std::vector<std::pair<float, float>>{{336, 132}, {168, 132}, {0, 132}}));
  s.rtl = false;
  s.columns.widths = {{100, 10}, {100, 10}};
  EXPECT_EQ(s.column_boxes().size(), 3u);
  EXPECT_EQ(s.column_boxes()[1].second, 132);
  s.columns.count = 2;
  s.columns.widths = {{10, 5}, {200, 0}};
  EXPECT_EQ(s.column_boxes(), (std::vector<std::pair<float, float>>{{0, 18}, {15, 200}}));
  SectionProps narrow;
  narrow.marginLeft = 500;
  narrow.marginRight = 500;
  EXPECT_EQ(narrow.text_width(), 18);
}

TEST(Section, Grid) {
  SectionProps s;
  EXPECT_EQ(s.grid_lines_per_page(), 36u);
  EXPECT_FALSE(s.grid_char_pitch(12));
  s.docGrid = DocGrid{DocGridType::lines, 18, 4096};
  EXPECT_FALSE(s.grid_char_pitch(12));
  EXPECT_EQ(s.grid_chars_per_line(12), 36u);  // 468 / (12 + 1)
  s.docGrid->type = DocGridType::linesAndChars;
  EXPECT_EQ(*s.grid_char_pitch(NAN), 11.5f);
  EXPECT_EQ(*s.grid_char_pitch(INFINITY), 11.5f);
  EXPECT_EQ(doc_grid_type_from_ooxml("Lines"), std::nullopt);
  EXPECT_EQ(doc_grid_type_from_ooxml("snapToChars"), DocGridType::snapToChars);
  EXPECT_EQ(enum_text(DocGridType::default_), "default");
  SectionProps n1, n2;
  n1.pageW = NAN;
  n2.pageW = NAN;
  EXPECT_NE(n1, n2);
}
