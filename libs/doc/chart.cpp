#include "doc/chart.h"

#include <algorithm>
#include <cmath>

namespace folimo::doc {

std::optional<ChartType> chart_type_from_id(std::string_view id) { return enum_from_id<ChartType>(id); }
std::optional<LegendPos> legend_pos_from_id(std::string_view id) { return enum_from_id<LegendPos>(id); }

ChartSpec ChartSpec::sample(ChartType type) {
  ChartSpec s;
  s.type = type;
  s.legend = LegendPos::bottom;
  if (type == ChartType::pie || type == ChartType::doughnut) {
    s.categories = {"North", "East", "South", "West"};
    s.series = {{"Share", {38, 24, 21, 17}}};
  } else if (type == ChartType::scatter) {
    s.categories = {"1", "2", "3", "4"};
    s.series = {{"Series 1", {2.1, 3.4, 3.0, 4.6}}, {"Series 2", {1.2, 1.9, 2.8, 3.1}}};
  } else {
    s.categories = {"Q1", "Q2", "Q3", "Q4"};
    s.series = {
        {"Series 1", {3.2, 4.1, 3.6, 5.0}}, {"Series 2", {2.0, 2.7, 3.9, 3.3}}, {"Series 3", {1.5, 2.2, 2.4, 3.8}}};
  }
  return s;
}

void ChartSpec::sanitize() {
  if (series.size() > kMaxChartSeries) series.resize(kMaxChartSeries);
  size_t L = 0;
  for (const auto& s : series) L = std::max(L, s.values.size());
  size_t M = std::max(categories.size(), L);
  size_t P = std::min(M, kMaxChartPoints);
  size_t S = M == 0 ? kMaxChartSeries : std::min(kMaxChartSeries, kMaxChartValues / P);
  if (series.size() > S) series.resize(S);
  if (categories.size() > P) categories.resize(P);
  for (auto& c : categories) c = chart::clean_text(c);
  categories.resize(P);
  for (auto& s : series) {
    s.name = chart::clean_text(s.name);
    if (s.values.size() > P) s.values.resize(P);
    for (auto& v : s.values)
      if (v && !std::isfinite(*v)) v.reset();
    s.values.resize(P);
  }
  if (title) {
    *title = chart::clean_text(*title);
    if (title->empty()) title.reset();
  }
}

ChartSpec ChartSpec::sanitized() && {
  sanitize();
  return std::move(*this);
}

}  // namespace folimo::doc
