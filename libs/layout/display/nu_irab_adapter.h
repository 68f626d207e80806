#pragma once
// The colours of grammatical roles and word parts, for light and dark
// display; the page colouring, the analysis panels and their legends share
// them.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "doc/props_color.h"
#include "irab/piece_kind.h"

namespace folimo::layout::display::nu_irab_adapter {

using nuvex::irab::PieceKind;

struct Palette {
  std::map<std::string, doc::Rgb> roles;
  // Part colours in this order: prefix, stem, suffix, subject pronoun,
  // object pronoun, possessive pronoun (not the kinds' code order).
  std::array<doc::Rgb, 6> parts{};

  static Palette light();
  // The light palette with every colour a third of the way to white.
  static Palette dark();

  // The colour of a role; none for a role without one.
  std::optional<doc::Rgb> role(std::string_view name) const;
  // The colour of a kind of word part, looked up by the kind itself.
  doc::Rgb part(PieceKind kind) const;

  bool operator==(const Palette&) const = default;
};

}  // namespace folimo::layout::display::nu_irab_adapter
