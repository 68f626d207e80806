#include "fixtures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>

#include "fonts/fontdb.h"

namespace fs = std::filesystem;

namespace fonts_test {

fs::path system_font(const std::string& name) {
  for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/noto",
                          "/usr/share/fonts/opentype/fonts-hosny-amiri", "/usr/share/fonts/truetype/liberation2",
                          "/usr/share/fonts/truetype/crosextra", "/usr/share/fonts/opentype/noto"}) {
    fs::path p = fs::path(dir) / name;
    if (fs::exists(p)) return p;
  }
  ADD_FAILURE() << "missing fixture font " << name;
  return {};
}

std::vector<uint8_t> read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TempDir::TempDir() {
  static std::atomic<int> n{0};
  path_ = fs::temp_directory_path() / ("fonts_test_" + std::to_string(getpid()) + "_" + std::to_string(n++));
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void TempDir::add(std::initializer_list<std::string> names, const std::string& sub) {
  fs::path dir = sub.empty() ? path_ : path_ / sub;
  fs::create_directories(dir);
  for (const std::string& n : names) fs::copy_file(system_font(n), dir / n, fs::copy_options::overwrite_existing);
}

const fs::path& global_fixture_dir() {
  static TempDir* dir = [] {
    auto* d = new TempDir();
    d->add({"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf", "DejaVuSansMono.ttf",
            "NotoNaskhArabic-Regular.ttf", "NotoNaskhArabic-Bold.ttf", "Amiri-Regular.ttf", "NotoSansHebrew-Regular.ttf",
            "NotoSansThai-Regular.ttf", "LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf",
            "LiberationSerif-Regular.ttf", "Carlito-Regular.ttf", "NotoSansSymbols2-Regular.ttf"});
    return d;
  }();
  return dir->path();
}

namespace {
// Every test executable starts with a database over the fixture folder only.
class GlobalDb : public ::testing::Environment {
 public:
  void SetUp() override { folimo::fonts::FontDb::set_global_font_dirs({global_fixture_dir()}); }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(global_fixture_dir(), ec);
  }
};
[[maybe_unused]] auto* const g_env = ::testing::AddGlobalTestEnvironment(new GlobalDb);
}  // namespace

}  // namespace fonts_test
