#pragma once
// Short interface texts that mix Arabic and Latin script (labels, captions,
// status lines), put in visual order by a small scheme of our own: Arabic
// letters read right to left, digits and other letters left to right, and
// neutrals follow their neighbours. Each piece is handed to the toolkit's
// text layout in display order, with Arabic runs in logical order so that
// the toolkit joins their letters and sets them right to left by themselves.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/ui.h"

namespace nuvex::dialogs::bidi {

namespace tk = folimo::toolkit;

enum class Class { Rtl, Ltr, Neutral };

// The direction class of a character.
Class class_of(char32_t c);

struct Piece {
  std::string text;
  bool rtl = false;
  bool space = false;  // a single U+0020
  bool operator==(const Piece&) const = default;
};

struct Line {
  std::vector<std::pair<tk::GalleyRef, float>> items;  // galleys and their x, left to right
  float width = 0;
  float height = 0;
};

enum class Tone { Normal, Strong, Weak };

struct ButtonKind {
  enum class Kind { Selectable, Standard, Accent } kind = Kind::Standard;
  bool selected = false;
  static ButtonKind selectable(bool selected) { return {Kind::Selectable, selected}; }
  static ButtonKind standard() { return {Kind::Standard, false}; }
  static ButtonKind accent() { return {Kind::Accent, false}; }
};

// The pieces of a text in logical order; `rtl` is the base direction.
std::vector<Piece> pieces(std::string_view text, bool rtl);
// Piece indices in visual order, left to right.
std::vector<size_t> visual_order(const std::vector<Piece>& pieces, bool rtl);
// The pieces' texts joined in visual order (characters within a piece keep
// their logical order and are not mirrored).
std::string visual_string(std::string_view text, bool rtl);
// The mirrored form of a bracket or quotation mark; others unchanged.
char32_t mirror(char32_t c);
// The galleys that draw a piece, left to right.
std::vector<tk::GalleyRef> piece_galleys(tk::Fonts& fonts, const Piece& piece, const tk::FontId& font,
                                         std::optional<tk::Color32> color = std::nullopt);

struct BidiLayout {
  std::vector<Line> lines;
  float width = 0;
  float height = 0;
  // Lays out `text` with base direction `rtl`, wrapped at `wrap_width` points.
  static BidiLayout make(tk::Fonts& fonts, std::string_view text, bool rtl, const tk::FontId& font, float wrap_width);
  void paint(const tk::Painter& painter, tk::Rect rect, tk::Align align, tk::Color32 color) const;
};

// Draws the text unwrapped, centred on `center`.
void paint_centered(const tk::Painter& painter, std::string_view text, bool rtl, const tk::FontId& font,
                    tk::Color32 color, tk::Pos2 center);

tk::Response label(tk::Ui& ui, std::string_view text, bool rtl, const tk::FontId& font, Tone tone, tk::Align align);
tk::Response button(tk::Ui& ui, std::string_view text, bool rtl, ButtonKind kind, tk::Vec2 min_size);

}  // namespace nuvex::dialogs::bidi
