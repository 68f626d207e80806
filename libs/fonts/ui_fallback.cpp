#include "fonts/ui_fallback.h"

#include <hb.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "base/log.h"
#include "base/num.h"
#include "base/utf8.h"
#include "fonts/fontdb.h"
#include "fonts/script.h"

namespace folimo::fonts {
namespace fs = std::filesystem;
namespace {

constexpr const char* kLog = "folimo_fonts::ui_fallback";
constexpr size_t kMaxTestChars = 4096;
constexpr uint64_t kMaxUiFontFile = 134217728;
constexpr uint32_t kMaxUiFaces = 64;

// Candidate interface font files by language, in order of preference: the
// Noto CJK files of this system (per-language files first, then the
// collection that holds every language).
constexpr std::string_view KOREAN_UI_FILES[] = {
    "/usr/share/fonts/opentype/noto/NotoSansCJKkr-Regular.otf",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
};
constexpr std::string_view JAPANESE_UI_FILES[] = {
    "/usr/share/fonts/opentype/noto/NotoSansCJKjp-Regular.otf",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
};
constexpr std::string_view CHINESE_UI_FILES[] = {
    "/usr/share/fonts/opentype/noto/NotoSansCJKsc-Regular.otf",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc",
};

bool has_script(const BreltFont& f, std::string_view s) {
  return std::find(f.scripts.begin(), f.scripts.end(), s) != f.scripts.end();
}

std::vector<const BreltFont*> tagged(std::string_view s) {
  std::vector<const BreltFont*> out;
  for (const BreltFont& f : brelt_fonts())
    if (has_script(f, s)) out.push_back(&f);
  return out;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

std::span<const BreltFont> brelt_fonts() { return {}; }

std::vector<const BreltFont*> japanese_document_fonts() {
  auto v = tagged("Jpan");
  std::stable_sort(v.begin(), v.end(), [](const BreltFont* a, const BreltFont* b) {
    auto key = [](const BreltFont* f) {
      return std::pair(f->family.find("Mincho") == std::string_view::npos, f->style != "Regular");
    };
    return key(a) < key(b);
  });
  return v;
}

std::vector<const BreltFont*> japanese_ui_fonts(bool bold) {
  auto v = tagged("Jpan");
  std::stable_sort(v.begin(), v.end(), [bold](const BreltFont* a, const BreltFont* b) {
    auto key = [bold](const BreltFont* f) {
      return std::pair(f->family != "BIZ UDPGothic", (f->style == "Bold") != bold);
    };
    return key(a) < key(b);
  });
  return v;
}

std::vector<const BreltFont*> ui_cjk_fonts_for(bool chinese, bool korean) {
  auto first_regular = [](const std::vector<const BreltFont*>& list) -> const BreltFont* {
    for (const BreltFont* f : list)
      if (f->style == "Regular") return f;
    return nullptr;
  };
  const BreltFont* ja = first_regular(japanese_ui_fonts(false));
  const BreltFont* zh = first_regular(tagged("Hans"));
  const BreltFont* ko = first_regular(tagged("Kore"));
  std::vector<const BreltFont*> order = korean    ? std::vector{ko, ja, zh}
                                        : chinese ? std::vector{zh, ja, ko}
                                                  : std::vector{ja, zh, ko};
  std::vector<const BreltFont*> out;
  for (const BreltFont* f : order)
    if (f) out.push_back(f);
  return out;
}

bool is_ui_cjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3000 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

std::vector<char32_t> ui_uncovered_cjk(const std::vector<std::string>& texts,
                                       const std::vector<const BreltFont*>& fonts) {
  std::vector<std::pair<hb_face_t*, hb_font_t*>> maps;
  for (const BreltFont* f : fonts) {
    auto font = sfnt::open(f->data, 0);
    if (!font) continue;
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(f->data.data()), unsigned(f->data.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
    maps.push_back({face, hb_font_create(face)});
  }
  std::set<char32_t> cjk;
  for (const std::string& t : texts)
    for (size_t i = 0; i < t.size();) {
      auto d = base::utf8::decode(t, i);
      if (!d) {
        ++i;
        continue;
      }
      if (is_ui_cjk(d->cp)) cjk.insert(d->cp);
      i += d->len;
    }
  std::vector<char32_t> out;
  for (char32_t c : cjk) {
    bool mapped = false;
    for (auto& [face, font] : maps) {
      hb_codepoint_t g = 0;
      if (hb_font_get_nominal_glyph(font, c, &g) && g != 0) {
        mapped = true;
        break;
      }
    }
    if (!mapped) out.push_back(c);
  }
  for (auto& [face, font] : maps) {
    hb_font_destroy(font);
    hb_face_destroy(face);
  }
  return out;
}

std::optional<SystemUiFont> system_cjk_ui_font_for(bool chinese, bool korean, const std::vector<char32_t>& chars) {
  std::vector<char32_t> test(chars.begin(), chars.begin() + std::min(chars.size(), kMaxTestChars));
  if (test.empty()) test.push_back(korean ? U'\uD55C' : chinese ? U'\u9875' : U'\u306E');
  size_t total = test.size();

  std::vector<std::string_view> names;
  auto add = [&](auto& list) { names.insert(names.end(), std::begin(list), std::end(list)); };
  if (korean) {
    add(KOREAN_UI_FILES);
    add(JAPANESE_UI_FILES);
    add(CHINESE_UI_FILES);
  } else if (chinese) {
    add(CHINESE_UI_FILES);
  } else {
    add(JAPANESE_UI_FILES);
    add(CHINESE_UI_FILES);
  }
  std::vector<fs::path> dirs = system_font_dirs();
  std::vector<fs::path> paths;
  for (std::string_view n : names) {
    if (n.starts_with("/")) {
      paths.emplace_back(n);
    } else {
      for (const fs::path& d : dirs) paths.push_back(d / n);
    }
  }
  // The face of a file preferred for the language.
  auto preferred = [&](std::string_view family) {
    if (chinese)
      return ends_with(family, " SC") || ends_with(family, " GB") || family.find("YaHei") != std::string::npos;
    if (korean) return ends_with(family, " KR");
    return ends_with(family, " JP");
  };

  std::optional<SystemUiFont> best;
  size_t best_count = 0;
  std::set<fs::path> tried;
  for (const fs::path& p : paths) {
    if (!tried.insert(p).second) continue;
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) continue;
    auto read = read_file_bounded(p, kMaxUiFontFile);
    if (!read || read->size() < 12) continue;
    std::vector<uint8_t> data = std::move(*read);
    std::span<const uint8_t> bytes(data);
    bool collection = sfnt::starts_with(bytes, "ttcf");
    if (!collection && !sfnt::starts_with(bytes, std::string_view("\0\1\0\0", 4)) && !sfnt::starts_with(bytes, "OTTO"))
      continue;
    uint32_t faces = collection ? std::min(sfnt::face_count(bytes), kMaxUiFaces) : (sfnt::open(bytes, 0) ? 1 : 0);
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(data.data()), unsigned(data.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    struct Best {
      size_t count;
      bool regular, pref;
      std::string family;
      uint32_t index;
    };
    std::optional<Best> file_best;
    for (uint32_t i = 0; i < faces; ++i) {
      auto font = sfnt::open(bytes, i);
      if (!font) continue;
      bool outlines = font->has(sfnt::tag("glyf")) || font->has(sfnt::tag("CFF ")) || font->has(sfnt::tag("CFF2")) ||
                      font->has(sfnt::tag("VARC"));
      auto cmap = font->table(sfnt::tag("cmap"));
      if (!outlines || !cmap || cmap->size() < 4) continue;
      hb_face_t* face = hb_face_create(blob, i);
      hb_font_t* hf = hb_font_create(face);
      size_t count = 0;
      for (char32_t c : test) {
        hb_codepoint_t g = 0;
        if (hb_font_get_nominal_glyph(hf, c, &g) && g != 0) ++count;
      }
      hb_font_destroy(hf);
      hb_face_destroy(face);
      auto names = face_names(*font);
      if (count == 0 || !names) continue;
      Best b{count, eq_ascii_ci(names->style, "regular"), preferred(names->family), names->family, i};
      if (!file_best ||
          std::tie(b.count, b.regular, b.pref) > std::tie(file_best->count, file_best->regular, file_best->pref))
        file_best = b;
    }
    hb_blob_destroy(blob);
    if (file_best && (!best || file_best->count > best_count)) {
      best_count = file_best->count;
      base::log::debug(kLog, "interface CJK fallback: {} ({}), {} of {} characters", file_best->family, p.string(),
                       file_best->count, total);
      best = SystemUiFont{file_best->family, std::move(data), file_best->index};
      if (best_count == total) break;
    }
  }
  return best;
}

Face FontDb::loaded_covering(const std::vector<char32_t>& chars, uint32_t exclude) {
  std::vector<Face> cands;
  {
    std::shared_lock g(faces_lock_);
    for (const Face& f : faces_)
      if (f->id != exclude) cands.push_back(f);
  }
  bool rtl = std::any_of(chars.begin(), chars.end(), is_rtl_char);
  auto key = [rtl](const Face& f) {
    return std::tuple(rtl ? rtl_preference(f->family) : size_t(0), f->family != "Source Sans 3", f->italic,
                      base::sat_cast<int32_t>(std::fabs(f->weight - 400.0f)));
  };
  std::stable_sort(cands.begin(), cands.end(), [&](const Face& a, const Face& b) { return key(a) < key(b); });
  for (const Face& f : cands)
    if (std::all_of(chars.begin(), chars.end(), [&](char32_t c) { return f->covers(c); })) return f;
  return nullptr;
}

Face FontDb::fallback_for_east_asian(const std::vector<char32_t>& chars, uint32_t exclude, bool bold, bool italic) {
  if (chars.empty()) return nullptr;
  std::vector<char32_t> keychars = chars;
  std::sort(keychars.begin(), keychars.end());
  keychars.erase(std::unique(keychars.begin(), keychars.end()), keychars.end());
  EastAsianKey key{keychars, exclude, bold, italic};
  size_t n = face_count();
  {
    std::shared_lock g(east_asian_cache_lock_);
    if (east_asian_cache_.stamp == n && !east_asian_cache_.map.empty())
      if (auto it = east_asian_cache_.map.find(key); it != east_asian_cache_.map.end()) return it->second;
  }
  Face found = loaded_covering(keychars, exclude);
  if (!found) {
    for (char32_t c : keychars) {
      if (any_loaded_covers(c, exclude)) continue;
      if (system_fallback(c)) {
        found = loaded_covering(keychars, exclude);
        if (found) break;
      }
    }
  }
  Face result = styled_variant(found, keychars, exclude, bold, italic);
  size_t l = face_count();
  std::unique_lock g(east_asian_cache_lock_);
  auto& c = east_asian_cache_;
  size_t added = c.key_chars + keychars.size() < c.key_chars ? SIZE_MAX : c.key_chars + keychars.size();
  if (c.stamp != l || c.map.size() >= kMaxEastAsianEntries || added > kMaxEastAsianKeyChars) {
    c.map.clear();
    c.stamp = l;
    c.key_chars = 0;
  }
  c.key_chars = c.key_chars + keychars.size() < c.key_chars ? SIZE_MAX : c.key_chars + keychars.size();
  c.map[key] = result;
  return result;
}

}  // namespace folimo::fonts
