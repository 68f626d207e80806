#include "engine/print.h"

#include <gtest/gtest.h>

#include "engine/session.h"
#include "temp_dir.h"

namespace folimo::engine::print {
namespace {

using V = std::vector<uint64_t>;

std::string range_err(std::string_view text, uint64_t n) {
  auto r = parse_page_range(text, n);
  return r ? "" : r.error();
}

TEST(PageRange, Grammar) {
  struct Case {
    std::string text;
    V pages;
  };
  for (const Case& c : std::vector<Case>{{"1 - 3 ;5", {0, 1, 2, 4}},
                                         {"-3", {0, 1, 2}},
                                         {"4-", {3, 4, 5, 6, 7, 8, 9}},
                                         {"+2", {1}},
                                         {"5, 1-3, 2", {0, 1, 2, 4}},
                                         {"1-3-", {}}}) {
    auto r = parse_page_range(c.text, 10);
    if (c.pages.empty()) {
      EXPECT_FALSE(r) << c.text;
    } else {
      ASSERT_TRUE(r) << c.text << ": " << r.error();
      EXPECT_EQ(*r, c.pages) << c.text;
    }
  }
}

TEST(PageRange, Messages) {
  EXPECT_EQ(range_err("-", 5), "`-` isn't a page or a range like 2-4");
  EXPECT_EQ(range_err("3-1", 5), "`3-1` runs backwards");
  EXPECT_EQ(range_err("1-3-5", 5), "`1-3-5` isn't a page or a range like 2-4");
  EXPECT_EQ(range_err("2 - x", 5), "`2-x` isn't a page or a range like 2-4");
  EXPECT_EQ(range_err("1.5", 5), "`1.5` isn't a page or a range like 2-4");
  EXPECT_EQ(range_err("0", 5), "page 0 doesn't exist; the document has 5 pages");
  EXPECT_EQ(range_err("2", 1), "page 2 doesn't exist; the document has 1 page");
  EXPECT_EQ(range_err(" , ; ", 5), "type the pages to print, like 1-3, 5");
  EXPECT_EQ(range_err(std::string(501, '1'), 0), "the page range is too long");
  EXPECT_EQ(range_err("1", 0), "the document has no pages");
  EXPECT_EQ(range_err("99999999999999999999", 5), "`99999999999999999999` isn't a page or a range like 2-4");
}

std::string plan_err(const Json& p, uint64_t n, uint64_t cur = 0, uint64_t end = 0) {
  auto r = plan(p, n, cur, end);
  return r ? "" : r.error();
}

TEST(Plan, RangesParityCopiesAndLimits) {
  EXPECT_EQ(plan(Json{{"pages", "   "}}, 3, 0, 0)->pages, (V{0, 1, 2}));
  EXPECT_EQ(plan_err(Json{{"range", "custom"}}, 3), "type the pages to print, like 1-3, 5");
  EXPECT_EQ(plan(Json{{"range", "all"}, {"pages", "2"}}, 3, 0, 0)->pages, (V{0, 1, 2}));
  EXPECT_EQ(plan(Json{{"range", "current"}}, 3, 7, 7)->pages, (V{2}));
  EXPECT_EQ(plan(Json{{"range", "selection"}}, 9, 2, 4)->pages, (V{2, 3, 4}));
  EXPECT_EQ(plan(Json{{"parity", "odd"}}, 5, 0, 0)->pages, (V{0, 2, 4}));
  EXPECT_EQ(plan(Json{{"parity", "even"}}, 5, 0, 0)->pages, (V{1, 3}));
  EXPECT_EQ(plan_err(Json{{"parity", "even"}}, 1), "no pages to print with these settings");
  EXPECT_EQ(plan_err(Json{{"parity", "some"}}, 1), "unknown parity `some`; use all, odd or even");
  EXPECT_EQ(plan_err(Json{{"range", "most"}}, 1), "unknown range `most`; use all, current, selection or custom");
  EXPECT_EQ(plan(Json{{"copies", 3}}, 2, 0, 0)->pages, (V{0, 1, 0, 1, 0, 1}));
  EXPECT_EQ(plan(Json{{"copies", 3}, {"collate", false}}, 2, 0, 0)->pages, (V{0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(plan(Json{{"copies", 2}, {"collate", "no"}}, 2, 0, 0)->pages, (V{0, 1, 0, 1}));
  EXPECT_EQ(plan(Json{{"copies", 0.5}}, 1, 0, 0)->copies, 1u);
  EXPECT_EQ(plan(Json{{"copies", 2.7}}, 1, 0, 0)->copies, 2u);
  EXPECT_EQ(plan(Json{{"copies", 5000}}, 1, 0, 0)->copies, 999u);
  EXPECT_EQ(plan(Json{{"copies", -3}}, 1, 0, 0)->copies, 1u);
  EXPECT_TRUE(plan(Json{{"copies", 2}}, 2500, 0, 0));
  EXPECT_EQ(plan_err(Json{{"copies", 2}}, 2501),
            "2501 pages × 2 copies is more than the 5000 pages one print job can hold");
  EXPECT_EQ(plan_err(Json{{"copies", 1000}}, 6),
            "6 pages × 999 copies is more than the 5000 pages one print job can hold");
  auto p = plan(Json::array(), 2, 0, 0);
  EXPECT_EQ(p->chosen, 2u);
}

TEST(PrintPdf, WritesThePlannedPagesToAPdfPath) {
  test::TempDir tmp;
  Session s(doc::Document::from_text("hello"));
  EXPECT_EQ(print_pdf_to_file(s, Json::object()).error().message(), "bad parameters: `path` (string) is required");
  auto r = print_pdf_to_file(s, Json{{"path", (tmp / "out").string()}, {"copies", 2}});
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ((*r)["path"], (tmp / "out.pdf").string());
  EXPECT_EQ((*r)["pages"], 2);
  EXPECT_EQ((*r)["chosen"], 1);
  EXPECT_TRUE(test::get(tmp / "out.pdf").starts_with("%PDF-"));
}

}  // namespace
}  // namespace folimo::engine::print
