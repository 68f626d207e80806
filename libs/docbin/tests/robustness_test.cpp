#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "docbin/read.h"
#include "docx/cfb.h"
#include "fixture.h"

namespace folimo::docbin {
namespace {

// Damaged copies of a real file: bytes of its streams overwritten at random
// places. Every one must give a document or an error, never a fault.
TEST(DocbinRobustness, DamagedStreamsNeverCrash) {
  std::ifstream in(std::string(FOLIMO_TEST_DATA) + "/libreoffice_basic.doc", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string file = ss.str();
  auto cfb = docx::cfb::Reader::open(file);
  ASSERT_TRUE(cfb);
  std::map<std::string, std::string> streams;
  for (const auto& path : cfb->streams()) streams[path] = *cfb->read(path, 1 << 24);
  std::mt19937 rng(12345);
  size_t opened = 0;
  for (int round = 0; round < 300; ++round) {
    auto s = streams;
    for (const char* name : {"/WordDocument", "/1Table", "/Data"}) {
      auto it = s.find(name);
      if (it == s.end() || it->second.empty()) continue;
      std::string& b = it->second;
      int hits = 1 + static_cast<int>(rng() % 8);
      for (int k = 0; k < hits; ++k) {
        size_t at = rng() % b.size();
        // Keep the FIB's identification so that most copies get past it.
        if (name == std::string("/WordDocument") && at < 0x40 && round % 4 != 0) continue;
        b[at] = static_cast<char>(rng() % 3 == 0 ? 0xFF : rng());
      }
      if (rng() % 10 == 0) b.resize(rng() % b.size());
    }
    auto d = read_with_password(test::DocFixture::pack(s), std::nullopt);
    if (d) ++opened;
  }
  EXPECT_GT(opened, 0u);
}

}  // namespace
}  // namespace folimo::docbin
