#pragma once
// East Asian fallback for whole runs (FontDb::fallback_for_east_asian, in
// fontdb.h) and the interface's CJK font: the compiled-in font table and the
// search of the system font files.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace folimo::fonts {

// One compiled-in font of the optional font bundle.
struct BreltFont {
  std::string_view family;
  std::string_view style;
  std::vector<std::string_view> scripts;  // "Jpan", "Hans", "Kore"
  std::span<const uint8_t> data;
};

// The compiled-in font table (empty in a build without the font bundle).
std::span<const BreltFont> brelt_fonts();

// The compiled-in Japanese fonts: Mincho families first, Regular first.
std::vector<const BreltFont*> japanese_document_fonts();
// The compiled-in Japanese fonts for the interface: BIZ UDPGothic first, then
// the wanted weight first.
std::vector<const BreltFont*> japanese_ui_fonts(bool bold);
// At most one Regular compiled-in font per CJK language, in language order.
std::vector<const BreltFont*> ui_cjk_fonts_for(bool chinese, bool korean);
// The sorted distinct CJK characters of the texts that none of the fonts maps.
std::vector<char32_t> ui_uncovered_cjk(const std::vector<std::string>& texts,
                                       const std::vector<const BreltFont*>& fonts);
// True for the CJK ranges of the interface check.
bool is_ui_cjk(char32_t c);

struct SystemUiFont {
  std::string family;
  std::vector<uint8_t> data;
  uint32_t index = 0;
};

// The installed font file and face that cover most of the characters.
std::optional<SystemUiFont> system_cjk_ui_font_for(bool chinese, bool korean, const std::vector<char32_t>& chars);

}  // namespace folimo::fonts
