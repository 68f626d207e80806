#include "doc/section.h"

#include <algorithm>
#include <cmath>

#include "base/num.h"

namespace folimo::doc {

namespace {
constexpr float kMaxPitch = 1584;
constexpr int32_t kMaxCharSpace = 6488064;

float base_pitch(float font_size) { return std::isfinite(font_size) ? std::clamp(font_size, 1.0f, kMaxPitch) : 10.5f; }
float extra_pitch(int32_t char_space) { return float(std::clamp(char_space, -kMaxCharSpace, kMaxCharSpace)) / 4096.0f; }
uint32_t count_of(float extent, float pitch) {
  return std::max<uint32_t>(1, base::sat_cast<uint32_t>(std::floor(extent / pitch + 0.001f)));
}
}  // namespace

std::optional<DocGridType> doc_grid_type_from_ooxml(std::string_view name) { return enum_parse<DocGridType>(name); }

float SectionProps::text_width() const { return std::max(pageW - marginLeft - marginRight - gutter, kMinTextExtent); }
float SectionProps::text_height() const { return std::max(pageH - marginTop - marginBottom, kMinTextExtent); }

std::vector<std::pair<float, float>> SectionProps::column_boxes() const {
  uint32_t n = std::clamp<uint32_t>(columns.count, 1, kMaxColumns);
  float W = text_width();
  std::vector<std::pair<float, float>> out;
  if (!columns.widths.empty() && columns.widths.size() == n) {
    float x = 0;
    for (auto [w, s] : columns.widths) {
      out.emplace_back(x, std::max(w, kMinTextExtent));
      x += w + s;
    }
  } else {
    float s = std::max(columns.space, 0.0f);
    float w = std::max((W - float(n - 1) * s) / float(n), kMinTextExtent);
    for (uint32_t i = 0; i < n; ++i) out.emplace_back(float(i) * (w + s), w);
  }
  if (rtl)
    for (auto& [x, w] : out) x = W - x - w;
  return out;
}

std::optional<float> SectionProps::grid_char_pitch(float font_size) const {
  if (!docGrid || (docGrid->type != DocGridType::linesAndChars && docGrid->type != DocGridType::snapToChars))
    return std::nullopt;
  return std::clamp(base_pitch(font_size) + extra_pitch(docGrid->charSpace), 1.0f, kMaxPitch);
}

uint32_t SectionProps::grid_chars_per_line(float font_size) const {
  float extra = docGrid ? extra_pitch(docGrid->charSpace) : 0.0f;
  float pitch = std::clamp(base_pitch(font_size) + extra, 1.0f, kMaxPitch);
  return count_of(text_width(), pitch);
}

uint32_t SectionProps::grid_lines_per_page() const {
  float pitch = docGrid ? docGrid->linePitch : 18.0f;
  pitch = std::isfinite(pitch) ? std::clamp(pitch, 1.0f, kMaxPitch) : 18.0f;
  return count_of(text_height(), pitch);
}

bool SectionProps::operator==(const SectionProps&) const = default;

}  // namespace folimo::doc
