// Font data: faces and names, then glyph outlines and colour glyphs of each face.
#include <memory>
#include <vector>

#include "fonts/fontdb.h"
#include "target.h"

FOLIMO_FUZZ_TARGET(fonts) {
  auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
  for (const auto& found : folimo::fonts::enumerate_faces(*bytes)) {
    auto face = folimo::fonts::make_face(bytes, found.index, found.family, found.style, found.legacy, found.variations);
    if (!face) continue;
    for (char32_t c : {U'a', U'\u0628', U'\u4e00'}) {
      uint32_t g = face->glyph_for(c);
      (void)face->advance(g);
      (void)face->glyph_outline(g);
    }
    for (uint32_t g = 0; g < 8; ++g) {
      (void)face->glyph_outline(g);
      if (face->has_color_glyphs()) (void)face->color_glyph(g, 32);
    }
  }
  return 0;
}
