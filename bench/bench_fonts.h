#pragma once
// A fixed font folder for the layout benchmarks: DejaVu Sans and Amiri only,
// so figures do not depend on whatever fonts the machine has.

#include <unistd.h>

#include <filesystem>
#include <string>

#include "fonts/fontdb.h"

namespace bench_fonts {

// Points the font database at a private copy of the two faces, once per process.
inline void use_fixed_fonts() {
  static const bool done = [] {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("nuwrite_bench_fonts_" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (const char* f : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                          "/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf"})
      fs::copy_file(f, dir / fs::path(f).filename(), fs::copy_options::overwrite_existing);
    folimo::fonts::FontDb::set_global_font_dirs({dir});
    return true;
  }();
  (void)done;
}

}  // namespace bench_fonts
