// Face records and font names.
#include <hb-ot.h>
#include <hb.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "fonts/fontdb.h"
#include "fonts/text.h"

namespace folimo::fonts {
namespace {

using sfnt::tag;
using sfnt::u16;
using sfnt::u32;

std::atomic<uint32_t> NEXT_ID{1};

// Windows language ids of the name table, as language tags.
struct Lcid {
  uint16_t id;
  const char* tag;
};
constexpr Lcid kLcids[] = {
    {0x0401, "ar-SA"},      {0x0801, "ar-IQ"},      {0x0C01, "ar-EG"},      {0x1001, "ar-LY"}, {0x1401, "ar-DZ"},
    {0x1801, "ar-MA"},      {0x2001, "ar-OM"},      {0x3801, "ar-AE"},      {0x0402, "bg-BG"}, {0x0403, "ca-ES"},
    {0x0404, "zh-TW"},      {0x0804, "zh-CN"},      {0x0C04, "zh-HK"},      {0x1004, "zh-SG"}, {0x1404, "zh-MO"},
    {0x0405, "cs-CZ"},      {0x0406, "da-DK"},      {0x0407, "de-DE"},      {0x0807, "de-CH"}, {0x0C07, "de-AT"},
    {0x0408, "el-GR"},      {0x0409, "en-US"},      {0x0809, "en-GB"},      {0x0C09, "en-AU"}, {0x1009, "en-CA"},
    {0x040A, "es-ES"},      {0x080A, "es-MX"},      {0x0C0A, "es-ES"},      {0x040B, "fi-FI"}, {0x040C, "fr-FR"},
    {0x080C, "fr-BE"},      {0x0C0C, "fr-CA"},      {0x100C, "fr-CH"},      {0x040D, "he-IL"}, {0x040E, "hu-HU"},
    {0x040F, "is-IS"},      {0x0410, "it-IT"},      {0x0411, "ja-JP"},      {0x0412, "ko-KR"}, {0x0413, "nl-NL"},
    {0x0813, "nl-BE"},      {0x0414, "nb-NO"},      {0x0814, "nn-NO"},      {0x0415, "pl-PL"}, {0x0416, "pt-BR"},
    {0x0816, "pt-PT"},      {0x0418, "ro-RO"},      {0x0419, "ru-RU"},      {0x041A, "hr-HR"}, {0x081A, "sr-Latn-CS"},
    {0x0C1A, "sr-Cyrl-CS"}, {0x041B, "sk-SK"},      {0x041C, "sq-AL"},      {0x041D, "sv-SE"}, {0x041E, "th-TH"},
    {0x041F, "tr-TR"},      {0x0420, "ur-PK"},      {0x0421, "id-ID"},      {0x0422, "uk-UA"}, {0x0423, "be-BY"},
    {0x0424, "sl-SI"},      {0x0425, "et-EE"},      {0x0426, "lv-LV"},      {0x0427, "lt-LT"}, {0x0429, "fa-IR"},
    {0x042A, "vi-VN"},      {0x042B, "hy-AM"},      {0x042C, "az-Latn-AZ"}, {0x042D, "eu-ES"}, {0x042F, "mk-MK"},
    {0x0436, "af-ZA"},      {0x0437, "ka-GE"},      {0x0439, "hi-IN"},      {0x043E, "ms-MY"}, {0x043F, "kk-KZ"},
    {0x0441, "sw-KE"},      {0x0443, "uz-Latn-UZ"}, {0x0445, "bn-IN"},      {0x0446, "pa-IN"}, {0x0447, "gu-IN"},
    {0x0448, "or-IN"},      {0x0449, "ta-IN"},      {0x044A, "te-IN"},      {0x044B, "kn-IN"}, {0x044C, "ml-IN"},
    {0x044E, "mr-IN"},      {0x0450, "mn-MN"},      {0x0451, "bo-CN"},      {0x0453, "km-KH"}, {0x0454, "lo-LA"},
    {0x0456, "gl-ES"},      {0x045A, "syr-SY"},     {0x045B, "si-LK"},      {0x0461, "ne-NP"}, {0x0463, "ps-AF"},
    {0x0464, "fil-PH"},     {0x048C, "prs-AF"},
};

struct NameRecord {
  uint16_t platform, encoding, language, name_id;
  size_t offset, length;  // within the table
};

struct NameTable {
  sfnt::Bytes table;
  std::vector<NameRecord> records;
};

NameTable read_name_table(const sfnt::Font& font) {
  NameTable t;
  auto b = font.table(tag("name"));
  if (!b || b->size() < 6) return t;
  t.table = *b;
  uint16_t count = u16(*b, 2);
  size_t storage = u16(*b, 4);
  for (size_t i = 0; i < count; ++i) {
    size_t r = 6 + i * 12;
    if (r + 12 > b->size()) break;
    t.records.push_back(
        {u16(*b, r), u16(*b, r + 2), u16(*b, r + 4), u16(*b, r + 6), storage + u16(*b, r + 10), u16(*b, r + 8)});
  }
  return t;
}

// The record's text, or nothing when it cannot be located or decoded.
std::optional<std::string> decode_record(const NameTable& t, const NameRecord& r) {
  if (r.offset + r.length > t.table.size()) return std::nullopt;
  const uint8_t* p = t.table.data() + r.offset;
  if (r.platform == 0 || r.platform == 3) {
    if (r.length % 2) return std::nullopt;
    std::u16string s;
    for (size_t i = 0; i + 1 < r.length; i += 2) s.push_back(char16_t(p[i] << 8 | p[i + 1]));
    std::string out;
    icu::UnicodeString(false, reinterpret_cast<const UChar*>(s.data()), int32_t(s.size())).toUTF8String(out);
    return out;
  }
  if (r.platform == 1 && r.encoding == 0) {
    UErrorCode err = U_ZERO_ERROR;
    icu::UnicodeString u(reinterpret_cast<const char*>(p), int32_t(r.length), "macintosh");
    (void)err;
    std::string out;
    u.toUTF8String(out);
    return out;
  }
  return std::nullopt;
}

// The record's language tag; nothing when the language is not recognised.
std::optional<std::string> record_language(const NameRecord& r) {
  if (r.platform == 3) {
    for (const Lcid& l : kLcids)
      if (l.id == r.language) return std::string(l.tag);
    return std::nullopt;
  }
  if (r.platform == 1 && r.encoding == 0 && r.language == 0) return std::string("en-US");
  return std::nullopt;
}

bool is_english(const NameRecord& r) {
  if (r.platform == 3) return (r.language & 0x3FF) == 0x09;
  return r.platform == 1 && r.language == 0;
}

std::optional<std::string> name_of(const NameTable& t, uint16_t id) {
  std::optional<std::string> first;
  bool tried_first = false;
  for (const NameRecord& r : t.records) {
    if (r.name_id != id) continue;
    if (is_english(r)) {
      if (auto s = decode_record(t, r)) return s;
    }
    if (!tried_first) {
      if (auto s = decode_record(t, r)) {
        first = std::move(s);
        tried_first = true;
      }
    }
  }
  return first;
}

std::optional<std::string> name_in(const NameTable& t, std::initializer_list<uint16_t> ids) {
  for (uint16_t id : ids) {
    auto s = name_of(t, id);
    if (s && !s->empty()) return s;
  }
  return std::nullopt;
}

// The first `n` characters of a UTF-8 text.
std::string first_chars(std::string_view s, size_t n) {
  size_t i = 0;
  for (size_t k = 0; k < n && i < s.size(); ++k) i = base::utf8::next_char_start(s, i);
  return std::string(s.substr(0, i));
}

struct Fvar {
  std::vector<uint32_t> axes;
  struct Instance {
    uint16_t subfamily;
    std::vector<float> coords;
  };
  std::vector<Instance> instances;
};

std::optional<Fvar> read_fvar(const sfnt::Font& font) {
  auto b = font.table(tag("fvar"));
  if (!b || b->size() < 16) return std::nullopt;
  size_t axes_at = u16(*b, 4);
  size_t axis_count = u16(*b, 8), axis_size = u16(*b, 10);
  size_t inst_count = u16(*b, 12), inst_size = u16(*b, 14);
  Fvar f;
  if (axis_size < 20) return f;
  for (size_t i = 0; i < axis_count; ++i) {
    size_t at = axes_at + i * axis_size;
    if (at + 20 > b->size()) return f;
    f.axes.push_back(u32(*b, at));
  }
  size_t inst_at = axes_at + axis_count * axis_size;
  for (size_t i = 0; i < inst_count; ++i) {
    size_t at = inst_at + i * inst_size;
    if (inst_size < 4 + 4 * axis_count || at + 4 + 4 * axis_count > b->size()) continue;
    Fvar::Instance in{u16(*b, at), {}};
    for (size_t a = 0; a < axis_count; ++a) in.coords.push_back(float(int32_t(u32(*b, at + 4 + 4 * a))) / 65536.0f);
    f.instances.push_back(std::move(in));
  }
  return f;
}

float setting(const std::vector<Variation>& v, uint32_t t, bool* found) {
  for (auto& [k, val] : v)
    if (k == t) {
      *found = true;
      return val;
    }
  *found = false;
  return 0;
}

}  // namespace

bool eq_ascii_ci(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string norm(std::string_view style) {
  icu::UnicodeString kept;
  icu::UnicodeString in = icu::UnicodeString::fromUTF8(icu::StringPiece(style.data(), int32_t(style.size())));
  for (int32_t i = 0; i < in.length();) {
    UChar32 c = in.char32At(i);
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || u_getNumericValue(c) != U_NO_NUMERIC_VALUE) kept.append(c);
    i += U16_LENGTH(c);
  }
  kept.toLower(icu::Locale::getRoot());
  std::string out;
  kept.toUTF8String(out);
  return out;
}

float style_weight(std::string_view style) {
  static const std::pair<std::vector<const char*>, float> table[] = {
      {{"extralight", "ultralight"}, 200},
      {{"semibold", "demibold"}, 600},
      {{"extrabold", "ultrabold"}, 800},
      {{"hairline", "thin"}, 100},
      {{"light"}, 300},
      {{"medium"}, 500},
      {{"bold"}, 700},
      {{"black"}, 900},
      {{"heavy"}, 900},
  };
  std::string n = norm(style);
  for (auto& [words, w] : table)
    for (const char* k : words)
      if (n.find(k) != std::string::npos) return w;
  return 400;
}

bool style_italic(std::string_view style) {
  std::string n = norm(style);
  return n.find("italic") != std::string::npos || n.find("oblique") != std::string::npos || n == "it";
}

std::string legacy_family(std::string_view family, std::string_view style) {
  std::string_view s = style.substr(0, style.find('{'));
  std::string rest = text::trim(s);
  std::vector<std::string> words;
  size_t i = 0;
  auto ws = [](char c) { return text::is_ws(uint8_t(c)); };
  while (i < rest.size()) {
    while (i < rest.size() && ws(rest[i])) ++i;
    size_t j = i;
    while (j < rest.size() && !ws(rest[j])) ++j;
    if (j > i) {
      std::string w = rest.substr(i, j - i);
      std::string l = text::ascii_lower(w);
      if (l != "bold" && l != "italic" && l != "normal" && l != "oblique" && l != "regular") words.push_back(w);
    }
    i = j;
  }
  if (words.empty()) return std::string(family);
  std::string joined;
  for (auto& w : words) {
    if (!joined.empty()) joined += ' ';
    joined += w;
  }
  return fmt::format("{} {}", family, joined);
}

std::optional<std::string> name(const sfnt::Font& font, std::initializer_list<uint16_t> ids) {
  return name_in(read_name_table(font), ids);
}

std::optional<FaceNames> face_names(const sfnt::Font& font) {
  NameTable t = read_name_table(font);
  auto family = name_in(t, {16, 1});
  if (!family) return std::nullopt;
  FaceNames n;
  n.family = *family;
  n.style = name_in(t, {17, 2}).value_or("Regular");
  n.family_id1 = name_in(t, {1});
  return n;
}

namespace {
bool maps_all_ideographs(const sfnt::Font& font, hb_face_t* face) {
  (void)font;
  hb_font_t* f = hb_font_create(face);
  bool all = true;
  for (char32_t c : {U'\u4E2D', U'\u56FD', U'\u65E5'}) {
    hb_codepoint_t g = 0;
    if (!hb_font_get_nominal_glyph(f, c, &g) || g == 0) {
      all = false;
      break;
    }
  }
  hb_font_destroy(f);
  return all;
}

hb_face_t* hb_face_over(std::span<const uint8_t> data, uint32_t index) {
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(data.data()), unsigned(data.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, index);
  hb_blob_destroy(blob);
  return face;
}

// The code-page test of the OS/2 table; nothing when it does not apply.
std::optional<bool> east_asian_code_pages(const sfnt::Font& font) {
  auto os2 = font.table(tag("OS/2"));
  if (os2 && os2->size() >= 82 && u16(*os2, 0) != 0) {
    uint32_t range1 = u32(*os2, 78);
    if (range1 != 0) return (range1 & (0x1Fu << 17)) != 0;
  }
  return std::nullopt;
}
}  // namespace

bool east_asian_font(const sfnt::Font& font) {
  if (auto cp = east_asian_code_pages(font)) return *cp;
  auto cmap = font.table(tag("cmap"));
  if (!cmap || cmap->size() < 4) return false;
  // A face of its own over just this font's bytes (the index is not known here,
  // so the tables are reached through a single-font view).
  hb_face_t* face = hb_face_create_for_tables(
      [](hb_face_t*, hb_tag_t t, void* user) -> hb_blob_t* {
        auto* f = static_cast<const sfnt::Font*>(user);
        auto b = f->table(t);
        if (!b) return nullptr;
        return hb_blob_create(reinterpret_cast<const char*>(b->data()), unsigned(b->size()), HB_MEMORY_MODE_READONLY,
                              nullptr, nullptr);
      },
      const_cast<sfnt::Font*>(&font), nullptr);
  bool r = maps_all_ideographs(font, face);
  hb_face_destroy(face);
  return r;
}

std::vector<Found> font_faces(std::span<const uint8_t> data, const sfnt::Font& font, uint32_t index) {
  (void)data;
  NameTable t = read_name_table(font);
  auto family = name_in(t, {16, 1});
  if (!family) return {};
  std::string style = name_in(t, {17, 2}).value_or("Regular");
  std::optional<std::string> family1 = name_in(t, {1});

  bool has16 = std::any_of(t.records.begin(), t.records.end(), [](const NameRecord& r) { return r.name_id == 16; });
  std::vector<LocalName> locals;
  for (uint16_t id : {uint16_t(16), uint16_t(1)}) {
    std::optional<std::string> english;
    if (id == 16) {
      english = *family;
    } else {
      english = has16 ? family1 : family;
    }
    if (!english) continue;
    for (const NameRecord& r : t.records) {
      if (locals.size() >= 64) break;
      if (r.name_id != id) continue;
      auto text = decode_record(t, r);
      if (!text) break;
      auto lang = record_language(r);
      if (!lang) continue;
      std::string l = text::ascii_lower(*lang);
      if (l == "en" || l.starts_with("en-")) continue;
      std::string n = text::trim(first_chars(*text, 128));
      if (n.empty() || eq_ascii_ci(n, *english)) continue;
      bool dup =
          std::any_of(locals.begin(), locals.end(), [&](const LocalName& x) { return x.language == l && x.name == n; });
      if (dup) continue;
      locals.push_back({l, n, *english});
    }
  }

  bool ea = east_asian_font(font);
  std::vector<Found> out;
  if (auto fvar = read_fvar(font)) {
    for (const Fvar::Instance& in : fvar->instances) {
      auto iname = name_in(t, {in.subfamily});
      if (!iname) continue;
      bool dup = std::any_of(out.begin(), out.end(), [&](const Found& f) { return eq_ascii_ci(f.style, *iname); });
      if (dup) continue;
      Found f;
      f.family = *family;
      f.style = *iname;
      f.legacy = legacy_family(*family, *iname);
      for (const LocalName& ln : locals)
        if (eq_ascii_ci(ln.family, *family)) f.local_names.push_back(ln);
      for (size_t a = 0; a < fvar->axes.size(); ++a) f.variations.push_back({fvar->axes[a], in.coords[a]});
      f.index = index;
      f.east_asian = ea;
      out.push_back(std::move(f));
    }
  }
  if (!out.empty()) return out;
  Found f;
  f.family = *family;
  f.style = style;
  f.legacy = family1 && !eq_ascii_ci(*family1, *family) ? *family1 : legacy_family(*family, style);
  f.local_names = std::move(locals);
  f.index = index;
  f.east_asian = ea;
  out.push_back(std::move(f));
  return out;
}

std::vector<Found> enumerate_faces(std::span<const uint8_t> data) {
  uint32_t n = sfnt::face_count(data);
  std::vector<Found> out;
  for (uint32_t i = 0; i < n; ++i) {
    auto font = sfnt::open(data, i);
    if (!font || !sfnt::parses(*font)) continue;
    auto found = font_faces(data, *font, i);
    for (auto& f : found) out.push_back(std::move(f));
  }
  return out;
}

FontFace::~FontFace() {
  if (hb_font_) hb_font_destroy(hb_font_);
  if (hb_face_) hb_face_destroy(hb_face_);
}

bool FontFace::named(std::string_view name) const { return eq_ascii_ci(name, family) || eq_ascii_ci(name, legacy); }

std::shared_ptr<FontFace> make_face(FontBytes data, uint32_t index, std::string family, std::string style,
                                    std::string legacy, std::vector<Variation> variations) {
  if (!data) return nullptr;
  std::span<const uint8_t> bytes(data->data(), data->size());
  auto font = sfnt::open(bytes, index);
  if (!font || !sfnt::parses(*font)) return nullptr;

  std::shared_ptr<FontFace> f(new FontFace());
  f->hb_face_ = hb_face_over(bytes, index);
  hb_face_make_immutable(f->hb_face_);
  f->hb_font_ = hb_font_create(f->hb_face_);
  if (!variations.empty()) {
    std::vector<hb_variation_t> vs;
    for (auto& [t, v] : variations) vs.push_back({t, v});
    hb_font_set_variations(f->hb_font_, vs.data(), unsigned(vs.size()));
    unsigned n = 0;
    const int* c = hb_font_get_var_coords_normalized(f->hb_font_, &n);
    f->coords.assign(c, c + n);
  }
  hb_font_make_immutable(f->hb_font_);

  auto gsub = font->table(tag("GSUB"));
  f->has_gsub_ = gsub && gsub->size() >= 10;
  auto head = font->table_or_empty(tag("head"));
  uint16_t upem = u16(head, 18);
  f->units_per_em = upem == 0 ? 1.0 : double(upem);
  hb_position_t asc = 0, desc = 0, cap = 0, xh = 0;
  if (!hb_ot_metrics_get_position(f->hb_font_, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &asc))
    asc = sfnt::i16(font->table_or_empty(tag("hhea")), 4);
  if (!hb_ot_metrics_get_position(f->hb_font_, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &desc))
    desc = sfnt::i16(font->table_or_empty(tag("hhea")), 6);
  f->ascent = asc;
  f->descent = -double(desc);
  bool has_cap = hb_ot_metrics_get_position(f->hb_font_, HB_OT_METRICS_TAG_CAP_HEIGHT, &cap);
  bool has_x = hb_ot_metrics_get_position(f->hb_font_, HB_OT_METRICS_TAG_X_HEIGHT, &xh);
  f->cap_height = has_cap && cap > 0 ? double(cap) : 0.72 * f->ascent;
  f->x_height = has_x && xh > 0 ? double(xh) : 0.5 * f->ascent;

  // The face's own weight and slant.
  float own_weight = 400;
  bool own_slanted = false;
  auto os2 = font->table(tag("OS/2"));
  if (os2 && os2->size() >= 78) {
    own_weight = u16(*os2, 4);
    uint16_t sel = u16(*os2, 62);
    own_slanted = (sel & 1) || (sel & (1 << 9));
  } else if (head.size() >= 54) {
    uint16_t mac = u16(head, 44);
    own_weight = (mac & 1) ? 700 : 400;
    own_slanted = mac & 2;
  }
  bool found = false;
  if (variations.empty()) {
    f->weight = own_weight;
  } else {
    float w = setting(variations, tag("wght"), &found);
    f->weight = found ? w : style_weight(style);
  }
  float ital = setting(variations, tag("ital"), &found);
  if (found) {
    f->italic = ital >= 0.5f;
  } else {
    float slnt = setting(variations, tag("slnt"), &found);
    if (found)
      f->italic = std::fabs(slnt) > 0.1f;
    else
      f->italic = own_slanted ? true : style_italic(style);
  }

  f->family = std::move(family);
  f->style = std::move(style);
  f->legacy = std::move(legacy);
  f->variations = std::move(variations);
  f->data = std::move(data);
  f->index = index;
  f->id = NEXT_ID.fetch_add(1);
  return f;
}

namespace {
std::shared_mutex& leaked_lock() {
  static auto* m = new std::shared_mutex();
  return *m;
}
std::vector<Face>& leaked() {
  static auto* v = new std::vector<Face>();
  return *v;
}
}  // namespace

FaceRef FaceRef::of(const Face& face) {
  {
    std::shared_lock g(leaked_lock());
    auto& l = leaked();
    if (face->id < l.size() && l[face->id]) return FaceRef(l[face->id].get());
  }
  std::unique_lock g(leaked_lock());
  auto& l = leaked();
  if (l.size() <= face->id) l.resize(size_t(face->id) + 1);
  if (!l[face->id]) l[face->id] = face;
  return FaceRef(l[face->id].get());
}

std::string FaceRef::debug() const { return fmt::format("FontFace({} {})", p_->family, p_->style); }

}  // namespace folimo::fonts
