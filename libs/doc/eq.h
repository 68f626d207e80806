#pragma once
// Enclosed characters: one full-width character or up to two half-width
// characters drawn inside a circle, square, triangle or diamond, stored in a
// Word document as an EQ field with the overstrike switch
// ("eq \o\ac(○,12)", optionally followed by "\* enlarge").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace folimo::doc::eq {

enum class EncloseShape : uint8_t { circle, square, triangle, diamond };
// shrink: the text is shrunk into the symbol; enlarge: the symbol grows.
enum class EncloseStyle : uint8_t { shrink, enlarge };

// An overstrike field may hold at most this many arguments.
inline constexpr size_t kMaxOverstrikeArgs = 16;

// The shape of one enclosing symbol (white space trimmed), or none.
std::optional<EncloseShape> enclose_shape_from_symbol(std::string_view symbol);
// "circle", "square", "triangle", "diamond" (ASCII case ignored, trimmed).
std::optional<EncloseShape> enclose_shape_parse(std::string_view name);
// "shrink", "enlarge" (ASCII case ignored, trimmed).
std::optional<EncloseStyle> enclose_style_parse(std::string_view name);
// The symbol written for a shape.
std::string_view enclose_symbol(EncloseShape shape);

struct Enclosure {
  std::string text;
  bool enlarge = false;
  EncloseShape shape = EncloseShape::circle;

  // The enclosure an EQ field instruction describes; none when it describes
  // none.
  static std::optional<Enclosure> parse(std::string_view instr);
  // The instruction "eq \o\ac(symbol,text)" with the text escaped; without
  // the enlarge switch, which callers append.
  std::string word_instr() const;
  bool operator==(const Enclosure&) const = default;
};

// A parsed overstrike field: its arguments (display text) and alignment.
struct Overstrike {
  std::vector<std::string> args;
  uint8_t align = 1;  // 0 left, 1 centre, 2 right
  bool operator==(const Overstrike&) const = default;
};
std::optional<Overstrike> parse_overstrike(std::string_view instr);
// The display text of one raw overstrike argument: brackets dropped, escapes
// resolved, nested switches skipped ("\s\up8(x)" gives "x").
std::string arg_text(std::string_view raw);

// Whether a text can be enclosed: one printable character, or two that are
// not wide.
bool fits_enclosure(std::string_view text);

}  // namespace folimo::doc::eq
