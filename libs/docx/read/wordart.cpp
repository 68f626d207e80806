#include "docx/read/wordart.h"

namespace folimo::docx::read::wordart {

std::optional<ColorAlpha> color(const xml::El&, const std::vector<doc::Rgb>&) { return std::nullopt; }

std::optional<doc::TextFill> fill(const xml::El&, const std::vector<doc::Rgb>&) { return std::nullopt; }

}  // namespace folimo::docx::read::wordart
