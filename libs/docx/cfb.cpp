#include "docx/cfb.h"

#include <fmt/core.h>

#include <algorithm>
#include <functional>

#include "base/utf8.h"
#include "docx/xml.h"

namespace folimo::docx::cfb {
namespace {

constexpr uint32_t kFree = 0xFFFFFFFF;
constexpr uint32_t kEnd = 0xFFFFFFFE;
constexpr uint32_t kFatSect = 0xFFFFFFFD;
constexpr uint32_t kDifSect = 0xFFFFFFFC;
constexpr uint32_t kMaxRegSect = 0xFFFFFFFA;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr size_t kHeaderDifat = 109;
constexpr size_t kMaxNameUnits = 31;

uint16_t rd16(std::string_view b, size_t o) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[o]) | (static_cast<unsigned char>(b[o + 1]) << 8));
}
uint32_t rd32(std::string_view b, size_t o) { return rd16(b, o) | (static_cast<uint32_t>(rd16(b, o + 2)) << 16); }
uint64_t rd64(std::string_view b, size_t o) { return rd32(b, o) | (static_cast<uint64_t>(rd32(b, o + 4)) << 32); }

void wr16(std::string& b, size_t o, uint32_t v) {
  b[o] = static_cast<char>(v & 0xFF);
  b[o + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void wr32(std::string& b, size_t o, uint32_t v) {
  wr16(b, o, v & 0xFFFF);
  wr16(b, o + 2, v >> 16);
}
void wr64(std::string& b, size_t o, uint64_t v) {
  wr32(b, o, static_cast<uint32_t>(v));
  wr32(b, o + 4, static_cast<uint32_t>(v >> 32));
}

std::u16string to_utf16(std::string_view s) {
  std::u16string out;
  size_t i = 0;
  while (i < s.size()) {
    auto d = base::utf8::decode(s, i);
    char32_t cp = d ? d->cp : 0xFFFD;
    i += d ? d->len : 1;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

char16_t upper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c; }

bool name_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// The order of siblings in a directory tree: shorter names first, then by
// upper-cased code units.
bool name_less(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return a.size() < b.size();
  for (size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return upper(a[i]) < upper(b[i]);
  return false;
}

std::vector<std::string_view> path_parts(std::string_view path) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    if (j > i) out.push_back(path.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

}  // namespace

// ---- reading --------------------------------------------------------------

std::expected<Reader, std::string> Reader::open(std::string_view b) {
  if (b.size() < 512 || !b.starts_with(kSignature)) return std::unexpected("not a compound file");
  Reader r;
  r.bytes_ = b;
  uint16_t major = rd16(b, 26);
  if (rd16(b, 28) != 0xFFFE) return std::unexpected("bad byte order mark");
  r.shift_ = rd16(b, 30);
  if (!((major == 3 && r.shift_ == 9) || (major == 4 && r.shift_ == 12)))
    return std::unexpected(fmt::format("unsupported version {} with sector shift {}", major, r.shift_));
  r.mini_shift_ = rd16(b, 32);
  if (r.mini_shift_ != 6) return std::unexpected("bad mini sector size");
  r.cutoff_ = rd32(b, 56);
  if (r.cutoff_ != 4096) return std::unexpected("bad mini stream cutoff");
  const size_t ssize = size_t{1} << r.shift_;
  // Whole sectors only: the tables below are read word by word.
  const uint64_t sectors = b.size() <= ssize ? 0 : (b.size() - ssize) / ssize;
  uint32_t num_fat = rd32(b, 44);
  if (num_fat > sectors) return std::unexpected("more FAT sectors than the file holds");

  // The FAT sector list: 109 in the header, then the DIFAT chain.
  std::vector<uint32_t> fat_sectors;
  for (size_t i = 0; i < kHeaderDifat && fat_sectors.size() < num_fat; ++i) fat_sectors.push_back(rd32(b, 76 + 4 * i));
  uint32_t difat = rd32(b, 68);
  uint64_t guard = 0;
  while (fat_sectors.size() < num_fat) {
    if (difat > kMaxRegSect || difat >= sectors || ++guard > sectors) return std::unexpected("broken DIFAT chain");
    size_t off = (static_cast<size_t>(difat) + 1) << r.shift_;
    size_t per = ssize / 4 - 1;
    for (size_t i = 0; i < per && fat_sectors.size() < num_fat; ++i) fat_sectors.push_back(rd32(b, off + 4 * i));
    difat = rd32(b, off + 4 * per);
  }
  r.fat_.reserve(fat_sectors.size() * (ssize / 4));
  for (uint32_t s : fat_sectors) {
    if (s >= sectors) return std::unexpected("FAT sector outside the file");
    size_t off = (static_cast<size_t>(s) + 1) << r.shift_;
    for (size_t i = 0; i < ssize / 4; ++i) r.fat_.push_back(rd32(b, off + 4 * i));
  }

  // Directory.
  auto dir_chain = r.chain(r.fat_, rd32(b, 48));
  if (!dir_chain) return std::unexpected(dir_chain.error());
  for (uint32_t s : *dir_chain) {
    if (s >= sectors) return std::unexpected("directory sector outside the file");
    size_t off = (static_cast<size_t>(s) + 1) << r.shift_;
    for (size_t k = 0; k + 128 <= ssize; k += 128) {
      std::string_view d = b.substr(off + k, 128);
      Entry e;
      size_t len = std::min<size_t>(rd16(d, 64), 64);
      std::string units(d.substr(0, len >= 2 ? len - 2 : 0));
      e.name = xml::utf16_to_utf8(units, false);
      uint8_t t = static_cast<uint8_t>(d[66]);
      e.type = (t == 1 || t == 2 || t == 5) ? static_cast<Type>(t) : Type::Empty;
      e.left = rd32(d, 68);
      e.right = rd32(d, 72);
      e.child = rd32(d, 76);
      e.start = rd32(d, 116);
      e.size = major == 3 ? rd32(d, 120) : rd64(d, 120);
      r.dir_.push_back(std::move(e));
    }
  }
  if (r.dir_.empty() || r.dir_[0].type != Type::Root) return std::unexpected("no root entry");

  // Mini FAT and mini stream.
  uint32_t minifat_start = rd32(b, 60);
  if (minifat_start != kEnd && minifat_start != kFree) {
    auto mc = r.chain(r.fat_, minifat_start);
    if (!mc) return std::unexpected(mc.error());
    for (uint32_t s : *mc) {
      if (s >= sectors) return std::unexpected("mini FAT sector outside the file");
      size_t off = (static_cast<size_t>(s) + 1) << r.shift_;
      for (size_t i = 0; i < ssize / 4; ++i) r.minifat_.push_back(rd32(b, off + 4 * i));
    }
  }
  const Entry& root = r.dir_[0];
  if (root.size > 0) {
    if (root.size > b.size()) return std::unexpected("mini stream larger than the file");
    auto ms = r.chain(r.fat_, root.start);
    if (!ms) return std::unexpected(ms.error());
    r.mini_stream_.reserve(static_cast<size_t>(root.size));
    for (uint32_t s : *ms) {
      size_t off = (static_cast<size_t>(s) + 1) << r.shift_;
      r.mini_stream_.append(b.substr(off, ssize));
    }
    if (r.mini_stream_.size() < root.size) return std::unexpected("mini stream is truncated");
    r.mini_stream_.resize(static_cast<size_t>(root.size));
  }
  return r;
}

std::expected<std::vector<uint32_t>, std::string> Reader::chain(const std::vector<uint32_t>& fat,
                                                                uint32_t start) const {
  std::vector<uint32_t> out;
  const bool mini = &fat == &minifat_;
  const uint64_t limit = mini_stream_.size() >> mini_shift_;
  uint32_t s = start;
  while (s != kEnd) {
    if (s > kMaxRegSect || s >= fat.size() || out.size() > fat.size()) return std::unexpected("broken sector chain");
    if (!mini && ((static_cast<uint64_t>(s) + 1) << shift_) >= bytes_.size())
      return std::unexpected("sector outside the file");
    if (mini && s >= limit) return std::unexpected("mini sector outside the mini stream");
    out.push_back(s);
    s = fat[s];
  }
  return out;
}

std::vector<uint32_t> Reader::children(uint32_t storage) const {
  std::vector<uint32_t> out;
  std::vector<uint32_t> todo{dir_[storage].child};
  std::vector<bool> seen(dir_.size(), false);
  while (!todo.empty()) {
    uint32_t i = todo.back();
    todo.pop_back();
    if (i == kNoStream || i >= dir_.size() || seen[i]) continue;
    seen[i] = true;
    out.push_back(i);
    todo.push_back(dir_[i].left);
    todo.push_back(dir_[i].right);
  }
  return out;
}

std::optional<Entry> Reader::find(std::string_view path) const {
  uint32_t cur = 0;
  for (std::string_view part : path_parts(path)) {
    if (dir_[cur].type == Type::Stream) return std::nullopt;
    std::optional<uint32_t> next;
    for (uint32_t c : children(cur))
      if (dir_[c].type != Type::Empty && name_equal(dir_[c].name, part)) {
        next = c;
        break;
      }
    if (!next) return std::nullopt;
    cur = *next;
  }
  return dir_[cur];
}

bool Reader::is_stream(std::string_view path) const {
  auto e = find(path);
  return e && e->type == Type::Stream;
}

std::expected<std::string, std::string> Reader::read_entry(const Entry& e, uint64_t max) const {
  const uint64_t want = std::min<uint64_t>(e.size, max == UINT64_MAX ? max : max + 1);
  std::string out;
  if (e.size < cutoff_) {
    auto c = chain(minifat_, e.start);
    if (e.size == 0) return out;
    if (!c) return std::unexpected(c.error());
    const size_t msize = size_t{1} << mini_shift_;
    for (uint32_t s : *c) {
      if (out.size() >= want) break;
      out.append(std::string_view(mini_stream_).substr(static_cast<size_t>(s) * msize, msize));
    }
  } else {
    if (e.size > bytes_.size() && max >= bytes_.size()) return std::unexpected("stream larger than the file");
    auto c = chain(fat_, e.start);
    if (!c) return std::unexpected(c.error());
    const size_t ssize = size_t{1} << shift_;
    out.reserve(static_cast<size_t>(std::min<uint64_t>(want, bytes_.size())));
    for (uint32_t s : *c) {
      if (out.size() >= want) break;
      out.append(bytes_.substr((static_cast<size_t>(s) + 1) << shift_, ssize));
    }
  }
  if (out.size() < want) return std::unexpected("stream is truncated");
  out.resize(static_cast<size_t>(want));
  return out;
}

std::expected<std::string, std::string> Reader::read(std::string_view path, uint64_t max) const {
  auto e = find(path);
  if (!e || e->type != Type::Stream) return std::unexpected("no such stream");
  auto data = read_entry(*e, max);
  if (!data) return data;
  if (data->size() > max) return std::unexpected("too large");
  return data;
}

std::vector<std::string> Reader::streams() const {
  std::vector<std::string> out;
  if (dir_.empty()) return out;
  // Each entry is listed once across the whole walk: storages whose trees name
  // each other would otherwise be walked again and again.
  std::vector<bool> visited(dir_.size(), false);
  visited[0] = true;
  std::function<void(uint32_t, const std::string&, int)> walk = [&](uint32_t st, const std::string& prefix, int depth) {
    if (depth > 64) return;
    for (uint32_t c : children(st)) {
      if (visited[c]) continue;
      visited[c] = true;
      const Entry& e = dir_[c];
      if (e.type == Type::Stream)
        out.push_back(prefix + "/" + e.name);
      else if (e.type == Type::Storage)
        walk(c, prefix + "/" + e.name, depth + 1);
    }
  };
  walk(0, "", 0);
  return out;
}

// ---- writing --------------------------------------------------------------

std::expected<void, std::string> Writer::add_stream(std::string_view path, std::string bytes) {
  auto parts = path_parts(path);
  if (parts.empty()) return std::unexpected("empty stream path");
  size_t cur = 0;
  for (size_t k = 0; k < parts.size(); ++k) {
    if (to_utf16(parts[k]).size() > kMaxNameUnits)
      return std::unexpected(fmt::format("the name {} is longer than {} characters", parts[k], kMaxNameUnits));
    bool last = k + 1 == parts.size();
    std::optional<size_t> found;
    for (size_t c : nodes_[cur].kids)
      if (name_equal(nodes_[c].name, parts[k])) found = c;
    if (found) {
      if (last || nodes_[*found].type != Type::Storage)
        return std::unexpected(fmt::format("{} already exists", std::string(path)));
      cur = *found;
      continue;
    }
    nodes_.push_back(Node{std::string(parts[k]), last ? Type::Stream : Type::Storage, {}, {}});
    size_t idx = nodes_.size() - 1;
    nodes_[cur].kids.push_back(idx);
    if (last) nodes_[idx].data = std::move(bytes);
    cur = idx;
  }
  return {};
}

std::expected<std::string, std::string> Writer::finish() const {
  constexpr size_t kSector = 512;
  constexpr size_t kMini = 64;
  constexpr uint32_t kCutoff = 4096;
  constexpr size_t kPerSector = kSector / 4;
  const size_t n = nodes_.size();

  // Where each stream lives: regular sectors for big ones, the mini stream for small ones.
  std::vector<uint32_t> start(n, kEnd);
  std::vector<uint32_t> fat;
  std::string body;  // sectors after the header, in order
  auto add_chain = [&](std::string_view data) {
    auto first = static_cast<uint32_t>(fat.size());
    size_t count = (data.size() + kSector - 1) / kSector;
    for (size_t i = 0; i < count; ++i) fat.push_back(i + 1 < count ? first + static_cast<uint32_t>(i) + 1 : kEnd);
    body.append(data);
    body.append((kSector - data.size() % kSector) % kSector, '\0');
    return count ? first : kEnd;
  };
  std::string mini_stream;
  std::vector<uint32_t> minifat;
  for (size_t i = 1; i < n; ++i) {
    const Node& nd = nodes_[i];
    if (nd.type != Type::Stream || nd.data.empty()) continue;
    if (nd.data.size() >= kCutoff) {
      start[i] = add_chain(nd.data);
    } else {
      auto first = static_cast<uint32_t>(minifat.size());
      size_t count = (nd.data.size() + kMini - 1) / kMini;
      for (size_t k = 0; k < count; ++k) minifat.push_back(k + 1 < count ? first + static_cast<uint32_t>(k) + 1 : kEnd);
      mini_stream.append(nd.data);
      mini_stream.append((kMini - nd.data.size() % kMini) % kMini, '\0');
      start[i] = first;
    }
  }
  start[0] = add_chain(mini_stream);
  std::string minifat_bytes(((minifat.size() * 4 + kSector - 1) / kSector) * kSector, '\0');
  for (size_t k = 0; k < minifat_bytes.size() / 4; ++k)
    wr32(minifat_bytes, 4 * k, k < minifat.size() ? minifat[k] : kFree);
  uint32_t minifat_start = add_chain(minifat_bytes);

  // Directory, siblings kept as balanced red-black trees.
  std::vector<std::u16string> names(n);
  for (size_t i = 0; i < n; ++i) names[i] = to_utf16(nodes_[i].name);
  std::vector<uint32_t> left(n, kNoStream), right(n, kNoStream), child(n, kNoStream);
  std::vector<uint8_t> color(n, 1);  // black
  for (size_t p = 0; p < n; ++p) {
    std::vector<size_t> kids = nodes_[p].kids;
    if (kids.empty()) continue;
    std::sort(kids.begin(), kids.end(), [&](size_t a, size_t b) { return name_less(names[a], names[b]); });
    std::function<uint32_t(size_t, size_t)> build = [&](size_t lo, size_t hi) -> uint32_t {
      if (lo >= hi) return kNoStream;
      size_t mid = lo + (hi - lo) / 2;
      size_t node = kids[mid];
      left[node] = build(lo, mid);
      right[node] = build(mid + 1, hi);
      return static_cast<uint32_t>(node);
    };
    child[p] = build(0, kids.size());
    // Leaves on a deeper level than the shortest path are red, so every
    // path holds the same number of black nodes.
    std::function<size_t(uint32_t)> min_depth = [&](uint32_t x) -> size_t {
      if (x == kNoStream) return 0;
      return 1 + std::min(min_depth(left[x]), min_depth(right[x]));
    };
    size_t black_levels = min_depth(child[p]);
    std::function<void(uint32_t, size_t)> paint = [&](uint32_t x, size_t d) {
      if (x == kNoStream) return;
      color[x] = d > black_levels ? 0 : 1;
      paint(left[x], d + 1);
      paint(right[x], d + 1);
    };
    paint(child[p], 1);
  }
  size_t dir_slots = (n + 3) / 4 * 4;
  std::string dir(dir_slots * 128, '\0');
  for (size_t i = 0; i < dir_slots; ++i) {
    size_t o = i * 128;
    if (i >= n) {
      wr32(dir, o + 68, kNoStream);
      wr32(dir, o + 72, kNoStream);
      wr32(dir, o + 76, kNoStream);
      continue;
    }
    const std::u16string& nm = names[i];
    for (size_t k = 0; k < nm.size(); ++k) wr16(dir, o + 2 * k, nm[k]);
    wr16(dir, o + 64, static_cast<uint32_t>((nm.size() + 1) * 2));
    dir[o + 66] = static_cast<char>(nodes_[i].type);
    dir[o + 67] = static_cast<char>(color[i]);
    wr32(dir, o + 68, left[i]);
    wr32(dir, o + 72, right[i]);
    wr32(dir, o + 76, child[i]);
    uint64_t size = i == 0 ? mini_stream.size() : nodes_[i].data.size();
    uint32_t st = nodes_[i].type == Type::Storage ? 0 : start[i];
    wr32(dir, o + 116, st);
    wr64(dir, o + 120, size);
  }
  uint32_t dir_start = add_chain(dir);

  // FAT and DIFAT sectors cover every sector, themselves included.
  size_t data_sectors = fat.size();
  size_t nfat = 0, ndifat = 0;
  while (true) {
    size_t total = data_sectors + nfat + ndifat;
    size_t need_fat = (total + kPerSector - 1) / kPerSector;
    size_t need_difat = need_fat > kHeaderDifat ? (need_fat - kHeaderDifat + kPerSector - 2) / (kPerSector - 1) : 0;
    if (need_fat == nfat && need_difat == ndifat) break;
    nfat = need_fat;
    ndifat = need_difat;
  }
  auto fat_first = static_cast<uint32_t>(data_sectors);
  for (size_t i = 0; i < nfat; ++i) fat.push_back(kFatSect);
  auto difat_first = static_cast<uint32_t>(fat.size());
  for (size_t i = 0; i < ndifat; ++i) fat.push_back(kDifSect);
  std::string fat_bytes(nfat * kSector, '\0');
  for (size_t k = 0; k < nfat * kPerSector; ++k) wr32(fat_bytes, 4 * k, k < fat.size() ? fat[k] : kFree);
  body += fat_bytes;
  std::string difat_bytes(ndifat * kSector, '\0');
  for (size_t s = 0; s < ndifat; ++s) {
    for (size_t k = 0; k < kPerSector - 1; ++k) {
      size_t idx = kHeaderDifat + s * (kPerSector - 1) + k;
      wr32(difat_bytes, s * kSector + 4 * k, idx < nfat ? fat_first + static_cast<uint32_t>(idx) : kFree);
    }
    wr32(difat_bytes, s * kSector + 4 * (kPerSector - 1),
         s + 1 < ndifat ? difat_first + static_cast<uint32_t>(s) + 1 : kEnd);
  }
  body += difat_bytes;

  std::string header(kSector, '\0');
  header.replace(0, 8, kSignature);
  wr16(header, 24, 0x003E);
  wr16(header, 26, 3);
  wr16(header, 28, 0xFFFE);
  wr16(header, 30, 9);
  wr16(header, 32, 6);
  wr32(header, 44, static_cast<uint32_t>(nfat));
  wr32(header, 48, dir_start);
  wr32(header, 56, kCutoff);
  wr32(header, 60, minifat.empty() ? kEnd : minifat_start);
  wr32(header, 64, static_cast<uint32_t>(minifat_bytes.size() / kSector));
  wr32(header, 68, ndifat ? difat_first : kEnd);
  wr32(header, 72, static_cast<uint32_t>(ndifat));
  for (size_t k = 0; k < kHeaderDifat; ++k)
    wr32(header, 76 + 4 * k, k < nfat ? fat_first + static_cast<uint32_t>(k) : kFree);
  return header + body;
}

}  // namespace folimo::docx::cfb
