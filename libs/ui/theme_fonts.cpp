// The interface's font source backed by the font database.
#include <algorithm>

#include "fonts/fontdb.h"
#include "fonts/ui_fallback.h"
#include "ui/theme.h"

namespace folimo::ui {

namespace {

std::shared_ptr<const std::vector<uint8_t>> copy_bytes(std::span<const uint8_t> data) {
  return std::make_shared<const std::vector<uint8_t>>(data.begin(), data.end());
}

class FontDatabaseSource : public InterfaceFontSource {
 public:
  std::vector<CjkFont> ui_cjk_fonts_for(bool chinese, bool korean) const override {
    std::vector<CjkFont> out;
    for (const fonts::BreltFont* f : fonts::ui_cjk_fonts_for(chinese, korean))
      out.push_back({std::string(f->family), std::string(f->style), copy_bytes(f->data)});
    return out;
  }
  std::vector<char32_t> ui_uncovered_cjk(const std::vector<std::string>& texts,
                                         const std::vector<CjkFont>& have) const override {
    std::vector<const fonts::BreltFont*> matched;
    for (const fonts::BreltFont& b : fonts::brelt_fonts())
      if (std::any_of(have.begin(), have.end(),
                      [&](const CjkFont& f) { return f.name1 == b.family && f.name2 == b.style; }))
        matched.push_back(&b);
    return fonts::ui_uncovered_cjk(texts, matched);
  }
  std::optional<SystemFont> system_cjk_ui_font_for(bool chinese, bool korean,
                                                   const std::vector<char32_t>& uncovered) const override {
    auto f = fonts::system_cjk_ui_font_for(chinese, korean, uncovered);
    if (!f) return std::nullopt;
    return SystemFont{f->family, std::make_shared<const std::vector<uint8_t>>(std::move(f->data)), f->index};
  }
  std::optional<UiFace> fallback_styled(char32_t c) const override {
    fonts::Face face = fonts::FontDb::global().fallback_styled(c, 0, false, false);
    if (!face) return std::nullopt;
    return UiFace{face->family, face->style, face->index, face->data, face};
  }
  bool covers(const UiFace& face, char32_t c) const override {
    if (auto* f = static_cast<const fonts::FontFace*>(face.handle.get())) return f->covers(c);
    return false;
  }
};

}  // namespace

const InterfaceFontSource& font_database() {
  static const FontDatabaseSource* db = new FontDatabaseSource;
  return *db;
}

}  // namespace folimo::ui
