// Every crasher the fuzzers ever found (fuzz/regressions/<target>/) and every
// seed (fuzz/corpus/<target>/) runs through its target again, under the test
// build's sanitizers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "target.h"

namespace fs = std::filesystem;

namespace {

void replay(const fs::path& root) {
  if (!fs::is_directory(root)) return;
  for (const auto& dir : fs::directory_iterator(root)) {
    if (!dir.is_directory()) continue;
    const std::string target = dir.path().filename().string();
    auto entry = folimo::fuzz::find(target);
    ASSERT_NE(entry, nullptr) << "no fuzz target named " << target;
    for (const auto& file : fs::directory_iterator(dir.path())) {
      if (!file.is_regular_file()) continue;
      std::ifstream in(file.path(), std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      SCOPED_TRACE(file.path().string());
      EXPECT_EQ(entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
    }
  }
}

}  // namespace

TEST(Fuzz, RegressionsReplay) { replay(fs::path(FOLIMO_FUZZ_DIR) / "regressions"); }

TEST(Fuzz, SeedsReplay) { replay(fs::path(FOLIMO_FUZZ_DIR) / "corpus"); }

TEST(Fuzz, EveryTargetTakesEmptyInput) {
  for (const char* name :
       {"docx_read", "docx_parts", "xml_parse",   "flat_opc",     "wordml2003", "cfb",        "decrypt",
        "doc_json",  "json_codec", "image_probe", "image_decode", "fonts",      "doc_binary", "metafile",
        "odt",       "text",       "sheet",       "rtf",          "html",       "markdown",   "latex"}) {
    auto entry = folimo::fuzz::find(name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry(reinterpret_cast<const uint8_t*>(""), 0), 0) << name;
  }
}
