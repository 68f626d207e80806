// Family lookup, instances of variable fonts and family lists.
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "fonts/fontdb.h"
#include "fonts/text.h"

namespace folimo::fonts {
namespace {

std::string lower_full(std::string_view s) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), int32_t(s.size())));
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

std::vector<std::string> sort_dedup(std::vector<std::string> names) {
  std::vector<std::pair<std::string, std::string>> keyed;
  keyed.reserve(names.size());
  for (auto& n : names) keyed.push_back({lower_full(n), std::move(n)});
  std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (auto& [k, n] : keyed)
    if (out.empty() || !eq_ascii_ci(out.back(), n)) out.push_back(std::move(n));
  return out;
}

// Parses a decimal number (optional sign, digits, fraction, exponent).
std::optional<float> parse_float(std::string_view s) {
  if (!s.empty() && s[0] == '+') return std::nullopt;
  float v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// Total order of floats for score comparison.

float style_distance(std::string_view style) {
  std::string n = norm(style);
  if (n == "book" || n == "roman" || n == "normal" || n == "regular") return -1;
  return std::fabs(style_weight(style) - 400) + (style_italic(style) ? 1000 : 0);
}

}  // namespace

Face FontDb::find(std::string_view family, std::string_view style) {
  if (style.find('{') != std::string_view::npos) return find_instance(family, style);
  std::shared_lock g(faces_lock_);
  std::vector<const Face*> cands;
  for (const Face& f : faces_)
    if (eq_ascii_ci(f->family, family)) cands.push_back(&f);
  if (cands.empty())
    for (const Face& f : faces_)
      if (eq_ascii_ci(f->legacy, family)) cands.push_back(&f);
  if (cands.empty()) return nullptr;
  std::string want = norm(style);
  for (const Face* f : cands)
    if (norm((*f)->style) == want) return *f;
  if (cands.size() == 1) return *cands[0];
  float w = style_weight(style);
  bool it = style_italic(style);
  const Face* best = nullptr;
  int32_t best_key = 0;
  for (const Face* f : cands) {
    float score = std::fabs((*f)->weight - w) + ((*f)->italic != it ? 1000.0f : 0.0f);
    int32_t k = text::total_order_key(score);
    if (!best || k < best_key) {
      best = f;
      best_key = k;
    }
  }
  return *best;
}

Face FontDb::find_instance(std::string_view family, std::string_view style) {
  {
    std::shared_lock g(faces_lock_);
    for (const Face& f : faces_)
      if (f->named(family) && f->style == style) return f;
  }
  size_t brace = style.find('{');
  Face base = find(family, text::trim(style.substr(0, brace)));
  if (!base) return nullptr;
  auto font = base->font();
  auto fvar = font ? font->table(sfnt::tag("fvar")) : std::nullopt;
  if (!fvar || fvar->size() < 16 || sfnt::u16(*fvar, 8) == 0) return base;
  std::vector<Variation> settings = base->variations;
  std::string_view rest = style.substr(brace + 1);
  while (!rest.empty() && rest.back() == '}') rest.remove_suffix(1);
  size_t start = 0;
  while (true) {
    size_t comma = rest.find(',', start);
    std::string_view piece =
        rest.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    size_t colon = piece.find(':');
    if (colon == std::string_view::npos) return nullptr;
    std::string t = text::trim(piece.substr(0, colon));
    std::string v = text::trim(piece.substr(colon + 1));
    auto value = parse_float(v);
    if (!value || t.size() != 4) return nullptr;
    uint32_t tg = uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 |
                  uint32_t(uint8_t(t[3]));
    auto it = std::find_if(settings.begin(), settings.end(), [&](const Variation& s) { return s.first == tg; });
    if (it != settings.end())
      it->second = *value;
    else
      settings.push_back({tg, *value});
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  auto inst = make_face(base->data, base->index, base->family, std::string(style), base->legacy, std::move(settings));
  if (!inst) return nullptr;
  inst->local_names = base->local_names;
  Face out = inst;
  std::unique_lock g(faces_lock_);
  faces_.push_back(out);
  return out;
}

namespace {
// The face of last resort: the first built-in file's Regular face.
Face last_resort(const std::vector<Face>& builtins_hint) {
  static Face face = [&] {
    for (const Face& f : builtins_hint)
      if (f->family == "Source Sans 3" && f->style == "Regular") return f;
    std::fprintf(stderr, "nuwrite: the built-in Source Sans 3 Regular font is missing from the data folder\n");
    std::abort();
  }();
  return face;
}
}  // namespace

Face FontDb::face(std::string_view family, std::string_view style) {
  if (Face f = find(family, style)) return f;
  load_cataloged(family);
  if (Face f = find(family, style)) return f;
  if (auto en = english_family(family); en && !eq_ascii_ci(*en, family)) {
    if (Face f = find(*en, style)) return f;
    load_cataloged(*en);
    if (Face f = find(*en, style)) return f;
  }
  if (Face f = find("Source Sans 3", style)) return f;
  if (Face f = find("Source Sans 3", "Regular")) return f;
  {
    std::shared_lock g(faces_lock_);
    if (!faces_.empty()) return faces_.front();
  }
  return last_resort(faces_snapshot());
}

Face FontDb::preview_face(std::string_view family) {
  if (Face f = find(family, "Regular")) return f;
  auto en = english_family(family);
  bool other = en && !eq_ascii_ci(*en, family);
  if (other)
    if (Face f = find(*en, "Regular")) return f;
  if (Face f = unshared_face(family)) return f;
  if (other) return unshared_face(*en);
  return nullptr;
}

Face FontDb::unshared_face(std::string_view family) {
  ensure_catalog();
  std::filesystem::path path;
  std::string fam, sty;
  {
    std::shared_lock g(catalog_lock_);
    std::vector<const CatalogEntry*> cands;
    for (const CatalogEntry& e : catalog_)
      if (eq_ascii_ci(e.family, family)) cands.push_back(&e);
    if (cands.empty())
      for (const CatalogEntry& e : catalog_)
        if (eq_ascii_ci(e.legacy, family)) cands.push_back(&e);
    if (cands.empty()) return nullptr;
    const CatalogEntry* best = nullptr;
    float best_d = 0;
    for (const CatalogEntry* e : cands) {
      float d = style_distance(e->style);
      if (!best || d < best_d) {
        best = e;
        best_d = d;
      }
    }
    path = best->path;
    fam = best->family;
    sty = best->style;
  }
  auto data = read_fallback_file(path);
  if (!data) return nullptr;
  auto bytes = std::make_shared<const std::vector<uint8_t>>(std::move(*data));
  for (Found& f : enumerate_faces({bytes->data(), bytes->size()})) {
    if (!eq_ascii_ci(f.family, fam) || !eq_ascii_ci(f.style, sty)) continue;
    auto face = make_face(bytes, f.index, f.family, f.style, f.legacy, f.variations);
    if (!face) return nullptr;
    face->local_names = std::move(f.local_names);
    return face;
  }
  return nullptr;
}

std::optional<std::string> FontDb::english_family(std::string_view name) {
  {
    std::shared_lock g(faces_lock_);
    for (const Face& f : faces_)
      for (const LocalName& l : f->local_names)
        if (eq_ascii_ci(l.name, name)) return l.family;
  }
  ensure_catalog();
  std::shared_lock g(catalog_lock_);
  for (const CatalogEntry& e : catalog_)
    for (const LocalName& l : e.local_names)
      if (eq_ascii_ci(l.name, name)) return l.family;
  return std::nullopt;
}

bool FontDb::has_family(std::string_view name) {
  {
    std::shared_lock g(faces_lock_);
    for (const Face& f : faces_)
      if (f->named(name)) return true;
  }
  ensure_catalog();
  {
    std::shared_lock g(catalog_lock_);
    for (const CatalogEntry& e : catalog_)
      if (eq_ascii_ci(e.family, name) || eq_ascii_ci(e.legacy, name)) return true;
  }
  return english_family(name).has_value();
}

std::vector<std::string> FontDb::families() {
  std::vector<std::string> names;
  {
    std::shared_lock g(faces_lock_);
    for (const Face& f : faces_) {
      names.push_back(f->family);
      names.push_back(f->legacy);
    }
  }
  ensure_catalog();
  {
    std::shared_lock g(catalog_lock_);
    for (const CatalogEntry& e : catalog_) {
      names.push_back(e.family);
      names.push_back(e.legacy);
    }
  }
  return sort_dedup(std::move(names));
}

std::vector<std::pair<std::string, std::string>> FontDb::localized_names(std::string_view language) {
  std::vector<std::pair<std::string, std::string>> out;
  auto take = [&](const std::vector<LocalName>& names) {
    for (const LocalName& l : names) {
      if (!name_language_matches(language, l.language)) continue;
      bool have = std::any_of(out.begin(), out.end(), [&](auto& p) { return eq_ascii_ci(p.first, l.family); });
      if (!have) out.push_back({l.family, l.name});
    }
  };
  {
    std::shared_lock g(faces_lock_);
    for (const Face& f : faces_) take(f->local_names);
  }
  ensure_catalog();
  std::shared_lock g(catalog_lock_);
  for (const CatalogEntry& e : catalog_) take(e.local_names);
  return out;
}

std::vector<std::string> FontDb::families_in(std::string_view language) {
  std::unordered_map<std::string, std::string> map;
  for (auto& [en, local] : localized_names(language)) map[lower_full(en)] = local;
  std::vector<std::string> names = families();
  for (std::string& n : names)
    if (auto it = map.find(lower_full(n)); it != map.end()) n = it->second;
  return sort_dedup(std::move(names));
}

std::vector<std::string> FontDb::east_asian_families() {
  std::vector<std::string> names;
  {
    std::shared_lock g(faces_lock_);
    for (const Face& f : faces_) {
      auto font = f->font();
      if (font && east_asian_font(*font)) names.push_back(f->family);
    }
  }
  ensure_catalog();
  {
    std::shared_lock g(catalog_lock_);
    for (const CatalogEntry& e : catalog_)
      if (e.east_asian) names.push_back(e.family);
  }
  return sort_dedup(std::move(names));
}

bool name_language_matches(std::string_view wanted, std::string_view have) {
  auto split = [](std::string_view s) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
      if (c == '-' || c == '_') {
        parts.push_back(cur);
        cur.clear();
      } else {
        cur.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
      }
    }
    parts.push_back(cur);
    return parts;
  };
  auto w = split(wanted), h = split(have);
  if (w[0].empty() || w[0] != h[0]) return false;
  if (w[0] == "zh") {
    auto any_of = [](const std::vector<std::string>& p, std::initializer_list<const char*> set) {
      for (auto& x : p)
        for (const char* s : set)
          if (x == s) return true;
      return false;
    };
    bool trad = any_of(w, {"tw", "hk", "mo", "hant"});
    if (trad) return any_of(h, {"tw", "hk", "mo", "hant"});
    return any_of(h, {"cn", "sg", "hans"});
  }
  return true;
}

}  // namespace folimo::fonts
