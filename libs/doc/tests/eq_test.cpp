#include <gtest/gtest.h>

#include "doc/eq.h"

namespace folimo::doc::eq {
namespace {

TEST(Enclosure, Symbols) {
  EXPECT_EQ(enclose_shape_from_symbol(" ○ "), EncloseShape::circle);
  EXPECT_EQ(enclose_shape_from_symbol("○○"), std::nullopt);
  EXPECT_EQ(enclose_shape_from_symbol("◎"), std::nullopt);
  EXPECT_EQ(enclose_shape_from_symbol("⋄"), EncloseShape::diamond);
  EXPECT_EQ(enclose_shape_parse("Square"), EncloseShape::square);
  EXPECT_EQ(enclose_shape_parse("box"), std::nullopt);
  EXPECT_EQ(enclose_style_parse(" ENLARGE "), EncloseStyle::enlarge);
  EXPECT_EQ(enclose_style_parse("grow"), std::nullopt);
}

TEST(Enclosure, WriteAndRead) {
  EXPECT_EQ((Enclosure{"a,b", false, EncloseShape::circle}.word_instr()), "eq \\o\\ac(○,a\\,b)");
  EXPECT_EQ(Enclosure::parse("eq \\o\\ac(○,12)"), (Enclosure{"12", false, EncloseShape::circle}));
  EXPECT_EQ(Enclosure::parse("EQ \\o \\AC(12,□) \\* ENLARGE"), (Enclosure{"12", true, EncloseShape::square}));
  EXPECT_EQ(Enclosure::parse("eq \\o\\ac(○,△)"), (Enclosure{"△", false, EncloseShape::circle}));
  EXPECT_EQ(Enclosure::parse("eq \\o\\ac(○, )"), std::nullopt);
  EXPECT_EQ(Enclosure::parse("eq \\o\\ac(a,b)"), std::nullopt);
  // What the writer writes reads back.
  Enclosure e{"(;", true, EncloseShape::triangle};
  auto back = Enclosure::parse(e.word_instr() + " \\* enlarge");
  EXPECT_EQ(back, e);
}

TEST(Enclosure, Overstrike) {
  auto o = parse_overstrike("eq \\o\\ar(a,b(c,d))");
  ASSERT_TRUE(o);
  EXPECT_EQ(o->args, (std::vector<std::string>{"a", "bc,d"}));
  EXPECT_EQ(o->align, 2);
  EXPECT_EQ(parse_overstrike("eq \\x(a)"), std::nullopt);
  EXPECT_EQ(parse_overstrike("eq \\o\\ac(a,b"), std::nullopt);
  EXPECT_EQ(parse_overstrike("eq \\o\\ac("), std::nullopt);
  EXPECT_EQ(parse_overstrike("eq \\o\\zz(a)"), std::nullopt);
  EXPECT_EQ(parse_overstrike("eq \\o\\a"), std::nullopt);
  std::string many = "eq \\o(";
  for (int i = 0; i < 20; ++i) many += std::to_string(i) + ",";
  many.back() = ')';
  ASSERT_TRUE(parse_overstrike(many));
  EXPECT_EQ(parse_overstrike(many)->args.size(), 16u);
  EXPECT_EQ(parse_overstrike(many)->args[15], "15");
  EXPECT_EQ(arg_text("\\s\\up8(x)"), "x");
  EXPECT_EQ(arg_text("a\\,b\\"), "a,b");
}

TEST(Enclosure, Fits) {
  struct Case {
    const char* text;
    bool fits;
  } cases[] = {{"A", true},    {"12", true}, {"中", true},  {"中文", false},        {"a中", false},
               {"abc", false}, {"", false},  {"\t", false}, {"\xEF\xBF\xBC", false}};
  for (const auto& c : cases) EXPECT_EQ(fits_enclosure(c.text), c.fits) << c.text;
}

}  // namespace
}  // namespace folimo::doc::eq
