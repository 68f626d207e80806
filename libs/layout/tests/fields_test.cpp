// Field results at layout time and style references.
#include <gtest/gtest.h>

#include "fixture.h"
#include "layout/fields.h"
#include "layout/styleref.h"

using namespace folimo::layout;
namespace doc = folimo::doc;

TEST(LayoutFields, ResultsByName) {
  fields::FieldCtx ctx;
  ctx.page_format = doc::NumFormat::upperRoman;
  ctx.num_pages = 12;
  ctx.title = std::make_shared<const std::string>("The Title");
  auto marks = std::make_shared<fields::BookmarkPages>();
  marks->emplace("intro", std::pair{4u, doc::NumFormat::lowerLetter});
  ctx.bookmarks = marks;
  struct Case {
    const char* instr;
    const char* stored;
    const char* text;
    bool paged;
  };
  const Case cases[] = {
      {"page", "", "IV", true},
      {"==PAGE \\* roman", "", "iv", true},
      {"PAGE \\* ROMAN", "", "IV", true},
      {"PAGE \\* nonsense \\* roman", "", "iv", true},
      {"PAGE \\* nonsense", "", "IV", true},
      {"NUMPAGES", "", "12", true},
      {"PAGEREF intro \\h", "?", "d", true},
      {"PAGEREF \"intro\"", "?", "d", true},
      {"PAGEREF intro \\p", "?", "?", false},
      {"PAGEREF intro \\pz", "?", "d", true},
      {"PAGEREF missing", "?", "?", false},
      {"TITLE", "kept", "kept", false},
      {"TITLE", "", "The Title", false},
      {"AUTHOR", "", "", false},
  };
  for (const auto& c : cases) {
    auto [text, paged] = fields::field_text_on(c.instr, c.stored, ctx, 4);
    EXPECT_EQ(text, c.text) << c.instr;
    EXPECT_EQ(paged, c.paged) << c.instr;
  }
  EXPECT_EQ(fields::field_code_text("  PAGE  \\* roman "), "{ PAGE  \\* roman }");
  EXPECT_EQ(fields::field_name(""), "");
}

// DATE and TIME show the time the layout runs (an injected clock here), in
// the field's picture, never the stored result.
TEST(LayoutFields, DateAndTimeShowTheClock) {
  std::tm at{};
  at.tm_year = 2024 - 1900;
  at.tm_mon = 2;  // March
  at.tm_mday = 5;
  at.tm_hour = 14;
  at.tm_min = 7;
  at.tm_sec = 9;
  at.tm_isdst = -1;
  auto when = std::chrono::system_clock::from_time_t(std::mktime(&at));
  fields::FieldCtx ctx;
  ctx.clock = [when] { return when; };
  struct Case {
    const char* instr;
    const char* text;
  };
  const Case cases[] = {
      {"DATE", "3/5/2024"},
      {"DATE \\@ \"dddd, MMMM d, yyyy\" \\* MERGEFORMAT", "Tuesday, March 5, 2024"},
      {"DATE \\@ \"dd/MM/yy\"", "05/03/24"},
      {"DATE \\@ \"d MMM yyyy 'at' HH:mm\"", "5 Mar 2024 at 14:07"},
      {"DATE \\@ yyyy-MM-dd", "2024-03-05"},
      {"TIME", "2:07 pm"},
      {"TIME \\@ \"h:mm:ss AM/PM\"", "2:07:09 PM"},
  };
  for (const auto& c : cases) {
    auto [text, paged] = fields::field_text_on(c.instr, "stored result", ctx, 1);
    EXPECT_EQ(text, c.text) << c.instr;
    EXPECT_FALSE(paged);
  }
}

namespace {

doc::Paragraph styled(std::string text, std::string style) {
  auto p = layout_test::para(text);
  p.props.style = std::move(style);
  return p;
}

doc::InlineObject field(std::string instr) {
  doc::obj::Field f;
  f.instr = std::move(instr);
  return doc::InlineObject{f};
}

}  // namespace

TEST(StyleRefs, SearchOrderAndNumbers) {
  doc::Document d = layout_test::blank();
  d.body.clear();
  for (auto [t, s] :
       {std::pair{"Intro", "Normal"}, {"One", "Heading1"}, {"body", "Normal"}, {"Two", "Heading1"}, {"more", "Normal"}})
    d.body.push_back(doc::para_block(styled(t, s)));
  auto index = styleref::StyleIndex::build(d);
  ASSERT_EQ(index.entries.size(), 5u);
  struct Case {
    const char* instr;
    styleref::RefPlace at;
    const char* text;
  };
  const Case cases[] = {
      {"STYLEREF 1", styleref::OnPage{1, 3}, "One"},
      {"STYLEREF 1 \\l", styleref::OnPage{1, 3}, "Two"},
      {"STYLEREF \"heading 1\"", styleref::Gap{2}, "One"},
      {"STYLEREF 1", styleref::Gap{0}, "One"},
      {"STYLEREF 1 \\p", styleref::Gap{0}, "below"},
      {"STYLEREF 1 \\p", styleref::InPara{4}, "above"},
      {"STYLEREF 1 \\n", styleref::InPara{4}, "2"},
      {"STYLEREF 0", styleref::InPara{4}, "Error: no paragraph in this style."},
      {"STYLEREF 10", styleref::InPara{4}, "Error: no paragraph in this style."},
      {"STYLEREF nosuch", styleref::InPara{4}, "Error: no paragraph in this style."},
  };
  for (const auto& c : cases) EXPECT_EQ(index.eval(c.instr, c.at), c.text) << c.instr;
  auto parsed = styleref::parse("STYLEREF my  style \"x y\" \\l");
  EXPECT_EQ(parsed.style, "my style");
  EXPECT_TRUE(parsed.from_bottom);
  EXPECT_EQ(styleref::parse("STYLEREF \"x  y\"").style, "x  y");
}

TEST(StyleRefs, KeysTellResultsApart) {
  doc::Document d = layout_test::blank();
  d.body.clear();
  d.body.push_back(doc::para_block(styled("A", "Heading1")));
  auto index = std::make_shared<const styleref::StyleIndex>(styleref::StyleIndex::build(d));
  fields::FieldCtx ctx;
  auto p = layout_test::para("x");
  ASSERT_TRUE(p.insert_object(0, field("STYLEREF 1"), layout_test::fmt()));
  EXPECT_EQ(ctx.styleref_key(p), 0u);
  ctx.styleref.emplace(index, styleref::InPara{0});
  uint64_t a = ctx.styleref_key(p);
  EXPECT_NE(a, 0u);
  ctx.styleref.emplace(index, styleref::Gap{5});
  EXPECT_EQ(ctx.styleref_key(p), a);  // the same result, the same key
}
