// Tests that lay text out use fixed font files only, copied into a folder
// of their own that the process-wide font database scans.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "fonts/fontdb.h"

namespace fs = std::filesystem;

namespace {

const char* const kFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf",
};

class FontFolder : public ::testing::Environment {
 public:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("engine_test_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    for (const char* f : kFonts) fs::copy_file(f, dir_ / fs::path(f).filename(), fs::copy_options::overwrite_existing);
    folimo::fonts::FontDb::set_global_font_dirs({dir_});
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

 private:
  fs::path dir_;
};
[[maybe_unused]] auto* const g_env = ::testing::AddGlobalTestEnvironment(new FontFolder);

}  // namespace
