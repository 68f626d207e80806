#include "proof/hunspell.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <shared_mutex>

#include "base/text.h"
#include "base/utf8.h"
#include "proof/hp.h"
#include "proof/packs.h"
#include "proof/uni.h"

namespace folimo::proof::hunspell {

namespace fs = std::filesystem;

namespace {

constexpr size_t kCharsetScanBytes = 8192;

struct ExtraDir {
  std::shared_mutex lock;
  std::optional<fs::path> dir;
};
ExtraDir& extra_dir() {
  static auto* e = new ExtraDir;
  return *e;
}

bool extra_dir_set() {
  std::shared_lock lock(extra_dir().lock);
  return extra_dir().dir.has_value();
}

bool regular(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// The characters of a legacy 8-bit character set for bytes from `first`.
std::u32string table_of(const char* name, unsigned first) {
  std::u32string out;
  UErrorCode err = U_ZERO_ERROR;
  UConverter* cv = ucnv_open(name, &err);
  for (unsigned b = first; b < 0x100; ++b) {
    char in = char(b);
    UChar buf[4];
    UErrorCode e = U_ZERO_ERROR;
    int32_t n = cv ? ucnv_toUChars(cv, buf, 4, &in, 1, &e) : 0;
    out.push_back(U_SUCCESS(e) && n == 1 && buf[0] != 0x1A ? char32_t(buf[0]) : U'\uFFFD');
  }
  if (cv) ucnv_close(cv);
  return out;
}

std::string utf8_error(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    auto d = base::utf8::decode(s, i);
    if (!d) return "invalid utf-8 sequence at byte " + std::to_string(i);
    i += d->len;
  }
  return "invalid utf-8";
}

std::expected<std::string, std::string> read_file(const fs::path& p) {
  std::error_code ec;
  auto size = fs::file_size(p, ec);
  if (ec) return std::unexpected(p.string() + ": " + ec.message());
  if (size > kMaxFileBytes) return std::unexpected(p.string() + ": too large (" + std::to_string(size) + " bytes)");
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::unexpected(p.string() + ": cannot open");
  std::string data(size, '\0');
  in.read(data.data(), std::streamsize(size));
  if (in.bad()) return std::unexpected(p.string() + ": read error");
  data.resize(size_t(in.gcount()));
  return data;
}

}  // namespace

std::u32string_view koi8r_table() {
  static const std::u32string t = table_of("KOI8-R", 0x80);
  return t;
}
std::u32string_view cp1251_table() {
  static const std::u32string t = [] {
    std::u32string x = table_of("windows-1251", 0x80);
    x[0x98 - 0x80] = U'\uFFFD';  // unassigned in Windows-1251
    return x;
  }();
  return t;
}

void set_dictionary_dir(std::optional<fs::path> folder) {
  std::unique_lock lock(extra_dir().lock);
  extra_dir().dir = std::move(folder);
}

std::vector<fs::path> search_dirs(const std::vector<std::string>& names) {
  std::vector<fs::path> out;
  {
    std::shared_lock lock(extra_dir().lock);
    if (extra_dir().dir) out.push_back(*extra_dir().dir);
  }
  if (const char* home = std::getenv("HOME"); home && *home) out.push_back(fs::path(home) / "Library/Spelling");
  out.push_back("/Library/Spelling");
  out.push_back("/opt/homebrew/share/hunspell");
  out.push_back("/usr/local/share/hunspell");
  // Where Debian's dictionary packages install.
  out.push_back("/usr/share/hunspell");
  out.push_back("/usr/share/myspell/dicts");
  for (const auto& n : names)
    out.push_back(fs::path("/Applications/LibreOffice.app/Contents/Resources/extensions") / n);
  return out;
}

std::optional<Pair> find_in(const fs::path& folder, const std::vector<std::string>& locales) {
  for (const auto& l : locales) {
    Pair p{folder / (l + ".aff"), folder / (l + ".dic")};
    if (regular(p.aff) && regular(p.dic)) return p;
  }
  return std::nullopt;
}

std::optional<Pair> find(const std::vector<std::string>& locales) {
  std::vector<std::string> names;
  if (!locales.empty()) {
    const std::string& first = locales[0];
    std::string language = first.substr(0, first.find_first_of("_-"));
    std::string dashed = first;
    std::replace(dashed.begin(), dashed.end(), '_', '-');
    names.push_back("dict-" + language);
    if ("dict-" + dashed != names[0]) names.push_back("dict-" + dashed);
  }
  std::vector<fs::path> dirs = search_dirs(names);
  // A dictionary the user downloaded for the language comes right after the
  // user's own folder.
  if (!locales.empty())
    if (auto downloaded = dict_download::dictionaries_dir()) {
      std::string language = locales[0].substr(0, locales[0].find_first_of("_-"));
      dirs.insert(dirs.begin() + (dirs.empty() || !extra_dir_set() ? 0 : 1), *downloaded / language);
    }
  for (const auto& dir : dirs) {
    if (locales.empty()) continue;
    if (auto p = find_in(dir, locales)) return p;
  }
  return std::nullopt;
}

std::string decode_high(std::string_view bytes, std::u32string_view table) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    uint8_t b = uint8_t(c);
    if (b < 0x80)
      out += c;
    else
      base::utf8::append(out, size_t(b - 0x80) < table.size() ? table[b - 0x80] : U'\uFFFD');
  }
  return out;
}

std::string decode_latin2(std::string_view bytes) {
  static const std::u32string t = table_of("ISO-8859-2", 0xA0);
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    uint8_t b = uint8_t(c);
    if (b < 0xA0)
      base::utf8::append(out, b);
    else
      base::utf8::append(out, t[b - 0xA0]);
  }
  return out;
}

std::expected<std::pair<std::string, std::string>, std::string> decode(std::string_view aff, std::string_view dic) {
  std::string head = base::utf8::to_valid_lossy(aff.substr(0, kCharsetScanBytes));
  std::string name = "UTF-8";
  size_t pos = 0;
  while (pos <= head.size()) {
    size_t nl = head.find('\n', pos);
    std::string_view line = std::string_view(head).substr(pos, nl == std::string::npos ? nl : nl - pos);
    while (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    if (line.starts_with("SET ")) {
      name = std::string(base::trim_white(line.substr(4)));
      break;
    }
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  std::string up = base::ascii_upper(name);
  if (up == "UTF-8" || up == "UTF8") {
    if (!base::utf8::is_valid(aff)) return std::unexpected(".aff: not UTF-8: " + utf8_error(aff));
    if (!base::utf8::is_valid(dic)) return std::unexpected(".dic: not UTF-8: " + utf8_error(dic));
    return std::make_pair(std::string(aff), std::string(dic));
  }
  if (up == "KOI8-R" || up == "KOI8R")
    return std::make_pair(decode_high(aff, koi8r_table()), decode_high(dic, koi8r_table()));
  if (up == "CP1251" || up == "WINDOWS-1251" || up == "MICROSOFT-CP1251")
    return std::make_pair(decode_high(aff, cp1251_table()), decode_high(dic, cp1251_table()));
  if (up == "ISO8859-2" || up == "ISO-8859-2") return std::make_pair(decode_latin2(aff), decode_latin2(dic));
  return std::unexpected("unsupported encoding " + up);
}

std::expected<affix::AffixDict, std::string> load(const fs::path& aff, const fs::path& dic) {
  auto a = read_file(aff);
  if (!a) return std::unexpected(a.error());
  auto d = read_file(dic);
  if (!d) return std::unexpected(d.error());
  auto texts = decode(*a, *d);
  if (!texts) return std::unexpected(texts.error());
  return affix::AffixDict::from_hunspell(texts->first, texts->second, {"Hunspell dictionary " + dic.string()});
}

}  // namespace folimo::proof::hunspell

namespace folimo::proof::en_hs {

bool valid_word(std::string_view token) {
  if (token.empty()) return false;
  size_t n = 0;
  bool letter = false, first = true;
  for (size_t i = 0; i < token.size();) {
    auto d = base::char_at(token, i);
    char32_t c = d.cp;
    bool apos = c == '\'';
    bool ok = apos || (c < 0x80 && std::isalpha(int(c))) || (c >= 0xAA && c != 0xFFFD && uni::is_alpha(c));
    if (!ok || ++n > 64) return false;
    if (first && apos) return false;
    first = false;
    letter |= !apos;
    i += d.len;
  }
  return letter;
}

}  // namespace folimo::proof::en_hs
