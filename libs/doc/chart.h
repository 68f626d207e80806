#pragma once
// Editable charts: type, category labels, data series, title, legend.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/smart_art.h"
#include "doc/vocab.h"

namespace folimo::doc {

FOLIMO_ENUM(ChartType, column, columnStacked, bar, barStacked, line, area, pie, doughnut, scatter);
FOLIMO_ENUM(LegendPos, right, left, top, bottom);

std::optional<ChartType> chart_type_from_id(std::string_view id);
std::optional<LegendPos> legend_pos_from_id(std::string_view id);

inline constexpr size_t kMaxChartSeries = 255;
inline constexpr size_t kMaxChartPoints = 4000;
inline constexpr size_t kMaxChartValues = 100000;

struct ChartSeries {
  std::string name;
  std::vector<std::optional<double>> values;
  bool operator==(const ChartSeries&) const = default;
};

struct ChartSpec {
  ChartType type = ChartType::column;  // JSON key "type"
  std::vector<std::string> categories;
  std::vector<ChartSeries> series;
  std::optional<std::string> title;
  std::optional<LegendPos> legend;
  bool dataLabels = false;

  static ChartSpec sample(ChartType type);
  void sanitize();
  ChartSpec sanitized() &&;
  bool operator==(const ChartSpec&) const = default;
};

namespace chart {
using smart_art::clean_text;
}

}  // namespace folimo::doc
