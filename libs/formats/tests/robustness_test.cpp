#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "formats/formats.h"
#include "formats/odt.h"
#include "formats/sheet.h"
#include "formats/txt.h"
#include "formats/zip.h"
#include "test_util.h"

namespace folimo::formats {
namespace {

std::string fixture(std::string_view name) {
  std::ifstream f(std::string(FOLIMO_TEST_DATA) + "/" + std::string(name), std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::string entry(const std::string& archive, std::string_view name) {
  auto a = zip::Archive::open(archive);
  return a ? a->read(name, 1 << 26).value_or("") : "";
}

// The text with a few bytes flipped, markup characters thrown in, or cut short.
std::string mutate(std::string s, std::mt19937& rng) {
  static constexpr char kNoise[] = {'<', '>', '&', '"', '\'', '/', '\0', '\xFF', ';', '#', 'x', '='};
  auto pos = [&s](std::mt19937& r) { return static_cast<size_t>(r() % s.size()); };
  int edits = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < edits && !s.empty(); ++i) {
    switch (rng() % 4) {
      case 0:
        s[pos(rng)] = kNoise[rng() % sizeof kNoise];
        break;
      case 1:
        s.insert(pos(rng), 1, kNoise[rng() % sizeof kNoise]);
        break;
      case 2:
        s.erase(pos(rng), 1 + rng() % 16);
        break;
      default:
        s.resize(pos(rng));
        break;
    }
  }
  return s;
}

// Damaged parts inside sound packages: every reader ends with a result or a
// message, never a crash (the sanitizers watch).
TEST(Robustness, DamagedOdtParts) {
  std::string odt = fixture("libreoffice-report.odt");
  std::string content = entry(odt, "content.xml"), styles = entry(odt, "styles.xml"), meta = entry(odt, "meta.xml");
  ASSERT_FALSE(content.empty());
  std::mt19937 rng(1234);
  for (int i = 0; i < 150; ++i) {
    std::string c = mutate(content, rng), s = i % 3 ? styles : mutate(styles, rng),
                m = i % 5 ? meta : mutate(meta, rng);
    auto z = zip::write({{"content.xml", c, false}, {"styles.xml", s, false}, {"meta.xml", m, false}});
    auto d = odt::import(testing::str(*z));
    if (d) {
      ASSERT_FALSE(d->body.empty());
    }
  }
}

TEST(Robustness, DamagedSpreadsheets) {
  std::string xlsx = fixture("people.xlsx");
  std::string sheet = entry(xlsx, "xl/worksheets/sheet1.xml");
  std::string sst = entry(xlsx, "xl/sharedStrings.xml");
  std::string wb = entry(xlsx, "xl/workbook.xml");
  std::string rels = entry(xlsx, "xl/_rels/workbook.xml.rels");
  std::string styles = entry(xlsx, "xl/styles.xml");
  std::mt19937 rng(99);
  for (int i = 0; i < 100; ++i) {
    auto z = zip::write({{"xl/workbook.xml", i % 4 ? wb : mutate(wb, rng), false},
                         {"xl/_rels/workbook.xml.rels", rels, false},
                         {"xl/worksheets/sheet1.xml", mutate(sheet, rng), false},
                         {"xl/sharedStrings.xml", i % 2 ? sst : mutate(sst, rng), false},
                         {"xl/styles.xml", i % 3 ? styles : mutate(styles, rng), false}});
    auto r = sheet::read_rows(testing::str(*z), sheet::SheetChoice::index(0));
    (void)r;
  }
  std::string ods = fixture("people.ods");
  std::string content = entry(ods, "content.xml");
  for (int i = 0; i < 100; ++i) {
    auto r = sheet::ods_read(mutate(content, rng), i % 2 ? std::optional<size_t>(0) : std::nullopt);
    (void)r;
  }
  // The compound file with damaged bytes past its header.
  std::string xls = fixture("people.xls");
  for (int i = 0; i < 200; ++i) {
    std::string b = xls;
    for (int k = 0; k < 8; ++k) b[512 + rng() % (b.size() - 512)] = static_cast<char>(rng());
    auto names = sheet::sheet_names(b);
    auto r = sheet::read_rows(b, sheet::SheetChoice::index(i % 3));
    (void)names;
    (void)r;
  }
}

TEST(Robustness, RandomBytesEverywhere) {
  std::mt19937 rng(7);
  for (int i = 0; i < 200; ++i) {
    std::string b(rng() % 600, '\0');
    for (char& c : b) c = static_cast<char>(rng());
    if (i % 3 == 0 && b.size() > 8) b.replace(0, 2, "PK");
    for (auto ext : {"txt", "odt", "md", "html", "rtf"}) (void)formats::import(ext, std::string_view(b));
    (void)txt::is_text(b);
    (void)sheet::detect(b);
    (void)sheet::read_rows(b, sheet::SheetChoice::index(0));
  }
}

}  // namespace
}  // namespace folimo::formats
