// Checks on the authored fixtures themselves, so that a fixture fault shows
// here and not as a puzzling failure of some engine test.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/utf8.h"
#include "lexaro/text.h"
#include "sql_fixture.h"

namespace lexaro {
namespace {

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Stored Arabic must already be in the engine's composed form, or byte
// comparisons against normalised queries would silently miss.
TEST(Fixtures, TextIsValidAndComposed) {
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(FOLIMO_TEST_DATA)) {
    if (!entry.is_regular_file()) continue;
    auto ext = entry.path().extension();
    if (ext != ".sql" && ext != ".tsv") continue;
    ++files;
    std::string text = read_file(entry.path());
    ASSERT_TRUE(folimo::base::utf8::is_valid(text)) << entry.path();
    EXPECT_EQ(text::nfc_arabic(text), text) << entry.path();
  }
  EXPECT_GE(files, 6);
}

TEST(Fixtures, SideFilesHaveLemmaAndStatus) {
  for (const char* name : {"gender_samai.tsv", "idh_compounds.tsv"}) {
    auto path = std::filesystem::path(testing::fixture_data_dir()) / "nouns" / name;
    std::string text = read_file(path);
    std::string header = text.substr(0, text.find('\n'));
    EXPECT_NE(header.find("lemma\t"), std::string::npos) << name;
    EXPECT_NE(header.find("status"), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace lexaro
