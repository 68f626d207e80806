#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "base/text.h"
#include "formats/sheet.h"

namespace folimo::formats::sheet {

namespace {

constexpr uint64_t kMaxSpaces = 1000;
constexpr size_t kMaxDurationBuffer = 20;

uint64_t repeat_of(const std::optional<std::string>& v) {
  if (!v) return 1;
  std::string_view s = base::trim_white(*v);
  uint64_t n = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (s.empty() || ec != std::errc() || p != s.data() + s.size() || n == 0) return 1;
  return n;
}

std::optional<uint64_t> unsigned_plus(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  uint64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<std::string> duration(std::string_view v) {
  v = base::trim_white(v);
  if (!v.starts_with("PT")) return std::nullopt;
  uint64_t h = 0, m = 0;
  double s = 0;
  std::string buf;
  for (char c : v.substr(2)) {
    if (c == 'H' || c == 'M') {
      auto n = unsigned_plus(buf);
      if (!n) return std::nullopt;
      (c == 'H' ? h : m) = *n;
      buf.clear();
    } else if (c == 'S') {
      auto x = parse_double(buf);
      if (!x) return std::nullopt;
      s = *x;
      buf.clear();
    } else {
      if (buf.size() >= kMaxDurationBuffer) return std::nullopt;
      buf += c;
    }
  }
  double r = std::round(s);
  uint64_t secs = r > 0 && std::isfinite(r) ? static_cast<uint64_t>(std::min(r, 1e18)) : 0;
  if (secs == 0) return fmt::format("{:02}:{:02}", h, m);
  return fmt::format("{:02}:{:02}:{:02}", h, m, secs);
}

}  // namespace

std::string ods_value(const OCell& c) {
  std::optional<std::string> v;
  if (c.value) v = std::string(base::trim_white(*c.value));
  if (c.value_type == "boolean" && v) return *v == "1" || base::eq_ignore_ascii_case(*v, "true") ? "TRUE" : "FALSE";
  if (c.value_type == "float" && v)
    if (auto x = parse_double(*v)) return number(*x);
  if (c.value_type == "date" && v)
    if (auto d = iso_datetime(*v)) return *d;
  if (c.value_type == "time" && v)
    if (auto d = duration(*v)) return *d;
  return c.text;
}

std::expected<std::pair<std::vector<std::string>, Rows>, std::string> ods_read(std::string_view data,
                                                                               std::optional<size_t> wanted) {
  std::vector<std::string> names;
  Grid grid;
  size_t tables = 0;
  bool in_wanted = false;
  struct Row {
    std::vector<std::string> cells;
    uint64_t pending = 0;
    uint64_t repeat = 1;
  };
  std::optional<Row> row;
  std::optional<OCell> cell;
  size_t suppress = 0, paras = 0;
  auto active = [&] { return in_wanted && tables == 1; };
  auto finish_cell = [&] {
    std::optional<OCell> c = std::move(cell);
    cell.reset();
    if (!c || !row) return;
    std::string text = ods_value(*c);
    auto room = [&] { return row->cells.size() >= kMaxCols ? 0 : kMaxCols - row->cells.size(); };
    if (!text.empty()) {
      uint64_t pad = std::min<uint64_t>(room(), row->pending);
      row->cells.insert(row->cells.end(), static_cast<size_t>(pad), std::string());
      row->pending = 0;
      uint64_t n = std::min<uint64_t>(room(), c->repeat);
      row->cells.insert(row->cells.end(), static_cast<size_t>(n), text);
    } else {
      row->pending = c->repeat > std::numeric_limits<uint64_t>::max() - row->pending
                         ? std::numeric_limits<uint64_t>::max()
                         : row->pending + c->repeat;
    }
  };
  PartHandler h;
  h.start = [&](const Element& el, std::string_view local) {
    if (local == "table") {
      if (tables == 0 && names.size() < kMaxSheets) {
        in_wanted = wanted && *wanted == names.size();
        names.push_back(attr(el, "name").value_or(fmt::format("Sheet{}", names.size() + 1)));
      }
      ++tables;
      return;
    }
    if (!active()) return;
    if (local == "table-row") {
      row = Row{{}, 0, repeat_of(attr(el, "number-rows-repeated"))};
    } else if ((local == "table-cell" || local == "covered-table-cell") && row) {
      OCell c;
      c.repeat = repeat_of(attr(el, "number-columns-repeated"));
      if (local == "table-cell") {
        c.value_type = attr(el, "value-type").value_or("");
        std::string_view key = c.value_type == "date"      ? "date-value"
                               : c.value_type == "time"    ? "time-value"
                               : c.value_type == "boolean" ? "boolean-value"
                               : c.value_type == "float"   ? "value"
                                                           : "";
        if (!key.empty()) c.value = attr(el, key);
      } else {
        ++suppress;
      }
      cell = std::move(c);
    } else if ((local == "p" || local == "h") && cell) {
      if (suppress == 0) {
        if (cell->paras) push_capped(cell->text, "\n");
        ++cell->paras;
      }
      ++paras;
    } else if (local == "s" && paras > 0 && suppress == 0) {
      uint64_t n = 1;
      if (auto c = attr(el, "c")) {
        std::string_view s = base::trim_white(*c);
        uint64_t v = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (!s.empty() && ec == std::errc() && p == s.data() + s.size()) n = std::clamp<uint64_t>(v, 1, kMaxSpaces);
      }
      if (cell) push_capped(cell->text, std::string(static_cast<size_t>(n), ' '));
    } else if (local == "tab" && paras > 0 && suppress == 0) {
      if (cell) push_capped(cell->text, "\t");
    } else if (local == "line-break" && paras > 0 && suppress == 0) {
      if (cell) push_capped(cell->text, "\n");
    } else if (local == "annotation" && cell) {
      ++suppress;
    }
  };
  h.end = [&](std::string_view local) {
    if (local == "table") {
      size_t before = tables;
      if (tables) --tables;
      if (before <= 1) in_wanted = false;
      return;
    }
    if (!active()) return;
    if (local == "p" || local == "h") {
      if (paras) --paras;
    } else if (local == "annotation") {
      if (suppress) --suppress;
    } else if (local == "table-cell" || local == "covered-table-cell") {
      if (local == "covered-table-cell" && suppress) --suppress;
      finish_cell();
    } else if (local == "table-row") {
      if (row) grid.push(std::move(row->cells), row->repeat);
      row.reset();
    }
  };
  h.text = [&](std::string_view t) {
    if (paras > 0 && suppress == 0 && cell) push_capped(cell->text, t);
  };
  walk_part(data, h);
  if (names.empty()) return std::unexpected(std::string("the spreadsheet has no sheets"));
  return std::make_pair(std::move(names), std::move(grid.rows));
}

}  // namespace folimo::formats::sheet
