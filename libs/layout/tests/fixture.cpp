#include "fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "fonts/fontdb.h"

namespace fs = std::filesystem;

namespace layout_test {

namespace {
const char* const kFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf",
};

class FontFolder : public ::testing::Environment {
 public:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("layout_test_" + std::to_string(getpid()));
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

folimo::doc::CharProps fmt(float size, bool rtl) {
  folimo::doc::CharProps c;
  c.font = std::string(kLatin);
  c.fontCs = std::string(kArabic);
  c.size = size;
  c.sizeCs = size;
  if (rtl) c.rtl = true;
  return c;
}

folimo::doc::Paragraph para(std::string_view text, float size, bool rtl) {
  auto p = folimo::doc::Paragraph::with_text(text, fmt(size, rtl));
  return p;
}

const folimo::doc::Document& blank() {
  static const folimo::doc::Document d = [] {
    auto doc = folimo::doc::Document::make();
    doc.styles.defaultChr.font = std::string(kLatin);
    doc.styles.defaultChr.fontCs = std::string(kArabic);
    doc.styles.defaultChr.size = 10;
    if (auto* n = doc.styles.get_mut("Normal")) {
      n->chr.font = std::string(kLatin);
      n->chr.size = 10;
      n->para = {};
    }
    doc.styles.defaultPara = {};
    return doc;
  }();
  return d;
}

folimo::layout::para::ParaEnv env(float width) {
  folimo::layout::para::ParaEnv e;
  e.doc = &blank();
  e.avail_width = width;
  return e;
}

float width_of(std::string_view text, float size) {
  auto pl = folimo::layout::para::layout_para(para(text, size), env(100000));
  float w = 0;
  for (const auto& c : pl.clusters) w += c.adv;
  return w;
}

}  // namespace layout_test
