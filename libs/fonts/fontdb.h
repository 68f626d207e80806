#pragma once
// The process-wide font database: built-in faces, the system font catalogue,
// faces loaded on demand, user fonts and embedded fonts; family lookup,
// glyph access, fallback by script and East Asian fallback.

#include <array>
#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fonts/color.h"
#include "fonts/fontdb/user.h"
#include "fonts/outline.h"
#include "fonts/sfnt.h"

struct hb_face_t;
struct hb_font_t;

namespace folimo::fonts {

// The bytes of a face's file, shared by every face made from them.
using FontBytes = std::shared_ptr<const std::vector<uint8_t>>;

// A (4-byte axis tag, user-space value) setting of a variable font.
using Variation = std::pair<uint32_t, float>;

struct LocalName {
  std::string language;  // lower-case tag, never English
  std::string name;      // the localised family name
  std::string family;    // the English family it stands for
  bool operator==(const LocalName&) const = default;
};

// A face or named instance found in font data.
struct Found {
  std::string family, style, legacy;
  std::vector<LocalName> local_names;
  std::vector<Variation> variations;
  uint32_t index = 0;
  bool east_asian = false;
};

// One face or named instance of the system catalogue.
struct CatalogEntry {
  std::string family, style, legacy;
  std::vector<LocalName> local_names;
  std::filesystem::path path;
  bool east_asian = false;
};

// A loaded face; shared, never changed after it is shared (except its
// coverage bits, filled once).
class FontFace {
 public:
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  std::vector<int> coords;  // normalised axis coordinates (2.14), empty for a static face
  std::string family, style, legacy;
  std::vector<LocalName> local_names;
  std::vector<Variation> variations;
  FontBytes data;
  double units_per_em = 1, ascent = 0, descent = 0, cap_height = 0, x_height = 0;
  uint32_t id = 0;
  float weight = 400;
  uint32_t index = 0;
  bool italic = false;

  // True when `name` equals the family or legacy family (ASCII case ignored).
  bool named(std::string_view name) const;

  // Glyph access, font units.
  uint32_t glyph_for(char32_t c) const;
  double advance(uint32_t glyph) const;
  bool covers(char32_t c) const;
  std::vector<std::pair<char32_t, uint32_t>> chars() const;
  bool is_east_asian() const;
  bool has_layout_tables() const;
  OutlinePath glyph_outline(uint32_t glyph) const;

  // Colour glyphs.
  bool has_color_glyphs() const;
  std::optional<ColorGlyphData> color_glyph(uint32_t glyph, float size) const;

  // The face's tables; none when its bytes do not open.
  std::optional<sfnt::Font> font() const { return sfnt::open(bytes(), index); }
  std::span<const uint8_t> bytes() const { return {data->data(), data->size()}; }
  // The shaper's prepared face, and its font at the face's variation location
  // (scaled to font units).
  hb_face_t* shaper_data() const { return hb_face_; }
  hb_font_t* instance() const { return hb_font_; }

 private:
  friend std::shared_ptr<FontFace> make_face(FontBytes, uint32_t, std::string, std::string, std::string,
                                             std::vector<Variation>);
  FontFace() = default;

  hb_face_t* hb_face_ = nullptr;
  hb_font_t* hb_font_ = nullptr;
  bool has_gsub_ = false;  // a "GSUB" table of at least 10 bytes
  mutable std::once_flag cov_once_;
  mutable std::unique_ptr<std::array<uint64_t, 1024>> cov_;
};

using Face = std::shared_ptr<const FontFace>;

// A face reference valid until the process ends.
class FaceRef {
 public:
  // The reference of a face; registers it (keeping it alive) on first use.
  static FaceRef of(const Face& face);
  const FontFace* operator->() const { return p_; }
  const FontFace& operator*() const { return *p_; }
  const FontFace* get() const { return p_; }
  bool operator==(const FaceRef&) const = default;
  // "FontFace({family} {style})".
  std::string debug() const;

 private:
  explicit FaceRef(const FontFace* p) : p_(p) {}
  const FontFace* p_;
};

// Builds a face from font bytes; nothing when the face at `index` does not parse.
std::shared_ptr<FontFace> make_face(FontBytes data, uint32_t index, std::string family, std::string style,
                                    std::string legacy, std::vector<Variation> variations);

// The faces and named instances of one font of the data (index `index`).
std::vector<Found> font_faces(std::span<const uint8_t> data, const sfnt::Font& font, uint32_t index);
// The faces and named instances of every font in the data.
std::vector<Found> enumerate_faces(std::span<const uint8_t> data);

struct FaceNames {
  std::string family, style;
  std::optional<std::string> family_id1;
};
std::optional<FaceNames> face_names(const sfnt::Font& font);
// The first non-empty name among the ids (English record preferred).
std::optional<std::string> name(const sfnt::Font& font, std::initializer_list<uint16_t> ids);
std::string legacy_family(std::string_view family, std::string_view style);
bool east_asian_font(const sfnt::Font& font);
float style_weight(std::string_view style);
bool style_italic(std::string_view style);
// Letters and digits of any script, in full lower case.
std::string norm(std::string_view style);

// ASCII case-insensitive equality.
bool eq_ascii_ci(std::string_view a, std::string_view b);

// The desktop system's font folders, in search order.
std::vector<std::filesystem::path> system_font_dirs();
// The whole file, or nothing when it is missing, unreadable or larger than `limit`.
std::optional<std::vector<uint8_t>> read_file_bounded(const std::filesystem::path& path, uint64_t limit);
// The whole file, or nothing when it is missing, unreadable or over 40 MiB.
std::optional<std::vector<uint8_t>> read_fallback_file(const std::filesystem::path& path);
inline constexpr uint64_t kMaxFallbackFileBytes = 41943040;

// True when the wanted language tag matches a local name's tag.
bool name_language_matches(std::string_view wanted, std::string_view have);

struct IndexedFile {
  std::filesystem::path path;
  std::optional<std::vector<std::pair<uint32_t, uint32_t>>> ranges;
  bool loaded = false;
};

class FontDb {
 public:
  // The one database of the process, made on first use.
  static FontDb& global();
  // Sets the folders the global database will scan; false when it exists already.
  static bool set_global_font_dirs(std::vector<std::filesystem::path> dirs);
  // A database with the built-in faces and the given font folders.
  explicit FontDb(std::vector<std::filesystem::path> font_dirs);
  FontDb(const FontDb&) = delete;
  FontDb& operator=(const FontDb&) = delete;

  // Catalogue and loading.
  void ensure_catalog();
  size_t scan_font_dirs();
  void load_cataloged(std::string_view family);
  size_t add_fonts(std::vector<std::vector<uint8_t>> buffers);
  // Adds fonts embedded in a document (decoded font files): the installed
  // faces of their families are loaded first and win over the embedded copies.
  size_t add_document_fonts(std::vector<std::vector<uint8_t>> buffers);

  // Family lookup and lists.
  Face find(std::string_view family, std::string_view style);
  Face face(std::string_view family, std::string_view style);
  Face preview_face(std::string_view family);
  Face unshared_face(std::string_view family);
  std::optional<std::string> english_family(std::string_view name);
  bool has_family(std::string_view name);
  std::vector<std::string> families();
  std::vector<std::string> families_in(std::string_view language);
  std::vector<std::pair<std::string, std::string>> localized_names(std::string_view language);
  std::vector<std::string> east_asian_families();

  // Shared outline of a glyph from the outline cache.
  std::shared_ptr<const OutlinePath> outline(const FontFace& face, uint32_t glyph);

  // Fallback by script.
  Face fallback_styled(char32_t ch, uint32_t exclude, bool bold, bool italic);
  std::pair<Face, size_t> loaded_fallback(char32_t ch, uint32_t exclude);
  bool system_fallback(char32_t ch);

  // East Asian runs.
  Face fallback_for_east_asian(const std::vector<char32_t>& chars, uint32_t exclude, bool bold, bool italic);
  Face loaded_covering(const std::vector<char32_t>& chars, uint32_t exclude);

  // User fonts.
  std::pair<std::vector<UserFont>, std::vector<std::pair<std::string, std::string>>> load_user_fonts(
      const std::filesystem::path& dir);
  std::expected<std::pair<UserFont, std::optional<std::string>>, UserFontError> install_font(
      std::string_view name, std::span<const uint8_t> bytes);
  std::expected<std::vector<UserFont>, UserFontError> remove_user_font(std::string_view family);
  std::expected<UserFont, UserFontError> add_user_faces(std::string_view name, std::vector<uint8_t> bytes,
                                                        std::optional<std::filesystem::path> path);
  std::vector<UserFont> user_fonts();
  std::optional<std::filesystem::path> user_font_dir();
  void fonts_changed();

  // Counters and snapshots.
  uint64_t fonts_generation() const { return fonts_generation_.load(); }
  uint32_t catalog_generation() const { return catalog_generation_.load(); }
  std::vector<Face> faces_snapshot();
  std::vector<CatalogEntry> catalog_snapshot();
  size_t face_count();
  const std::vector<std::filesystem::path>& font_dirs() const { return font_dirs_; }

 private:
  Face find_instance(std::string_view family, std::string_view style);
  bool any_loaded_covers(char32_t ch, uint32_t exclude);
  bool indexed_fallback(char32_t ch);
  Face styled_variant(const Face& plain, const std::vector<char32_t>& chars, uint32_t exclude, bool bold, bool italic);

  std::vector<std::filesystem::path> font_dirs_;

  std::shared_mutex faces_lock_;
  std::vector<Face> faces_;

  std::mutex outlines_lock_;
  std::unordered_map<uint64_t, std::shared_ptr<const OutlinePath>> outlines_;

  struct StyledCache {
    std::unordered_map<uint64_t, Face> map;  // (character << 32 | exclude)
    size_t stamp = 0;
  };
  std::shared_mutex styled_cache_lock_;
  StyledCache styled_cache_;

  struct EastAsianKey {
    std::vector<char32_t> chars;
    uint32_t exclude;
    bool bold, italic;
    bool operator<(const EastAsianKey& o) const {
      return std::tie(chars, exclude, bold, italic) < std::tie(o.chars, o.exclude, o.bold, o.italic);
    }
  };
  struct EastAsianCache {
    std::map<EastAsianKey, Face> map;
    size_t stamp = 0;
    size_t key_chars = 0;
  };
  std::shared_mutex east_asian_cache_lock_;
  EastAsianCache east_asian_cache_;

  std::shared_mutex catalog_lock_;
  std::vector<CatalogEntry> catalog_;

  struct UserFonts {
    std::vector<UserFont> fonts;
    std::optional<std::filesystem::path> dir;
  };
  std::shared_mutex user_lock_;
  UserFonts user_;

  std::atomic<uint64_t> fonts_generation_{0};
  std::once_flag catalog_once_;
  std::mutex load_lock_;

  struct FallbackState {
    std::set<char32_t> missed;
    std::set<std::string> tried;
  };
  std::mutex fallback_state_lock_;
  FallbackState fallback_state_;
  std::mutex styled_lock_;

  struct FileIndex {
    std::vector<IndexedFile> files;
    std::optional<uint32_t> built_for;
  };
  std::mutex file_index_lock_;
  FileIndex file_index_;
  std::atomic<uint32_t> catalog_generation_{0};
};

// Limits of the caches.
inline constexpr size_t kMaxOutlines = 50000;
inline constexpr size_t kMaxStyledEntries = 20000;
inline constexpr size_t kMaxMissed = 65536;
inline constexpr size_t kMaxEastAsianEntries = 4096;
inline constexpr size_t kMaxEastAsianKeyChars = 1048576;

}  // namespace folimo::fonts
