#pragma once
// Test fonts: fixed files from the system's font packages, copied into
// temporary folders so that results never depend on what else is installed.

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace fonts_test {

// The system font file of a fixture name ("DejaVuSans.ttf", ...).
std::filesystem::path system_font(const std::string& name);
std::vector<uint8_t> read_file(const std::filesystem::path& p);

// A collection of `n` faces that all point at one copy of the font.
std::vector<uint8_t> collection_of(const std::vector<uint8_t>& font, uint32_t n);

// The font as WOFF (every table compressed) and as WOFF2.
std::vector<uint8_t> to_woff(const std::vector<uint8_t>& font);
std::vector<uint8_t> to_woff2(const std::vector<uint8_t>& font);

// A name record for built fonts: Windows platform, UTF-16.
struct NameRec {
  uint16_t id;
  uint16_t lang;  // Windows language id (0x0409 English)
  std::string text;
};
// A named instance for built fonts: subfamily name id and axis values.
struct Instance {
  uint16_t name_id;
  std::vector<float> coords;
};
// The base font's tables with a new "name" table and, when axes are given,
// an "fvar" table with those axes (tag, min, default, max) and instances.
struct Axis {
  const char* tag;
  float min, def, max;
};
std::vector<uint8_t> build_font(const std::vector<uint8_t>& base, const std::vector<NameRec>& names,
                                const std::vector<Axis>& axes = {}, const std::vector<Instance>& instances = {});

// A fresh temporary folder, removed when the value goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Copies fixture fonts into the folder (or a subfolder).
  void add(std::initializer_list<std::string> names, const std::string& sub = "");

 private:
  std::filesystem::path path_;
};

// The folder the process-wide database scans: every fixture font.
const std::filesystem::path& global_fixture_dir();

}  // namespace fonts_test
