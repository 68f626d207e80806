#include "layout/display/nu_direra_spelling.h"

#include "base/utf8.h"
#include "layout/display/draw.h"

namespace folimo::layout::display::nu_direra_spelling {

namespace {

bool arabic_letter(char32_t c) {
  return (c >= 0x0621 && c <= 0x063A) || (c >= 0x0641 && c <= 0x064A) || c == 0x066E || c == 0x066F || c == 0x0671;
}

}  // namespace

MarkStyle style(uint8_t kind, std::optional<std::string_view> text, size_t start, size_t end) {
  if (kind == 1) return {line_style::double_, doc::Rgb{0x2B, 0x57, 0xC0}, 0.8f};
  if (kind != 0) return {line_style::dotted, doc::Rgb{0x8A, 0x6D, 0x3B}, 0.8f};
  MarkStyle wavy{line_style::wavy, doc::Rgb{0xE0, 0x24, 0x24}, 0.8f};
  if (!text || start > end || end > text->size()) return wavy;
  if (!base::utf8::is_char_boundary(*text, start) || !base::utf8::is_char_boundary(*text, end)) return wavy;
  for (size_t i = start; i < end; i = base::utf8::next_char_start(*text, i)) {
    auto d = base::utf8::decode(*text, i);
    if (d && arabic_letter(d->cp)) return {line_style::dotted, doc::Rgb{0x9A, 0x77, 0x77}, 0.55f};
  }
  return wavy;
}

}  // namespace folimo::layout::display::nu_direra_spelling
