#pragma once
// Enclosed characters: one full-width character or up to two half-width
// characters drawn inside a circle, square, triangle or diamond, stored in a
// Word document as an EQ field with the overstrike switch.
//
// The equation module that reads and writes these instructions is not in this
// build yet: until it lands, no instruction is recognised as an enclosure, so
// fields keep the instruction they were read with.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace folimo::doc::eq {

enum class EncloseShape : uint8_t { circle, square, triangle, diamond };

struct Enclosure {
  std::string text;
  bool enlarge = false;
  EncloseShape shape = EncloseShape::circle;

  // The enclosure an EQ field instruction describes; none when it describes
  // none (always none until the equation module lands).
  static std::optional<Enclosure> parse(std::string_view instr);
  // The instruction "eq \o\ac(symbol,text)", without the enlarge switch.
  // Reached only through an enclosure that `parse` gave, so it gives no text
  // until the equation module lands.
  std::string word_instr() const;
  bool operator==(const Enclosure&) const = default;
};

// The shape a single enclosing symbol stands for; none until the equation
// module lands.
std::optional<EncloseShape> enclose_shape_from_symbol(std::string_view symbol);

}  // namespace folimo::doc::eq
