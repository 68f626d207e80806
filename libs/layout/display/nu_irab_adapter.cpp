#include "layout/display/nu_irab_adapter.h"

namespace folimo::layout::display::nu_irab_adapter {

namespace {

constexpr doc::Rgb hex(uint32_t v) { return {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }

doc::Rgb lighten(doc::Rgb c) {
  auto f = [](uint8_t v) { return uint8_t(v + (255 - v) / 3); };
  return {f(c.r), f(c.g), f(c.b)};
}

// Indices into Palette::parts.
enum Slot : size_t { kPrefix, kStem, kSuffix, kSubject, kObject, kPossessive };

}  // namespace

Palette Palette::light() {
  Palette p;
  p.roles = {
      {"Fiil", hex(0x0072B2)},       {"Fail", hex(0xD55E00)},       {"NaibFail", hex(0xD55E00)},
      {"MafulBihi", hex(0xCC79A7)},  {"Mubtada", hex(0x009E73)},    {"Khabar", hex(0xB07800)},
      {"IsmInna", hex(0x009E73)},    {"KhabarInna", hex(0xB07800)}, {"IsmKana", hex(0x009E73)},
      {"KhabarKana", hex(0xB07800)}, {"MudafIlayh", hex(0x2E8BC0)}, {"Majrur", hex(0x7A5C2E)},
      {"Naat", hex(0xB07800)},       {"Harf", hex(0x6E6E6E)},
  };
  p.parts[kPrefix] = hex(0xE69F00);
  p.parts[kStem] = hex(0x0072B2);
  p.parts[kSuffix] = hex(0x009E73);
  p.parts[kSubject] = hex(0xD55E00);
  p.parts[kObject] = hex(0xCC79A7);
  p.parts[kPossessive] = hex(0x56B4E9);
  return p;
}

Palette Palette::dark() {
  Palette p = light();
  for (auto& [name, c] : p.roles) c = lighten(c);
  for (auto& c : p.parts) c = lighten(c);
  return p;
}

std::optional<doc::Rgb> Palette::role(std::string_view name) const {
  auto it = roles.find(std::string(name));
  if (it == roles.end()) return std::nullopt;
  return it->second;
}

doc::Rgb Palette::part(PieceKind kind) const {
  // The table's order differs from the kinds' codes, so map by kind.
  switch (kind) {
    case PieceKind::Prefix:
      return parts[kPrefix];
    case PieceKind::Suffix:
      return parts[kSuffix];
    case PieceKind::PronounSubject:
      return parts[kSubject];
    case PieceKind::PronounObject:
      return parts[kObject];
    case PieceKind::PronounPossessive:
      return parts[kPossessive];
    case PieceKind::Stem:
      break;
  }
  return parts[kStem];
}

}  // namespace folimo::layout::display::nu_irab_adapter
