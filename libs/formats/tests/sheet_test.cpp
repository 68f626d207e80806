#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "formats/sheet.h"
#include "formats/sheet/package.h"
#include "formats/sheet/xls.h"
#include "formats/zip.h"
#include "test_util.h"

namespace folimo::formats::sheet {
namespace {

std::string fixture(std::string_view name) {
  std::ifstream f(std::string(FOLIMO_TEST_DATA) + "/" + std::string(name), std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

using Row = std::vector<std::string>;

TEST(SheetValues, Numbers) {
  struct Case {
    double x;
    std::string_view text;
  } cases[] = {{42, "42"},
               {-7.0, "-7"},
               {3.5, "3.5"},
               {1e15, "1E15"},
               {123456789012.5, "123456789012.5"},
               {1234567890123456, "1.23456789012346E15"},
               {1.5e-10, "1.5E-10"},
               {0.000000001, "0.000000001"},
               {0.1 + 0.2, "0.3"},
               {1.0 / 3, "0.333333333333333"}};
  for (const auto& c : cases) EXPECT_EQ(number(c.x), c.text) << c.x;
  EXPECT_EQ(number(std::nan("")), "NaN");
}

TEST(SheetValues, SerialDates) {
  auto date = [](double x, bool y1904 = false) { return serial_date(x, y1904, DateKind::Date).value_or("-"); };
  EXPECT_EQ(date(1), "1900-01-01");
  EXPECT_EQ(date(59), "1900-02-28");
  EXPECT_EQ(date(60), "1900-02-28");
  EXPECT_EQ(date(61), "1900-03-01");
  EXPECT_EQ(date(0), "1899-12-31");
  EXPECT_EQ(date(45000), "2023-03-15");
  EXPECT_EQ(date(2958465), "9999-12-31");
  EXPECT_EQ(date(2958466), "-");
  EXPECT_EQ(date(-1), "-");
  EXPECT_EQ(date(0, true), "1904-01-01");
  EXPECT_EQ(serial_date(0.5, false, DateKind::Time), "12:00");
  EXPECT_EQ(serial_date(0.75001, false, DateKind::Time), "18:00:01");
  EXPECT_EQ(serial_date(0.99999999, false, DateKind::Time), "00:00");
  EXPECT_EQ(serial_date(45000.5, false, DateKind::DateTime), "2023-03-15 12:00");
}

TEST(SheetValues, IsoDatesAndFormats) {
  struct Case {
    std::string_view in;
    std::optional<std::string> out;
  } cases[] = {{"2023-03-15", "2023-03-15"},
               {"2023-3-15", "2023-03-15"},
               {"2023-03-5", std::nullopt},
               {"2023-02-31", "2023-02-31"},
               {"2023-13-01", std::nullopt},
               {"2023-03", std::nullopt},
               {"99-01-02", "0099-01-02"},
               {"2023-03-15T10:30:00", "2023-03-15 10:30"},
               {"2023-03-15T10:30:05.250Z", "2023-03-15 10:30:05"},
               {"2023-03-15T00:00:00", "2023-03-15"},
               {"2023-03-15T10:30:15-05:30", "2023-03-15 10:30:15"},
               {"2023-03-15T10", "2023-03-15"}};
  for (const auto& c : cases) EXPECT_EQ(iso_datetime(c.in), c.out) << c.in;
  for (auto code : {"yyyy-mm-dd", "dd/mm/yyyy", "mmm"}) EXPECT_EQ(custom_date(code), DateKind::Date) << code;
  for (auto code : {"h:mm AM/PM", "mm:ss", "[h]:mm:ss"}) EXPECT_EQ(custom_date(code), DateKind::Time) << code;
  EXPECT_EQ(custom_date("m/d/yy h:mm"), DateKind::DateTime);
  for (auto code : {"0.00", "#,##0", "General", "[Red]0.00", "\"Day\" 0", "0;[Red]dd", ""})
    EXPECT_FALSE(custom_date(code)) << code;
}

TEST(SheetGrid, ResolveAndLimits) {
  EXPECT_EQ(resolve({"Sales"}, SheetChoice::name(" sales ")), 0u);
  EXPECT_EQ(resolve({"sales ", "Sales"}, SheetChoice::name("sales")), 1u);
  EXPECT_EQ(resolve({"a"}, SheetChoice::name(" x ")).error(), "no sheet named \" x \"");
  EXPECT_EQ(resolve({"a", "b", "c"}, SheetChoice::index(3)).error(), "the workbook has 3 sheets; there is no sheet 4");
  EXPECT_EQ(resolve({}, SheetChoice::index(0)).error(), "the workbook has no sheets");

  Grid g;
  g.push({"a", "", "b", "", ""}, 1);
  EXPECT_EQ(g.rows[0], (Row{"a", "", "b"}));
  g.push({"", ""}, 1'000'000);
  EXPECT_EQ(g.rows.size(), 1u);
  g.push({"x"}, 1'000'000);
  EXPECT_EQ(g.rows.size(), kMaxRows);
  Grid h;
  h.cells = kMaxCells - 2;
  h.push({"1", "2", "3", "4", "5"}, 1);
  h.push({"6"}, 1);
  ASSERT_EQ(h.rows.size(), 1u);
  EXPECT_EQ(h.rows[0].size(), 2u);

  std::string t(32766, 'a');
  push_capped(t, "\xF0\x9F\x98\x80\xF0\x9F\x98\x80");
  EXPECT_EQ(t.size(), 32766u + 4);
}

TEST(SheetPackage, JoinRefsAndNames) {
  EXPECT_EQ(join("xl", "worksheets/sheet1.xml"), "xl/worksheets/sheet1.xml");
  EXPECT_EQ(join("xl", "../xl/./styles.xml"), "xl/styles.xml");
  EXPECT_EQ(join("xl/sub", "/xl/workbook.xml"), "xl/workbook.xml");
  EXPECT_EQ(join("", "../../a.xml"), "a.xml");
  EXPECT_EQ(join("xl", ""), "xl");
  EXPECT_EQ(ref_col("A1"), 0u);
  EXPECT_EQ(ref_col("a1"), 0u);
  EXPECT_EQ(ref_col("Z9"), 25u);
  EXPECT_EQ(ref_col("AA1"), 26u);
  EXPECT_EQ(ref_col("XFD1048576"), 16383u);
  EXPECT_FALSE(ref_col("ABCD1"));
  EXPECT_FALSE(ref_col("12"));
  EXPECT_FALSE(ref_col(""));
  EXPECT_EQ(field_names({"", "Name", " name ", "Column 1"}),
            (std::vector<std::string>{"Column 1", "Name", "name 2", "Column 1 2"}));
  EXPECT_EQ(field_names({"Name", "name", "NAME"}), (std::vector<std::string>{"Name", "name 2", "NAME 3"}));
  EXPECT_TRUE(is_extension("..XLSM"));
  EXPECT_TRUE(is_extension("Ods"));
  for (auto e : {"xlsb", "csv", ""}) EXPECT_FALSE(is_extension(e)) << e;
}

TEST(SheetXlsx, ValuesOfCells) {
  std::vector<std::string> sst = {"zero", "one", "two"};
  std::vector<std::optional<DateKind>> dates = {std::nullopt, DateKind::Date};
  auto v = [&](std::string type, std::string value, uint64_t style = 0) {
    XCell c;
    c.cell_type = std::move(type);
    c.value = std::move(value);
    c.style = style;
    return xlsx_value(c, sst, dates, false);
  };
  EXPECT_EQ(v("s", "+2"), "two");
  EXPECT_EQ(v("s", "7"), "");
  EXPECT_EQ(v("s", "2.0"), "");
  EXPECT_EQ(v("b", "TRUE"), "TRUE");
  EXPECT_EQ(v("b", "yes"), "FALSE");
  EXPECT_EQ(v("", "45000", 1), "2023-03-15");
  EXPECT_EQ(v("", "45000"), "45000");
  EXPECT_EQ(v("n", " 3.5 "), "3.5");
  EXPECT_EQ(v("", "1e3"), "1000");
  EXPECT_EQ(v("", "abc"), "abc");
  EXPECT_EQ(v("d", "2023-03-15T10:30:00"), "2023-03-15 10:30");
  EXPECT_EQ(v("d", "soon"), "soon");
  EXPECT_EQ(v("str", " x "), " x ");
  EXPECT_EQ(v("e", "#DIV/0!"), "#DIV/0!");
}

TEST(SheetXlsx, OpenpyxlWorkbook) {
  std::string b = fixture("people.xlsx");
  EXPECT_EQ(detect(b), SheetKind::Xlsx);
  EXPECT_EQ(sheet_names(b), (std::vector<std::string>{"People", "Second"}));
  auto r = read_rows(b, SheetChoice::index(0));
  ASSERT_TRUE(r) << r.error();
  ASSERT_EQ(r->rows.size(), 4u);
  EXPECT_EQ(r->rows[0], (Row{"Name", "Age", "Joined", "Score", "Active"}));
  EXPECT_EQ(r->rows[1], (Row{"Ann", "34", "2023-03-15", "3.5", "TRUE"}));
  EXPECT_EQ(r->rows[2], (Row{"Bob", "", "2023-03-15 12:00", "0.3", "FALSE"}));
  EXPECT_EQ(r->rows[3], (Row{"  spaced  ", "", "Ann"}));
  auto second = read_rows(b, SheetChoice::name("second"));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->rows, (std::vector<Row>{{"", "x"}}));
}

TEST(SheetOds, OdfpyWorkbook) {
  std::string b = fixture("people.ods");
  EXPECT_EQ(detect(b), SheetKind::Ods);
  EXPECT_EQ(sheet_names(b), (std::vector<std::string>{"Data", "Other"}));
  auto r = read_rows(b, SheetChoice::index(0));
  ASSERT_TRUE(r) << r.error();
  ASSERT_EQ(r->rows.size(), 5u);
  EXPECT_EQ(r->rows[1], (Row{"a", "", "", "b"}));
  EXPECT_EQ(r->rows[2], (Row{"3", "10%", "2023-03-15"}));
  EXPECT_EQ(r->rows[3], (Row{"14:30", "TRUE", "line one\na   b"}));
  EXPECT_EQ(r->rows[4], (Row{"shown", "", "x", "x"}));
  auto names = ods_read("<t:table xmlns:t='t'/><t:table t:name='Data'/><t:table/>", std::nullopt);
  EXPECT_EQ(names->first, (std::vector<std::string>{"Sheet1", "Data", "Sheet3"}));
  EXPECT_EQ(ods_read("<a/>", std::nullopt).error(), "the spreadsheet has no sheets");
  OCell t;
  t.value_type = "time";
  t.value = "PT1H2M3.6S";
  EXPECT_EQ(ods_value(t), "01:02:04");
  t.value = "PT36H";
  EXPECT_EQ(ods_value(t), "36:00");
}

TEST(SheetXls, XlwtWorkbook) {
  std::string b = fixture("people.xls");
  EXPECT_EQ(detect(b), SheetKind::Xls);
  EXPECT_EQ(sheet_names(b), (std::vector<std::string>{"Numbers", "Hidden"}));
  auto r = read_rows(b, SheetChoice::index(0));
  ASSERT_TRUE(r) << r.error();
  ASSERT_EQ(r->rows.size(), 7u);
  EXPECT_EQ(r->rows[1], (Row{"int", "42"}));
  EXPECT_EQ(r->rows[2], (Row{"float", "0.3"}));
  EXPECT_EQ(r->rows[3], (Row{"date", "2023-03-15"}));
  EXPECT_EQ(r->rows[4], (Row{"stamp", "2023-03-15 12:00"}));
  EXPECT_EQ(r->rows[5], (Row{"bool", "TRUE"}));
  EXPECT_EQ(r->rows[6], (Row{"", "", "", "far"}));
  auto hidden = read_rows(b, SheetChoice::name("Hidden"));
  ASSERT_TRUE(hidden);
  EXPECT_EQ(hidden->rows[0][0], "\u0645\u0631\u062d\u0628\u0627");
}

TEST(SheetXls, StringsAcrossPieces) {
  // Narrow start, a continuation switching to two-byte characters.
  xls::Pieces p{{std::string_view("ab"), std::string_view("\x01\x42\x00", 3)}};
  EXPECT_EQ(p.chars(3, false), "abB");
  // A two-byte character split between pieces takes no flags byte.
  xls::Pieces q{{std::string_view("\x41", 1), std::string_view("\x00", 1)}};
  EXPECT_EQ(q.chars(1, true), "A");
  std::string big = std::string("\x40\x9C\x00", 3) + std::string(40000, 'z');
  EXPECT_EQ(xls::unicode_string(big, 0)->size(), kMaxCellChars);
  std::string word(xls::kSignature);
  word.resize(512, '\0');
  EXPECT_FALSE(detect(word));
  EXPECT_FALSE(sheet_names(word));
}

TEST(SheetSources, ErrorsAndBombs) {
  EXPECT_EQ(sheet_names("nope").error().substr(0, 35), "not a valid spreadsheet package (No");
  std::string odt_type = "application/vnd.oasis.opendocument.text";
  auto odt = zip::write({{"mimetype", odt_type, true}, {"content.xml", "<x/>", false}});
  EXPECT_FALSE(detect(testing::str(*odt)));
  EXPECT_EQ(sheet_names(testing::str(*odt)).error(), "not an Excel or OpenDocument spreadsheet");
  auto word = zip::write({{"word/document.xml", "<x/>", false}, {"content.xml", "<x/>", false}});
  EXPECT_FALSE(detect(testing::str(*word)));
  // A part that inflates past the limit is refused after reading one byte more than it.
  std::string zeros(kMaxPartBytes + 1, '\0');
  auto bomb = zip::write({{"content.xml", zeros, false}});
  std::string bytes = testing::str(*bomb);
  zeros.clear();
  zeros.shrink_to_fit();
  EXPECT_LT(bytes.size(), 1u << 20);
  auto pkg = Package::open(bytes);
  ASSERT_TRUE(pkg);
  EXPECT_EQ(pkg->read("content.xml").error(), "content.xml is too large");
  EXPECT_EQ(pkg->read("absent").error(), "absent is missing");
}

}  // namespace
}  // namespace folimo::formats::sheet
