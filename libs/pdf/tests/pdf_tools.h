#pragma once
// Test helpers: PDF bytes checked with qpdf and the poppler tools.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/log.h"
#include "fonts/fontdb.h"

namespace folimo::pdf::testing {

// Output of a shell command (stdout and stderr), and its exit status.
inline std::pair<std::string, int> run(const std::string& cmd) {
  std::string out;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return {"", -1};
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int rc = pclose(p);
  return {out, rc};
}

// A temporary file holding the bytes, removed with the object.
struct TempPdf {
  std::filesystem::path path;
  explicit TempPdf(const std::vector<uint8_t>& bytes) {
    static int counter = 0;
    path = std::filesystem::temp_directory_path() /
           ("folimo_pdf_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + ".pdf");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ~TempPdf() {
    std::error_code ec;
    if (const char* keep = std::getenv("FOLIMO_PDF_KEEP"))  // a folder for looking at the files
      std::filesystem::copy_file(path, std::filesystem::path(keep) / path.filename(),
                                 std::filesystem::copy_options::overwrite_existing, ec);
    std::filesystem::remove(path, ec);
  }
  std::string tool(const std::string& name, const std::string& args = "") const {
    return run(name + " " + args + " '" + path.string() + "'" + (name == "pdftotext" ? " -" : "")).first;
  }
  // qpdf --check: exit status 0 means no errors or warnings.
  bool check(std::string* out = nullptr) const {
    auto [o, rc] = run("qpdf --check '" + path.string() + "'");
    if (out) *out = o;
    return rc == 0;
  }
};

inline std::shared_ptr<const std::vector<uint8_t>> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  auto v = std::make_shared<std::vector<uint8_t>>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return v;
}

inline constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kAmiri = "/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf";
inline constexpr const char* kEmoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

inline fonts::Face load_face(const std::string& path, std::string family = "Test") {
  auto bytes = file_bytes(path);
  return fonts::make_face(bytes, 0, std::move(family), "Regular", "", {});
}

}  // namespace folimo::pdf::testing

namespace folimo::pdf {
// Captures warnings of the PDF export while alive.
struct Warnings {
  std::vector<std::string> seen;
  base::log::Sink old;
  Warnings() {
    old = base::log::set_sink([this](base::log::Level, std::string_view target, std::string_view msg) {
      if (target == "folimo_pdf") seen.emplace_back(msg);
    });
  }
  ~Warnings() { base::log::set_sink(old); }
};

}  // namespace folimo::pdf
