#pragma once
// Fonts the user adds: their records, errors, file decoding and file naming.
// The operations that change the database are FontDb members (fontdb.h).

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace folimo::fonts {

// Largest font file accepted, and largest decoded WOFF or WOFF2 result.
inline constexpr uint64_t kMaxFontFileBytes = 52428800;
inline constexpr uint64_t kMaxDecodedFontBytes = 134217728;
// Most recorded user fonts, and most faces in one added file.
inline constexpr size_t kMaxUserFonts = 1000;
inline constexpr size_t kMaxUserFaces = 256;

// One added font file.
struct UserFont {
  std::string file;                                              // name in the user font folder
  std::vector<std::pair<std::string, std::string>> faces_added;  // (family, style)
  std::vector<uint32_t> ids;                                     // face ids, same order
  std::optional<std::filesystem::path> path;                     // the stored file; none for this run only

  // Distinct family names of faces_added (ASCII case ignored; first form wins).
  std::vector<std::string> families() const;
  bool operator==(const UserFont&) const = default;
};

// Why a font was refused; message() gives its display text.
struct UserFontError {
  struct Empty {};
  struct TooLarge {
    uint64_t bytes;
  };
  struct NotAFont {};
  struct WebFont {
    std::string reason;
  };
  struct Unreadable {
    std::string reason;
  };
  struct AlreadyAvailable {
    std::vector<std::string> families;
  };
  struct TooMany {};
  struct NotAdded {
    std::string family;
  };
  std::variant<Empty, TooLarge, NotAFont, WebFont, Unreadable, AlreadyAvailable, TooMany, NotAdded> v;

  std::string message() const;
};

enum class FontKind : uint8_t { TrueType, OpenType, Collection, Woff, Woff2 };

// The kind of font file from its first four bytes.
std::optional<FontKind> sniff(std::span<const uint8_t> bytes);

// TrueType or OpenType bytes from a font file (WOFF and WOFF2 decoded).
std::expected<std::vector<uint8_t>, UserFontError> decode_font_file(std::span<const uint8_t> bytes);

// True for names ending in .ttf, .otf, .ttc, .otc, .woff or .woff2 (any case).
bool is_font_file_name(std::string_view name);

// The file name an added font is stored under.
std::string stored_name(std::string_view name, std::span<const uint8_t> bytes);

// `name`, or a "-N" variant that no recorded font uses (ASCII case ignored).
std::string unique_name(std::string_view name, const std::vector<UserFont>& fonts);

// Stores bytes in the folder under `name` or a free "-N" variant, never
// replacing an existing file; returns the stored file's path.
std::expected<std::filesystem::path, std::string> write_unique(const std::filesystem::path& dir, std::string_view name,
                                                               std::span<const uint8_t> bytes);

}  // namespace folimo::fonts
