#pragma once
// The program's look in the toolkit: appearance (light, dark, following the
// system), the visual style made from the theme tokens, spacing and text
// sizes, the interface font definitions, and text drawn with letter tracking.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/painter.h"
#include "ui/nu_theme.h"

namespace folimo::ui {

enum class Appearance { Light, Dark, System };
enum class Animations { System, On, Off };

std::optional<Appearance> appearance_from_code(std::string_view code);
std::optional<Animations> animations_from_code(std::string_view code);

// What the interface needs of the font database: the East Asian interface
// fonts, a system font for characters they lack, and fallback faces.
struct UiFace {
  std::string family;
  std::string second;  // the second identifying string (style or file)
  uint32_t index = 0;
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  std::shared_ptr<const void> handle;  // the source's own face object
  bool same_face(const UiFace& o) const { return family == o.family && second == o.second && index == o.index; }
};
struct CjkFont {
  std::string name1, name2;
  std::shared_ptr<const std::vector<uint8_t>> bytes;
};
struct SystemFont {
  std::string name;
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  uint32_t index = 0;
};

class InterfaceFontSource {
 public:
  virtual ~InterfaceFontSource() = default;
  virtual std::vector<CjkFont> ui_cjk_fonts_for(bool chinese, bool korean) const = 0;
  virtual std::vector<char32_t> ui_uncovered_cjk(const std::vector<std::string>& texts,
                                                 const std::vector<CjkFont>& fonts) const = 0;
  virtual std::optional<SystemFont> system_cjk_ui_font_for(bool chinese, bool korean,
                                                           const std::vector<char32_t>& uncovered) const = 0;
  // A regular face that covers the character.
  virtual std::optional<UiFace> fallback_styled(char32_t c) const = 0;
  virtual bool covers(const UiFace& face, char32_t c) const = 0;
};

// The process's font database (the compiled-in East Asian fonts, the system's
// fonts and its per-script fallback).
const InterfaceFontSource& font_database();
// A source with no fonts that covers nothing (tests, tools).
const InterfaceFontSource& no_font_database();

// The size limit of a face added for text being composed.
inline constexpr size_t kMaxPreeditFaceBytes = 16 * 1024 * 1024;
inline constexpr float kTrackingEpsilon = 0.000001f;

namespace theme {

// Installs the program's light and dark styles and the appearance.
void apply(toolkit::Context& ctx, Appearance appearance);

}  // namespace theme

// The toolkit visuals for a set of tokens.
toolkit::Visuals visuals(const Tokens& tokens);
// A font of the "semibold" family at `size`.
toolkit::FontId semibold(float size);
// The interface's font definitions: the embedded fonts, East Asian fonts for
// the language, and an Arabic fallback.
toolkit::FontDefinitions font_definitions_language(bool chinese, bool korean, bool system_cjk,
                                                   const InterfaceFontSource& source = font_database());
void add_fallback_faces(toolkit::FontDefinitions& defs, const std::vector<UiFace>& faces);
std::vector<UiFace> faces_for_preedit(std::string_view text, const std::vector<UiFace>& in_use,
                                      const InterfaceFontSource& source = font_database());
bool definitions_bind_interface_families(const toolkit::FontDefinitions& defs);
bool interface_families_bound(toolkit::Context& ctx);

// Text with letter tracking (points between letters).
toolkit::Rect paint_text(const toolkit::Painter& painter, toolkit::Align2 anchor, toolkit::Pos2 pos,
                         const std::string& text, const toolkit::FontId& font, toolkit::Color32 color, float tracking);
float text_width(toolkit::Context& ctx, const std::string& text, const toolkit::FontId& font, toolkit::Color32 color,
                 float tracking);
toolkit::LayoutJob tracked_job(const std::string& text, const toolkit::FontId& font, toolkit::Color32 color,
                               float tracking);

}  // namespace folimo::ui
