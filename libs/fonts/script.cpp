// Scripts of characters, and fallback by script.
#include "fonts/script.h"

#include <hb.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <cstring>

#include "base/num.h"
#include "base/utf8.h"
#include "fonts/fontdb.h"
#include "fonts/text.h"

namespace folimo::fonts {
namespace {

struct ScriptFamilies {
  UScriptCode script;
  std::vector<std::string_view> families;
};

const std::vector<ScriptFamilies>& script_table() {
  static const auto* t = new std::vector<ScriptFamilies>{
      {USCRIPT_BENGALI,
       {"Nirmala UI", "Vrinda", "Kohinoor Bangla", "Noto Sans Bengali", "Noto Serif Bengali", "Lohit Bengali"}},
      {USCRIPT_DEVANAGARI,
       {"Nirmala UI", "Mangal", "Kohinoor Devanagari", "Noto Sans Devanagari", "Noto Serif Devanagari",
        "Lohit Devanagari"}},
      {USCRIPT_KHMER,
       {"Leelawadee UI", "Khmer UI", "Noto Sans Khmer", "Noto Serif Khmer", "Khmer OS", "Khmer Sangam MN", "Khmer MN"}},
      {USCRIPT_LAO, {"Leelawadee UI", "Lao UI", "Noto Sans Lao", "Noto Serif Lao", "Lao Sangam MN"}},
      {USCRIPT_MYANMAR,
       {"Myanmar Text", "Noto Sans Myanmar", "Padauk", "Pyidaungsu", "Noto Serif Myanmar", "Myanmar Sangam MN",
        "Myanmar MN"}},
      {USCRIPT_THAI, {"Leelawadee UI", "Leelawadee", "Tahoma", "Thonburi", "Noto Sans Thai", "Noto Serif Thai"}},
      {USCRIPT_GUJARATI, {"Nirmala UI"}},
      {USCRIPT_GURMUKHI, {"Nirmala UI"}},
      {USCRIPT_KANNADA, {"Nirmala UI"}},
      {USCRIPT_MALAYALAM, {"Nirmala UI"}},
      {USCRIPT_ORIYA, {"Nirmala UI"}},
      {USCRIPT_TAMIL, {"Nirmala UI"}},
      {USCRIPT_TELUGU, {"Nirmala UI"}},
  };
  return *t;
}

constexpr UScriptCode kLayoutScripts[] = {
    USCRIPT_ARABIC,    USCRIPT_BALINESE, USCRIPT_BENGALI, USCRIPT_DEVANAGARI, USCRIPT_GUJARATI,
    USCRIPT_GURMUKHI,  USCRIPT_JAVANESE, USCRIPT_KANNADA, USCRIPT_KHMER,      USCRIPT_LAO,
    USCRIPT_MALAYALAM, USCRIPT_MYANMAR,  USCRIPT_ORIYA,   USCRIPT_SINHALA,    USCRIPT_SYRIAC,
    USCRIPT_LANNA,     USCRIPT_TAMIL,    USCRIPT_TELUGU,  USCRIPT_THAI,       USCRIPT_TIBETAN,
};

UScriptCode script_of(char32_t c) {
  UErrorCode err = U_ZERO_ERROR;
  UScriptCode s = uscript_getScript(UChar32(c), &err);
  return U_FAILURE(err) ? USCRIPT_UNKNOWN : s;
}

int32_t weight_distance(float w) { return base::sat_cast<int32_t>(std::fabs(w - 400.0f)); }

}  // namespace

bool is_rtl_char(char32_t c) {
  auto d = u_charDirection(UChar32(c));
  if (d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC) return true;
  return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
         (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

size_t rtl_preference(std::string_view family) {
  for (size_t i = 0; i < std::size(RTL_FAMILIES); ++i)
    if (eq_ascii_ci(RTL_FAMILIES[i], family)) return i;
  return std::size(RTL_FAMILIES);
}

namespace script {

std::vector<std::pair<size_t, size_t>> script_runs(std::string_view text) {
  std::vector<std::pair<size_t, size_t>> runs;
  bool ascii = true;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    if (w & 0x8080808080808080ull) {
      ascii = false;
      break;
    }
  }
  for (; ascii && i < text.size(); ++i)
    if (uint8_t(text[i]) & 0x80) ascii = false;
  if (ascii) {
    runs.push_back({0, text.size()});
    return runs;
  }
  size_t start = 0;
  std::optional<UScriptCode> cur;
  for (size_t at = 0; at < text.size();) {
    auto d = base::utf8::decode(text, at);
    char32_t c = d ? d->cp : 0xFFFD;
    size_t len = d ? d->len : 1;
    UScriptCode s = script_of(c);
    if (s == USCRIPT_HIRAGANA || s == USCRIPT_KATAKANA || s == USCRIPT_BOPOMOFO) s = USCRIPT_HAN;
    if (s != USCRIPT_COMMON && s != USCRIPT_INHERITED && s != USCRIPT_UNKNOWN) {
      if (cur && *cur != s) {
        runs.push_back({start, at});
        start = at;
      }
      cur = s;
    }
    at += len;
  }
  runs.push_back({start, text.size()});
  return runs;
}

std::vector<std::string_view> script_families(char32_t ch) {
  UScriptCode s = script_of(ch);
  for (const ScriptFamilies& f : script_table())
    if (f.script == s) return f.families;
  return {};
}

bool needs_layout_tables(char32_t ch) {
  UScriptCode s = script_of(ch);
  return std::find(std::begin(kLayoutScripts), std::end(kLayoutScripts), s) != std::end(kLayoutScripts);
}

size_t fallback_rank(char32_t ch, std::string_view family) {
  auto list = script_families(ch);
  for (size_t i = 0; i < list.size(); ++i)
    if (eq_ascii_ci(list[i], family)) return i;
  if (needs_layout_tables(ch)) {
    std::string name = text::ascii_lower(uscript_getName(script_of(ch)));
    std::replace(name.begin(), name.end(), '_', ' ');
    if (text::ascii_lower(family).find(name) != std::string::npos) return list.size();
  }
  return list.size() + 1;
}

}  // namespace script

namespace coverage_ranges {
void compact(std::vector<std::pair<uint32_t, uint32_t>>& ranges) {
  std::sort(ranges.begin(), ranges.end());
  std::vector<std::pair<uint32_t, uint32_t>> out;
  for (auto& r : ranges) {
    if (!out.empty()) {
      uint32_t next = out.back().second == UINT32_MAX ? UINT32_MAX : out.back().second + 1;
      if (r.first <= next) {
        out.back().second = std::max(out.back().second, r.second);
        continue;
      }
    }
    out.push_back(r);
  }
  ranges = std::move(out);
}
}  // namespace coverage_ranges

namespace {

constexpr size_t kMaxRanges = 131072;
constexpr uint64_t kMappingBudget = 4ull * 0x110000;
constexpr uint32_t kMaxIndexedFaces = 256;

std::vector<std::pair<uint32_t, uint32_t>> file_ranges(std::span<const uint8_t> data) {
  std::vector<std::pair<uint32_t, uint32_t>> ranges;
  uint32_t n = std::min(sfnt::face_count(data), kMaxIndexedFaces);
  uint64_t budget = kMappingBudget;
  bool stop = false;
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(data.data()), unsigned(data.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  for (uint32_t i = 0; i < n && !stop; ++i) {
    auto font = sfnt::open(data, i);
    if (!font || !sfnt::parses(*font)) continue;
    hb_face_t* face = hb_face_create(blob, i);
    hb_font_t* hf = hb_font_create(face);
    hb_set_t* set = hb_set_create();
    hb_face_collect_unicodes(face, set);
    hb_codepoint_t cp = HB_SET_VALUE_INVALID;
    while (!stop && hb_set_next(set, &cp)) {
      if (budget == 0) {
        stop = true;
        break;
      }
      --budget;
      hb_codepoint_t g = 0;
      if (!hb_font_get_nominal_glyph(hf, cp, &g) || g == 0) continue;
      if (!ranges.empty() && ranges.back().second != UINT32_MAX && ranges.back().second + 1 == cp) {
        ranges.back().second = cp;
      } else if (!ranges.empty() && ranges.back().first <= cp && cp <= ranges.back().second) {
        continue;
      } else {
        if (ranges.size() >= kMaxRanges) {
          coverage_ranges::compact(ranges);
          if (ranges.size() >= kMaxRanges) {
            stop = true;
            break;
          }
        }
        ranges.push_back({cp, cp});
      }
    }
    hb_set_destroy(set);
    hb_font_destroy(hf);
    hb_face_destroy(face);
  }
  hb_blob_destroy(blob);
  coverage_ranges::compact(ranges);
  return ranges;
}

bool ranges_contain(const std::vector<std::pair<uint32_t, uint32_t>>& r, uint32_t c) {
  auto it = std::lower_bound(r.begin(), r.end(), c, [](const auto& p, uint32_t v) { return p.second < v; });
  return it != r.end() && it->first <= c;
}

}  // namespace

std::pair<Face, size_t> FontDb::loaded_fallback(char32_t ch, uint32_t exclude) {
  std::vector<Face> cands;
  size_t seen;
  {
    std::shared_lock g(faces_lock_);
    seen = faces_.size();
    for (const Face& f : faces_)
      if (f->id != exclude) cands.push_back(f);
  }
  bool rtl = is_rtl_char(ch);
  bool layout = script::needs_layout_tables(ch);
  struct Key {
    size_t rtl;
    bool no_layout;
    size_t rank;
    bool not_source_sans;
    bool italic;
    int32_t weight;
    auto tie() const { return std::tie(rtl, no_layout, rank, not_source_sans, italic, weight); }
  };
  std::vector<std::pair<Key, Face>> keyed;
  keyed.reserve(cands.size());
  for (Face& f : cands) {
    Key k{rtl ? rtl_preference(f->family) : 0,
          layout ? !f->has_layout_tables() : false,
          layout ? script::fallback_rank(ch, f->family) : 0,
          f->family != "Source Sans 3",
          f->italic,
          weight_distance(f->weight)};
    keyed.push_back({k, std::move(f)});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) { return a.first.tie() < b.first.tie(); });
  for (auto& [k, f] : keyed)
    if (f->covers(ch)) return {f, seen};
  return {nullptr, seen};
}

bool FontDb::any_loaded_covers(char32_t ch, uint32_t exclude) {
  std::shared_lock g(faces_lock_);
  for (const Face& f : faces_)
    if (f->id != exclude && f->covers(ch)) return true;
  return false;
}

Face FontDb::styled_variant(const Face& plain, const std::vector<char32_t>& chars, uint32_t exclude, bool bold,
                            bool italic) {
  if (!plain || (!bold && !italic)) return plain;
  const char* style = bold && italic ? "Bold Italic" : bold ? "Bold" : "Italic";
  Face s = face(plain->family, style);
  if (!s || !eq_ascii_ci(s->family, plain->family) || s->id == exclude) return plain;
  for (char32_t c : chars)
    if (!s->covers(c)) return plain;
  return s;
}

Face FontDb::fallback_styled(char32_t ch, uint32_t exclude, bool bold, bool italic) {
  uint64_t key = uint64_t(ch) << 32 | exclude;
  size_t n = face_count();
  Face plain;
  bool hit = false;
  {
    std::shared_lock g(styled_cache_lock_);
    if (styled_cache_.stamp == n && !styled_cache_.map.empty()) {
      if (auto it = styled_cache_.map.find(key); it != styled_cache_.map.end()) {
        plain = it->second;
        hit = true;
      }
    }
  }
  if (!hit) {
    auto [found, m] = loaded_fallback(ch, exclude);
    if (!found) {
      std::lock_guard slow(styled_lock_);
      std::tie(found, m) = loaded_fallback(ch, exclude);
      if (!found && system_fallback(ch)) std::tie(found, m) = loaded_fallback(ch, exclude);
    }
    plain = found;
    if (face_count() == m) {
      std::unique_lock g(styled_cache_lock_);
      if (styled_cache_.stamp != m || styled_cache_.map.size() >= kMaxStyledEntries) {
        styled_cache_.map.clear();
        styled_cache_.stamp = m;
      }
      styled_cache_.map[key] = plain;
    }
  }
  return styled_variant(plain, {ch}, exclude, bold, italic);
}

bool FontDb::system_fallback(char32_t ch) {
  if (ch <= 0x20 || (ch >= 0x7F && ch <= 0x9F) || u_hasBinaryProperty(UChar32(ch), UCHAR_WHITE_SPACE)) return false;
  {
    std::lock_guard g(fallback_state_lock_);
    if (fallback_state_.missed.count(ch)) return false;
  }
  ensure_catalog();
  std::vector<std::string> cat_families;
  {
    std::shared_lock g(catalog_lock_);
    for (const CatalogEntry& e : catalog_) cat_families.push_back(e.family);
  }
  bool rtl = is_rtl_char(ch);
  std::vector<std::string_view> names = script::script_families(ch);
  if (rtl) names.insert(names.end(), std::begin(RTL_FAMILIES), std::end(RTL_FAMILIES));
  names.insert(names.end(), std::begin(COMMON_FAMILIES), std::end(COMMON_FAMILIES));
  for (std::string_view name : names) {
    bool loaded = false;
    {
      std::shared_lock g(faces_lock_);
      for (const Face& f : faces_)
        if (f->named(name)) {
          loaded = true;
          break;
        }
    }
    if (loaded) continue;
    if (std::none_of(cat_families.begin(), cat_families.end(), [&](auto& f) { return eq_ascii_ci(f, name); })) continue;
    {
      std::lock_guard g(fallback_state_lock_);
      if (!fallback_state_.tried.insert(std::string(name)).second) continue;
    }
    load_cataloged(name);
    if (any_loaded_covers(ch, 0)) return true;
  }
  if (indexed_fallback(ch)) return true;
  std::lock_guard g(fallback_state_lock_);
  if (fallback_state_.missed.size() >= kMaxMissed) fallback_state_.missed.clear();
  fallback_state_.missed.insert(ch);
  return false;
}

bool FontDb::indexed_fallback(char32_t ch) {
  std::lock_guard g(file_index_lock_);
  uint32_t gen = catalog_generation_.load();
  if (file_index_.built_for != gen) {
    std::vector<std::filesystem::path> paths;
    {
      std::shared_lock c(catalog_lock_);
      for (const CatalogEntry& e : catalog_) paths.push_back(e.path);
    }
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    std::vector<IndexedFile> files;
    for (auto& p : paths) {
      auto old = std::find_if(file_index_.files.begin(), file_index_.files.end(),
                              [&](const IndexedFile& f) { return f.path == p; });
      if (old != file_index_.files.end())
        files.push_back(std::move(*old));
      else
        files.push_back({p, std::nullopt, false});
    }
    file_index_.files = std::move(files);
    file_index_.built_for = gen;
  }
  for (IndexedFile& f : file_index_.files) {
    if (f.loaded) continue;
    std::optional<std::vector<uint8_t>> bytes;
    if (!f.ranges) {
      bytes = read_fallback_file(f.path);
      f.ranges = bytes ? file_ranges(*bytes) : std::vector<std::pair<uint32_t, uint32_t>>{};
    }
    if (!ranges_contain(*f.ranges, ch)) continue;
    f.loaded = true;
    if (!bytes) bytes = read_fallback_file(f.path);
    if (!bytes) continue;
    std::vector<std::vector<uint8_t>> bufs;
    bufs.push_back(std::move(*bytes));
    if (add_fonts(std::move(bufs)) > 0 && any_loaded_covers(ch, 0)) return true;
  }
  return false;
}

}  // namespace folimo::fonts
