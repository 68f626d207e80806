// The database object, built-in faces, the system catalogue and loading faces
// from bytes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "base/log.h"
#include "fonts/fontdb.h"
#include "fonts/text.h"
#include "fonts/ui_fallback.h"
#include "platform/folders.h"

namespace folimo::fonts {
namespace fs = std::filesystem;
using sfnt::tag;
using sfnt::u16;
using sfnt::u32;

namespace {

constexpr const char* kLog = "folimo_fonts::fontdb";
// Largest table read by the catalogue scan.
constexpr uint32_t kMaxScanTable = 1048576;
// Most faces of a collection that the scan catalogues.
constexpr uint32_t kMaxScanFaces = 256;

// The built-in font files, in load order, in the data folder's "fonts".
constexpr const char* kBuiltinFiles[] = {
    "SourceSans3-Regular.ttf",   "SourceSans3-Semibold.ttf", "SourceSans3-Bold.ttf",      "SourceSans3-It.ttf",
    "SourceSerif4-Regular.ttf",  "SourceSerif4-It.ttf",      "SourceSerif4-Semibold.ttf", "SourceSerif4-Bold.ttf",
    "SourceSerif4-BoldIt.ttf",   "Inter-Regular.otf",        "Inter-Medium.otf",          "Inter-SemiBold.otf",
    "JetBrainsMono-Regular.ttf",
};

// The built-in files' bytes, read once and kept for the whole run.
const std::vector<FontBytes>& builtin_bytes() {
  static const std::vector<FontBytes>* files = [] {
    auto* v = new std::vector<FontBytes>();
    auto dir = platform::data_dir();
    for (const char* name : kBuiltinFiles) {
      std::optional<std::vector<uint8_t>> bytes;
      if (dir) bytes = read_file_bounded(*dir / "fonts" / name, kMaxDecodedFontBytes);
      if (!bytes) {
        base::log::write(base::log::Level::Error, kLog, std::string("missing built-in font file ") + name);
        v->push_back(nullptr);
        continue;
      }
      v->push_back(std::make_shared<const std::vector<uint8_t>>(std::move(*bytes)));
    }
    return v;
  }();
  return *files;
}

std::vector<Face> faces_of(const FontBytes& bytes) {
  std::vector<Face> out;
  if (!bytes) return out;
  std::vector<Found> found = enumerate_faces({bytes->data(), bytes->size()});
  // A file from a document or a user can claim any number of faces.
  if (found.size() > kMaxUserFaces) found.resize(kMaxUserFaces);
  for (Found& f : found) {
    auto face = make_face(bytes, f.index, f.family, f.style, f.legacy, f.variations);
    if (!face) continue;
    face->local_names = std::move(f.local_names);
    out.push_back(std::move(face));
  }
  return out;
}

bool font_extension(const fs::path& p) {
  std::string name = p.filename().string();
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  std::string ext = name.substr(dot + 1);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return ext == "ttf" || ext == "otf" || ext == "ttc" || ext == "otc";
}

bool read_at(std::FILE* f, uint64_t at, size_t n, std::vector<uint8_t>& out) {
  out.resize(n);
  if (std::fseek(f, long(at), SEEK_SET) != 0) return false;
  return std::fread(out.data(), 1, n, f) == n;
}

// The face records of the font at `offset`, reading only its naming tables.
std::vector<Found> file_face_names(std::FILE* f, uint64_t offset) {
  std::vector<uint8_t> hdr;
  if (!read_at(f, offset, 12, hdr)) return {};
  uint16_t n = u16(hdr, 4);
  std::vector<uint8_t> recs;
  if (!read_at(f, offset + 12, size_t(n) * 16, recs)) return {};
  const uint32_t wanted[] = {tag("OS/2"), tag("fvar"), tag("name")};
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> tables;
  for (uint32_t t : wanted) {
    for (size_t i = 0; i < n; ++i) {
      if (u32(recs, i * 16) != t) continue;
      uint32_t off = u32(recs, i * 16 + 8), len = u32(recs, i * 16 + 12);
      std::vector<uint8_t> data;
      if (len <= kMaxScanTable && read_at(f, off, len, data)) tables.push_back({t, std::move(data)});
      break;
    }
  }
  if (std::none_of(tables.begin(), tables.end(), [](auto& t) { return t.first == tag("name"); })) return {};
  std::vector<uint8_t> font;
  text::put32(font, 0x00010000);
  text::put16(font, uint16_t(tables.size()));
  for (int i = 0; i < 6; ++i) font.push_back(0);
  uint32_t at = 12 + 16 * uint32_t(tables.size());
  for (auto& [t, data] : tables) {
    text::put32(font, t);
    text::put32(font, 0);
    text::put32(font, at);
    text::put32(font, uint32_t(data.size()));
    at += (uint32_t(data.size()) + 3) & ~3u;
  }
  for (auto& [t, data] : tables) {
    font.insert(font.end(), data.begin(), data.end());
    while (font.size() % 4) font.push_back(0);
  }
  auto parsed = sfnt::open(font, 0);
  if (!parsed) return {};
  return font_faces(font, *parsed, 0);
}

std::vector<CatalogEntry> catalog_file(const fs::path& path) {
  std::vector<CatalogEntry> out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  std::vector<uint8_t> head;
  std::vector<uint64_t> offsets;
  if (read_at(f, 0, 12, head)) {
    if (sfnt::starts_with(head, "ttcf")) {
      uint32_t n = std::min(u32(head, 8), kMaxScanFaces);
      std::vector<uint8_t> offs;
      if (read_at(f, 12, size_t(n) * 4, offs))
        for (uint32_t i = 0; i < n; ++i) offsets.push_back(u32(offs, i * 4));
    } else {
      offsets.push_back(0);
    }
  }
  for (uint64_t off : offsets) {
    for (Found& fd : file_face_names(f, off))
      out.push_back({std::move(fd.family), std::move(fd.style), std::move(fd.legacy), std::move(fd.local_names), path,
                     fd.east_asian});
  }
  std::fclose(f);
  return out;
}

std::mutex& global_dirs_lock() {
  static auto* m = new std::mutex();
  return *m;
}
std::optional<std::vector<fs::path>>& global_dirs() {
  static auto* d = new std::optional<std::vector<fs::path>>();
  return *d;
}
bool g_created = false;  // guarded by global_dirs_lock()

}  // namespace

std::vector<fs::path> system_font_dirs() { return platform::font_dirs(); }

std::optional<std::vector<uint8_t>> read_file_bounded(const fs::path& path, uint64_t limit) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  if (ec || size > limit) {
    std::fclose(f);
    return std::nullopt;
  }
  std::vector<uint8_t> out;
  out.reserve(size_t(size));
  uint8_t chunk[65536];
  size_t r;
  bool over = false;
  while ((r = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    if (out.size() + r > limit) {
      over = true;
      break;
    }
    out.insert(out.end(), chunk, chunk + r);
  }
  bool err = std::ferror(f);
  std::fclose(f);
  if (err || over) return std::nullopt;
  return out;
}

std::optional<std::vector<uint8_t>> read_fallback_file(const fs::path& path) {
  return read_file_bounded(path, kMaxFallbackFileBytes);
}

FontDb& FontDb::global() {
  static FontDb* db = [] {
    std::vector<fs::path> dirs;
    {
      std::lock_guard g(global_dirs_lock());
      dirs = global_dirs() ? *global_dirs() : system_font_dirs();
      g_created = true;
    }
    return new FontDb(std::move(dirs));
  }();
  return *db;
}

bool FontDb::set_global_font_dirs(std::vector<fs::path> dirs) {
  std::lock_guard g(global_dirs_lock());
  if (g_created) return false;
  global_dirs() = std::move(dirs);
  return true;
}

FontDb::FontDb(std::vector<fs::path> font_dirs) : font_dirs_(std::move(font_dirs)) {
  for (const FontBytes& b : builtin_bytes())
    for (Face& f : faces_of(b)) faces_.push_back(std::move(f));
  for (const BreltFont* bf : japanese_document_fonts()) {
    auto bytes = std::make_shared<const std::vector<uint8_t>>(bf->data.begin(), bf->data.end());
    for (Face& f : faces_of(bytes)) faces_.push_back(std::move(f));
  }
}

void FontDb::ensure_catalog() {
  std::call_once(catalog_once_, [this] { scan_font_dirs(); });
}

size_t FontDb::scan_font_dirs() {
  std::vector<fs::path> work = font_dirs_;
  std::set<fs::path> visited;
  std::vector<CatalogEntry> entries;
  while (!work.empty()) {
    fs::path dir = std::move(work.back());
    work.pop_back();
    std::error_code ec;
    fs::path resolved = fs::canonical(dir, ec);
    if (ec) resolved = dir;
    if (!visited.insert(resolved).second) continue;
    fs::directory_iterator it(dir, ec);
    if (ec) continue;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) break;
      fs::path p = dir / it->path().filename();
      std::error_code sec;
      auto st = fs::status(p, sec);
      if (sec || st.type() == fs::file_type::not_found) continue;
      if (fs::is_directory(st)) {
        work.push_back(p);
        continue;
      }
      // Only regular files: opening a pipe or device named like a font would
      // block the scan.
      if (!fs::is_regular_file(st) || !font_extension(p)) continue;
      for (CatalogEntry& e : catalog_file(p)) entries.push_back(std::move(e));
    }
  }
  size_t n = entries.size();
  base::log::debug(kLog, "cataloged {} system font faces", n);
  {
    std::unique_lock g(catalog_lock_);
    catalog_ = std::move(entries);
  }
  catalog_generation_.fetch_add(1);
  return n;
}

void FontDb::load_cataloged(std::string_view family) {
  std::lock_guard load(load_lock_);
  {
    std::shared_lock g(faces_lock_);
    for (const Face& f : faces_)
      if (f->named(family)) return;
  }
  ensure_catalog();
  std::vector<fs::path> files;
  {
    std::shared_lock g(catalog_lock_);
    std::vector<std::string> targets;
    for (const CatalogEntry& e : catalog_)
      if (eq_ascii_ci(e.family, family) || eq_ascii_ci(e.legacy, family)) targets.push_back(e.family);
    for (const CatalogEntry& e : catalog_)
      if (std::any_of(targets.begin(), targets.end(), [&](const std::string& t) { return eq_ascii_ci(t, e.family); }))
        files.push_back(e.path);
  }
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  // Catalogued files are read whole, but no larger than the largest font the
  // program accepts anywhere.
  std::vector<std::vector<uint8_t>> buffers;
  for (const fs::path& p : files)
    if (auto b = read_file_bounded(p, kMaxDecodedFontBytes)) buffers.push_back(std::move(*b));
  add_fonts(std::move(buffers));
}

size_t FontDb::add_fonts(std::vector<std::vector<uint8_t>> buffers) {
  std::vector<Face> fresh;
  for (auto& b : buffers) {
    auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(b));
    for (Face& f : faces_of(shared)) fresh.push_back(std::move(f));
  }
  size_t added = 0;
  std::unique_lock g(faces_lock_);
  for (Face& f : fresh) {
    bool dup = std::any_of(faces_.begin(), faces_.end(), [&](const Face& x) {
      return eq_ascii_ci(x->family, f->family) && eq_ascii_ci(x->style, f->style);
    });
    if (dup) continue;
    faces_.push_back(std::move(f));
    ++added;
  }
  return added;
}

size_t FontDb::add_document_fonts(std::vector<std::vector<uint8_t>> buffers) {
  // Installed faces of the same families load first, so that a document's
  // (often partial) copy never stands in for an installed family.
  std::vector<std::string> families;
  for (const auto& b : buffers)
    for (const Found& f : enumerate_faces(b))
      if (std::none_of(families.begin(), families.end(),
                       [&](const std::string& x) { return eq_ascii_ci(x, f.family); }))
        families.push_back(f.family);
  for (const std::string& f : families) load_cataloged(f);
  return add_fonts(std::move(buffers));
}

std::vector<Face> FontDb::faces_snapshot() {
  std::shared_lock g(faces_lock_);
  return faces_;
}

std::vector<CatalogEntry> FontDb::catalog_snapshot() {
  std::shared_lock g(catalog_lock_);
  return catalog_;
}

size_t FontDb::face_count() {
  std::shared_lock g(faces_lock_);
  return faces_.size();
}

}  // namespace folimo::fonts
