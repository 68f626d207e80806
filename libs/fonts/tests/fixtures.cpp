#include "fixtures.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <woff2/encode.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <fstream>

#include "base/utf8.h"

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

namespace {
uint32_t rd32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
void wr32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + k] = uint8_t(v >> (8 * (3 - k)));
}
void push32(std::vector<uint8_t>& b, uint32_t v) {
  for (int k = 3; k >= 0; --k) b.push_back(uint8_t(v >> (8 * k)));
}
}  // namespace

std::vector<uint8_t> collection_of(const std::vector<uint8_t>& font, uint32_t n) {
  std::vector<uint8_t> ttc = {'t', 't', 'c', 'f', 0, 1, 0, 0};
  push32(ttc, n);
  uint32_t base = 12 + n * 4;
  for (uint32_t i = 0; i < n; ++i) push32(ttc, base);
  // Table offsets inside the member are relative to the file: shift them.
  std::vector<uint8_t> member = font;
  size_t tables = size_t(member[4] << 8 | member[5]);
  for (size_t i = 0; i < tables; ++i) wr32(member, 12 + i * 16 + 8, rd32(member, 12 + i * 16 + 8) + base);
  ttc.insert(ttc.end(), member.begin(), member.end());
  return ttc;
}

std::vector<uint8_t> to_woff(const std::vector<uint8_t>& font) {
  size_t n = size_t(font[4] << 8 | font[5]);
  std::vector<uint8_t> dir, data;
  size_t data_at = 44 + n * 20;
  for (size_t i = 0; i < n; ++i) {
    size_t r = 12 + i * 16;
    uint32_t off = rd32(font, r + 8), len = rd32(font, r + 12);
    uLongf clen = compressBound(len);
    std::vector<uint8_t> c(clen);
    compress(c.data(), &clen, font.data() + off, len);
    c.resize(clen);
    if (c.size() >= len) c.assign(font.begin() + off, font.begin() + off + len);
    push32(dir, rd32(font, r));
    push32(dir, uint32_t(data_at + data.size()));
    push32(dir, uint32_t(c.size()));
    push32(dir, len);
    push32(dir, rd32(font, r + 4));
    data.insert(data.end(), c.begin(), c.end());
    while (data.size() % 4) data.push_back(0);
  }
  std::vector<uint8_t> out = {'w', 'O', 'F', 'F'};
  push32(out, rd32(font, 0));
  push32(out, uint32_t(data_at + data.size()));
  out.push_back(uint8_t(n >> 8));
  out.push_back(uint8_t(n));
  out.push_back(0);
  out.push_back(0);
  push32(out, uint32_t(font.size()));
  for (int i = 0; i < 24; ++i) out.push_back(0);
  out.insert(out.end(), dir.begin(), dir.end());
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

std::vector<uint8_t> to_woff2(const std::vector<uint8_t>& font) {
  size_t size = woff2::MaxWOFF2CompressedSize(font.data(), font.size());
  std::vector<uint8_t> out(size);
  if (!woff2::ConvertTTFToWOFF2(font.data(), font.size(), out.data(), &size)) ADD_FAILURE() << "woff2 encoding";
  out.resize(size);
  return out;
}

namespace {
void push16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}
uint32_t tag4(const char* t) {
  return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 | uint8_t(t[3]);
}
std::vector<uint8_t> utf16be(const std::string& s) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < s.size();) {
    auto d = folimo::base::utf8::decode(s, i);
    char32_t c = d ? d->cp : 0xFFFD;
    i += d ? d->len : 1;
    if (c >= 0x10000) {
      c -= 0x10000;
      push16(out, uint16_t(0xD800 + (c >> 10)));
      push16(out, uint16_t(0xDC00 + (c & 0x3FF)));
    } else {
      push16(out, uint16_t(c));
    }
  }
  return out;
}
}  // namespace

std::vector<uint8_t> build_font(const std::vector<uint8_t>& base, const std::vector<NameRec>& names,
                                const std::vector<Axis>& axes, const std::vector<Instance>& instances) {
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> tables;
  size_t n = size_t(base[4] << 8 | base[5]);
  for (size_t i = 0; i < n; ++i) {
    size_t r = 12 + i * 16;
    uint32_t t = rd32(base, r), off = rd32(base, r + 8), len = rd32(base, r + 12);
    if (t == tag4("name") || t == tag4("fvar")) continue;
    tables.push_back({t, std::vector<uint8_t>(base.begin() + off, base.begin() + off + len)});
  }
  std::vector<uint8_t> name, storage;
  push16(name, 0);
  push16(name, uint16_t(names.size()));
  push16(name, uint16_t(6 + 12 * names.size()));
  for (const NameRec& rec : names) {
    auto text = utf16be(rec.text);
    push16(name, 3);
    push16(name, 1);
    push16(name, rec.lang);
    push16(name, rec.id);
    push16(name, uint16_t(text.size()));
    push16(name, uint16_t(storage.size()));
    storage.insert(storage.end(), text.begin(), text.end());
  }
  name.insert(name.end(), storage.begin(), storage.end());
  tables.push_back({tag4("name"), name});
  if (!axes.empty()) {
    std::vector<uint8_t> fvar;
    push16(fvar, 1);
    push16(fvar, 0);
    push16(fvar, 16);
    push16(fvar, 2);
    push16(fvar, uint16_t(axes.size()));
    push16(fvar, 20);
    push16(fvar, uint16_t(instances.size()));
    push16(fvar, uint16_t(4 + 4 * axes.size()));
    auto fixed = [](float v) { return uint32_t(int32_t(v * 65536)); };
    for (const Axis& a : axes) {
      push32(fvar, tag4(a.tag));
      push32(fvar, fixed(a.min));
      push32(fvar, fixed(a.def));
      push32(fvar, fixed(a.max));
      push16(fvar, 0);
      push16(fvar, 256);
    }
    for (const Instance& in : instances) {
      push16(fvar, in.name_id);
      push16(fvar, 0);
      for (float c : in.coords) push32(fvar, fixed(c));
    }
    tables.push_back({tag4("fvar"), fvar});
  }
  std::sort(tables.begin(), tables.end());
  std::vector<uint8_t> out;
  push32(out, rd32(base, 0));
  push16(out, uint16_t(tables.size()));
  for (int i = 0; i < 6; ++i) out.push_back(0);
  uint32_t at = 12 + 16 * uint32_t(tables.size());
  for (auto& [t, data] : tables) {
    push32(out, t);
    push32(out, 0);
    push32(out, at);
    push32(out, uint32_t(data.size()));
    at += (uint32_t(data.size()) + 3) & ~3u;
  }
  for (auto& [t, data] : tables) {
    out.insert(out.end(), data.begin(), data.end());
    while (out.size() % 4) out.push_back(0);
  }
  return out;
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
            "NotoNaskhArabic-Regular.ttf", "NotoNaskhArabic-Bold.ttf", "Amiri-Regular.ttf",
            "NotoSansHebrew-Regular.ttf", "NotoSansThai-Regular.ttf", "LiberationSans-Regular.ttf",
            "LiberationSans-Bold.ttf", "LiberationSerif-Regular.ttf", "Carlito-Regular.ttf",
            "NotoSansSymbols2-Regular.ttf"});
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
