// User fonts: decoding, naming, storing, and adding and removing their faces.
#include "fonts/fontdb/user.h"

#include <unicode/uchar.h>
#include <woff2/decode.h>
#include <woff2/output.h>
#include <zlib.h>

#include <fmt/format.h>
#include <algorithm>
#include <cerrno>
#include <fstream>

#include "base/log.h"
#include "base/utf8.h"
#include "fonts/fontdb.h"
#include "fonts/text.h"
#include "platform/files.h"

namespace folimo::fonts {
namespace fs = std::filesystem;
using sfnt::u16;
using sfnt::u32;

namespace {

constexpr const char* kLog = "folimo_fonts::fontdb::user";
constexpr uint64_t kMiB = 1048576;

UserFontError web(std::string reason) { return {UserFontError::WebFont{std::move(reason)}}; }
UserFontError unreadable(std::string reason) { return {UserFontError::Unreadable{std::move(reason)}}; }

// WOFF 1.0: zlib-compressed tables around an sfnt.
std::expected<std::vector<uint8_t>, UserFontError> decode_woff(std::span<const uint8_t> in) {
  if (in.size() < 44) return std::unexpected(web("the WOFF header is truncated"));
  uint32_t flavor = u32(in, 4);
  uint16_t n = u16(in, 12);
  if (44 + size_t(n) * 20 > in.size()) return std::unexpected(web("the WOFF table directory is truncated"));
  struct Entry {
    uint32_t tag, offset, comp, orig, checksum;
  };
  std::vector<Entry> entries;
  uint64_t total = 12 + 16 * uint64_t(n);
  for (size_t i = 0; i < n; ++i) {
    size_t r = 44 + i * 20;
    Entry e{u32(in, r), u32(in, r + 4), u32(in, r + 8), u32(in, r + 12), u32(in, r + 16)};
    if (uint64_t(e.offset) + e.comp > in.size()) return std::unexpected(web("a WOFF table lies outside the file"));
    if (e.comp > e.orig) return std::unexpected(web("a WOFF table is larger compressed than decompressed"));
    total += (uint64_t(e.orig) + 3) & ~uint64_t(3);
    entries.push_back(e);
  }
  if (total > kMaxDecodedFontBytes) return std::unexpected(UserFontError{UserFontError::TooLarge{total}});
  std::vector<uint8_t> out;
  out.reserve(size_t(total));
  text::put32(out, flavor);
  text::put16(out, n);
  uint16_t pow2 = 1, log2 = 0;
  while (uint32_t(pow2) * 2 <= n) {
    pow2 = uint16_t(pow2 * 2);
    ++log2;
  }
  text::put16(out, uint16_t(pow2 * 16));
  text::put16(out, log2);
  text::put16(out, uint16_t(n * 16 - pow2 * 16));
  uint32_t at = 12 + 16 * uint32_t(n);
  for (const Entry& e : entries) {
    text::put32(out, e.tag);
    text::put32(out, e.checksum);
    text::put32(out, at);
    text::put32(out, e.orig);
    at += (e.orig + 3) & ~3u;
  }
  for (const Entry& e : entries) {
    size_t start = out.size();
    if (e.comp == e.orig) {
      out.insert(out.end(), in.begin() + e.offset, in.begin() + e.offset + e.comp);
    } else {
      out.resize(start + e.orig);
      uLongf len = e.orig;
      int rc = uncompress(out.data() + start, &len, in.data() + e.offset, e.comp);
      if (rc != Z_OK || len != e.orig) return std::unexpected(web("a WOFF table does not decompress"));
    }
    while (out.size() % 4) out.push_back(0);
  }
  return out;
}

std::expected<std::vector<uint8_t>, UserFontError> decode_woff2(std::span<const uint8_t> in) {
  size_t size = woff2::ComputeWOFF2FinalSize(in.data(), in.size());
  if (size == 0) return std::unexpected(web("the WOFF2 header is damaged"));
  if (size > kMaxDecodedFontBytes) return std::unexpected(UserFontError{UserFontError::TooLarge{size}});
  try {
    std::string buf;
    woff2::WOFF2StringOut out(&buf);
    out.SetMaxSize(kMaxDecodedFontBytes);
    if (!woff2::ConvertWOFF2ToTTF(in.data(), in.size(), &out))
      return std::unexpected(web("the WOFF2 data could not be decoded"));
    buf.resize(out.Size());
    return std::vector<uint8_t>(buf.begin(), buf.end());
  } catch (...) {
    return std::unexpected(web("damaged file"));
  }
}

// Writes the whole buffer; false on any failure.
bool write_file(const fs::path& p, std::span<const uint8_t> bytes, std::string* err) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  if (!out) {
    *err = std::error_code(errno, std::generic_category()).message();
    return false;
  }
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  out.close();
  if (!out) {
    *err = "write failed";
    return false;
  }
  return true;
}

std::pair<std::string, std::string> split_ext(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {std::string(name), ""};
  return {std::string(name.substr(0, dot)), std::string(name.substr(dot + 1))};
}

}  // namespace

std::vector<std::string> UserFont::families() const {
  std::vector<std::string> out;
  for (auto& [family, style] : faces_added)
    if (std::none_of(out.begin(), out.end(), [&](const std::string& x) { return eq_ascii_ci(x, family); }))
      out.push_back(family);
  return out;
}

std::string UserFontError::message() const {
  struct V {
    std::string operator()(const Empty&) const { return "the font file is empty"; }
    std::string operator()(const TooLarge& t) const {
      return fmt::format("the font file is too large ({} MB; at most {} MB)", t.bytes / kMiB + (t.bytes % kMiB ? 1 : 0),
                         kMaxFontFileBytes / kMiB);
    }
    std::string operator()(const NotAFont&) const { return "not a font file (TrueType, OpenType, TTC, WOFF or WOFF2)"; }
    std::string operator()(const WebFont& w) const {
      return fmt::format("the web font couldn't be read: {}", w.reason);
    }
    std::string operator()(const Unreadable& u) const { return fmt::format("the font couldn't be read: {}", u.reason); }
    std::string operator()(const AlreadyAvailable& a) const {
      return fmt::format("already available: {}", fmt::join(a.families, ", "));
    }
    std::string operator()(const TooMany&) const {
      return fmt::format("too many added fonts (at most {}); remove some first", kMaxUserFonts);
    }
    std::string operator()(const NotAdded& n) const {
      std::string q = "\"";
      for (size_t i = 0; i < n.family.size();) {
        auto d = base::utf8::decode(n.family, i);
        char32_t c = d ? d->cp : 0xFFFD;
        size_t len = d ? d->len : 1;
        if (c == '"' || c == '\\') {
          q += '\\';
          q += char(c);
        } else if (c == '\n') {
          q += "\\n";
        } else if (c == '\r') {
          q += "\\r";
        } else if (c == '\t') {
          q += "\\t";
        } else if (u_iscntrl(UChar32(c))) {
          q += fmt::format("\\u{{{:x}}}", uint32_t(c));
        } else {
          q.append(n.family, i, len);
        }
        i += len;
      }
      q += '"';
      return fmt::format("{} isn't a font you added", q);
    }
  };
  return std::visit(V{}, v);
}

std::optional<FontKind> sniff(std::span<const uint8_t> b) {
  if (b.size() < 4) return std::nullopt;
  if (sfnt::starts_with(b, std::string_view("\0\1\0\0", 4)) || sfnt::starts_with(b, "true") ||
      sfnt::starts_with(b, "typ1"))
    return FontKind::TrueType;
  if (sfnt::starts_with(b, "OTTO")) return FontKind::OpenType;
  if (sfnt::starts_with(b, "ttcf")) return FontKind::Collection;
  if (sfnt::starts_with(b, "wOFF")) return FontKind::Woff;
  if (sfnt::starts_with(b, "wOF2")) return FontKind::Woff2;
  return std::nullopt;
}

std::expected<std::vector<uint8_t>, UserFontError> decode_font_file(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return std::unexpected(UserFontError{UserFontError::Empty{}});
  if (bytes.size() > kMaxFontFileBytes) return std::unexpected(UserFontError{UserFontError::TooLarge{bytes.size()}});
  auto kind = sniff(bytes);
  if (!kind) return std::unexpected(UserFontError{UserFontError::NotAFont{}});
  if (*kind == FontKind::TrueType || *kind == FontKind::OpenType || *kind == FontKind::Collection)
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  auto decoded = *kind == FontKind::Woff ? decode_woff(bytes) : decode_woff2(bytes);
  if (!decoded) return decoded;
  if (decoded->size() > kMaxDecodedFontBytes)
    return std::unexpected(UserFontError{UserFontError::TooLarge{decoded->size()}});
  auto k = sniff(*decoded);
  if (!k || (*k != FontKind::TrueType && *k != FontKind::OpenType && *k != FontKind::Collection))
    return std::unexpected(web("it doesn't hold a TrueType or OpenType font"));
  return decoded;
}

bool is_font_file_name(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot + 1 >= name.size()) return false;
  std::string ext = text::ascii_lower(name.substr(dot + 1));
  return ext == "ttf" || ext == "otf" || ext == "ttc" || ext == "otc" || ext == "woff" || ext == "woff2";
}

std::string stored_name(std::string_view name, std::span<const uint8_t> bytes) {
  size_t slash = name.find_last_of("/\\");
  std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  if (size_t dot = last.rfind('.'); dot != std::string_view::npos) last = last.substr(0, dot);
  std::string kept;
  size_t count = 0;
  for (size_t i = 0; i < last.size() && count < 64; ++count) {
    auto d = base::utf8::decode(last, i);
    char32_t c = d ? d->cp : 0xFFFD;
    size_t len = d ? d->len : 1;
    bool ok = c == ' ' || c == '-' || c == '_' || u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC) ||
              u_getNumericValue(UChar32(c)) != U_NO_NUMERIC_VALUE;
    if (ok)
      kept.append(last, i, len);
    else
      kept += '_';
    i += len;
  }
  kept = text::trim(kept);
  if (kept.empty() || kept[0] == '-') kept = "font" + kept;
  auto kind = sniff(bytes);
  const char* ext = kind == FontKind::Collection ? "ttc" : kind == FontKind::OpenType ? "otf" : "ttf";
  return fmt::format("{}.{}", kept, ext);
}

std::string unique_name(std::string_view name, const std::vector<UserFont>& fonts) {
  auto taken = [&](std::string_view n) {
    return std::any_of(fonts.begin(), fonts.end(), [&](const UserFont& f) { return eq_ascii_ci(f.file, n); });
  };
  if (!taken(name)) return std::string(name);
  auto [stem, ext] = split_ext(name);
  for (int i = 2; i <= 9999; ++i) {
    std::string n = fmt::format("{}-{}.{}", stem, i, ext);
    if (!taken(n)) return n;
  }
  return fmt::format("{}-x.{}", stem, ext);
}

std::expected<fs::path, std::string> write_unique(const fs::path& dir, std::string_view name,
                                                  std::span<const uint8_t> bytes) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return std::unexpected(ec.message());
  auto [stem, ext] = split_ext(name);
  // Candidate names in order; the move below never replaces a file, so a name
  // taken meanwhile just moves on to the next.
  auto candidate = [&](size_t k) -> std::string {
    if (k == 0) return std::string(name);
    if (k <= 9998) return fmt::format("{}-{}.{}", stem, k + 1, ext);
    if (k == 9999) return fmt::format("{}-x.{}", stem, ext);
    return fmt::format("{}-x{}.{}", stem, k - 9998, ext);
  };
  size_t k = 0;
  for (;; ++k) {
    std::error_code sec;
    auto st = fs::symlink_status(dir / candidate(k), sec);
    if (sec || st.type() == fs::file_type::not_found) break;  // nothing there
  }
  std::string chosen = candidate(k);
  fs::path part = dir / fmt::format(".{}.part", chosen);
  std::string err;
  if (!write_file(part, bytes, &err)) return std::unexpected(err);
  for (size_t tries = 0; tries < 20000; ++tries, ++k) {
    fs::path target = dir / candidate(k);
    std::error_code rc = platform::rename_no_replace(part, target);
    if (!rc) return target;
    if (rc != std::errc::file_exists) {
      fs::remove(part, ec);
      return std::unexpected(rc.message());
    }
  }
  fs::remove(part, ec);
  return std::unexpected(std::string("no free file name"));
}

std::expected<UserFont, UserFontError> FontDb::add_user_faces(std::string_view name, std::vector<uint8_t> bytes,
                                                              std::optional<fs::path> path) {
  {
    std::shared_lock g(user_lock_);
    if (user_.fonts.size() >= kMaxUserFonts) return std::unexpected(UserFontError{UserFontError::TooMany{}});
  }
  if (bytes.size() < 12) return std::unexpected(unreadable("not a valid OpenType file"));
  if (!sfnt::starts_with(bytes, "ttcf") && !sfnt::open(bytes, 0))
    return std::unexpected(unreadable("not a valid OpenType file"));
  auto found = enumerate_faces(bytes);
  if (found.empty()) return std::unexpected(unreadable("no face with a family name"));
  if (found.size() > kMaxUserFaces)
    return std::unexpected(unreadable(fmt::format("more than {} faces", kMaxUserFaces)));
  std::string file = stored_name(name, bytes);
  auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  std::vector<Face> made;
  for (const Found& f : found) {
    std::string label = fmt::format("{} {}", f.family, f.style);
    auto face = make_face(shared, f.index, f.family, f.style, f.legacy, f.variations);
    if (!face) return std::unexpected(unreadable(fmt::format("{} doesn't parse", label)));
    if (face->chars().empty()) return std::unexpected(unreadable(fmt::format("{} maps no characters", label)));
    made.push_back(std::move(face));
  }
  UserFont record;
  {
    std::unique_lock u(user_lock_);
    std::string unique = unique_name(file, user_.fonts);
    {
      std::unique_lock g(faces_lock_);
      for (const Face& f : made) {
        bool dup = std::any_of(faces_.begin(), faces_.end(), [&](const Face& x) {
          return eq_ascii_ci(x->family, f->family) && eq_ascii_ci(x->style, f->style);
        });
        if (dup) continue;
        faces_.push_back(f);
        record.faces_added.push_back({f->family, f->style});
        record.ids.push_back(f->id);
      }
    }
    if (record.ids.empty()) {
      std::vector<std::string> fams;
      for (const Face& f : made)
        if (fams.empty() || fams.back() != f->family) fams.push_back(f->family);
      return std::unexpected(UserFontError{UserFontError::AlreadyAvailable{std::move(fams)}});
    }
    record.file = std::move(unique);
    record.path = std::move(path);
    user_.fonts.push_back(record);
  }
  fonts_changed();
  return record;
}

std::expected<std::pair<UserFont, std::optional<std::string>>, UserFontError> FontDb::install_font(
    std::string_view name, std::span<const uint8_t> bytes) {
  auto decoded = decode_font_file(bytes);
  if (!decoded) return std::unexpected(decoded.error());
  std::vector<uint8_t> copy = *decoded;
  auto record = add_user_faces(name, std::move(*decoded), std::nullopt);
  if (!record) return std::unexpected(record.error());
  auto dir = user_font_dir();
  if (!dir) return std::pair(std::move(*record), std::optional<std::string>());
  std::optional<std::string> warning;
  auto stored = write_unique(*dir, record->file, copy);
  if (stored) {
    record->file = stored->filename().string();
    record->path = *stored;
  } else {
    base::log::warn(kLog, "couldn't store the font {} in {}: {}", name, dir->string(), stored.error());
    warning = fmt::format("added for this session only: couldn't store it in {}: {}", dir->string(), stored.error());
  }
  {
    std::unique_lock u(user_lock_);
    for (UserFont& f : user_.fonts)
      if (f.ids == record->ids) {
        f.file = record->file;
        f.path = record->path;
        break;
      }
  }
  return std::pair(std::move(*record), std::move(warning));
}

std::pair<std::vector<UserFont>, std::vector<std::pair<std::string, std::string>>> FontDb::load_user_fonts(
    const fs::path& dir) {
  {
    std::unique_lock u(user_lock_);
    user_.dir = dir;
  }
  std::vector<UserFont> loaded;
  std::vector<std::pair<std::string, std::string>> skipped;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return {loaded, skipped};
  std::vector<fs::path> paths;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::error_code sec;
    if (!fs::is_regular_file(it->path(), sec)) continue;
    std::string n = it->path().filename().string();
    size_t dot = n.rfind('.');
    if (dot == std::string::npos) continue;
    std::string ext = text::ascii_lower(n.substr(dot + 1));
    if (ext == "ttf" || ext == "otf" || ext == "ttc" || ext == "otc") paths.push_back(it->path());
  }
  std::sort(paths.begin(), paths.end());
  for (const fs::path& p : paths) {
    std::string file = p.filename().string();
    std::expected<UserFont, UserFontError> r = [&]() -> std::expected<UserFont, UserFontError> {
      std::error_code sec;
      auto size = fs::file_size(p, sec);
      if (sec) return std::unexpected(unreadable(sec.message()));
      if (size > kMaxFontFileBytes) return std::unexpected(UserFontError{UserFontError::TooLarge{size}});
      errno = 0;
      auto bytes = read_file_bounded(p, kMaxFontFileBytes);
      if (!bytes)
        return std::unexpected(unreadable(errno ? std::error_code(errno, std::generic_category()).message()
                                                : std::string("the file changed while it was read")));
      auto decoded = decode_font_file(*bytes);
      if (!decoded) return std::unexpected(decoded.error());
      return add_user_faces(file, std::move(*decoded), p);
    }();
    if (r) {
      std::unique_lock u(user_lock_);
      for (UserFont& f : user_.fonts)
        if (f.ids == r->ids) f.file = file;
      r->file = file;
      loaded.push_back(std::move(*r));
    } else {
      std::string msg = r.error().message();
      base::log::warn(kLog, "skipped the user font {}: {}", p.string(), msg);
      skipped.push_back({file, msg});
    }
  }
  return {loaded, skipped};
}

std::expected<std::vector<UserFont>, UserFontError> FontDb::remove_user_font(std::string_view family) {
  std::vector<UserFont> removed;
  {
    std::unique_lock u(user_lock_);
    std::vector<uint32_t> ids;
    {
      std::shared_lock g(faces_lock_);
      for (const Face& f : faces_)
        if (f->named(family)) ids.push_back(f->id);
    }
    std::vector<UserFont> kept;
    for (UserFont& f : user_.fonts) {
      bool hit = std::any_of(f.faces_added.begin(), f.faces_added.end(),
                             [&](auto& p) { return eq_ascii_ci(p.first, family); }) ||
                 std::any_of(f.ids.begin(), f.ids.end(),
                             [&](uint32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); });
      (hit ? removed : kept).push_back(std::move(f));
    }
    user_.fonts = std::move(kept);
  }
  if (removed.empty()) return std::unexpected(UserFontError{UserFontError::NotAdded{std::string(family)}});
  {
    std::unique_lock g(faces_lock_);
    std::erase_if(faces_, [&](const Face& f) {
      return std::any_of(removed.begin(), removed.end(), [&](const UserFont& u) {
        return std::find(u.ids.begin(), u.ids.end(), f->id) != u.ids.end();
      });
    });
  }
  for (const UserFont& f : removed) {
    if (!f.path) continue;
    std::error_code ec;
    if (!fs::remove(*f.path, ec) && ec && ec != std::errc::no_such_file_or_directory)
      base::log::warn(kLog, "couldn't delete the font file {}: {}", f.path->string(), ec.message());
  }
  fonts_changed();
  return removed;
}

std::vector<UserFont> FontDb::user_fonts() {
  std::shared_lock u(user_lock_);
  return user_.fonts;
}

std::optional<fs::path> FontDb::user_font_dir() {
  std::shared_lock u(user_lock_);
  return user_.dir;
}

void FontDb::fonts_changed() {
  {
    std::unique_lock g(styled_cache_lock_);
    styled_cache_.map.clear();
  }
  // The run cache goes too: its stamp (the face count) can come back to the
  // same number after a removal and an add.
  {
    std::unique_lock g(east_asian_cache_lock_);
    east_asian_cache_.map.clear();
    east_asian_cache_.key_chars = 0;
  }
  fonts_generation_.fetch_add(1);
}

}  // namespace folimo::fonts
