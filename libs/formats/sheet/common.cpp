#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <unicode/uchar.h>

#include "base/text.h"
#include "base/utf8.h"
#include "formats/sheet.h"
#include "formats/xml_pull.h"

namespace folimo::formats::sheet {

namespace {

constexpr size_t kMaxDepth = 256;
constexpr size_t kMaxRels = 8'192;

std::optional<uint64_t> unsigned_plus(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

std::string_view first_local(std::string_view name) {
  size_t c = name.find(':');
  return c == std::string_view::npos ? name : name.substr(c + 1);
}

// Proleptic Gregorian date of a day count from 1970-01-01.
void civil(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  auto doe = static_cast<unsigned>(z - era * 146097);
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
}

}  // namespace

std::expected<size_t, std::string> resolve(const std::vector<std::string>& names, const SheetChoice& choice) {
  if (names.empty()) return std::unexpected(std::string("the workbook has no sheets"));
  if (auto* i = std::get_if<SheetChoice::Index>(&choice.v)) {
    if (i->n < names.size()) return i->n;
    return std::unexpected(fmt::format("the workbook has {} sheets; there is no sheet {}", names.size(), i->n + 1));
  }
  const std::string& want = std::get<SheetChoice::Name>(choice.v).name;
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == want) return i;
  std::string_view trimmed = base::trim_white(want);
  for (size_t i = 0; i < names.size(); ++i)
    if (base::eq_ignore_ascii_case(names[i], trimmed)) return i;
  return std::unexpected(fmt::format("no sheet named \"{}\"", want));
}

void Grid::push(std::vector<std::string> c, uint64_t repeat) {
  while (!c.empty() && c.back().empty()) c.pop_back();
  if (c.empty() || repeat == 0) return;
  for (uint64_t k = 0; k < repeat; ++k) {
    if (rows.size() >= kMaxRows || cells >= kMaxCells) return;
    std::vector<std::string> row = k + 1 == repeat ? std::move(c) : c;
    if (row.size() > kMaxCells - cells) row.resize(static_cast<size_t>(kMaxCells - cells));
    cells += row.size();
    rows.push_back(std::move(row));
  }
}

void push_capped(std::string& text, std::string_view piece) {
  size_t have = base::utf8::char_count(text);
  if (have >= kMaxCellChars) return;
  size_t room = kMaxCellChars - have, i = 0;
  for (size_t n = 0; i < piece.size() && n < room; ++n) i = base::utf8::next_char_start(piece, i);
  text.append(piece.substr(0, i));
}

std::string number(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  if (x == std::trunc(x) && std::fabs(x) < 1e15) return fmt::format("{}", static_cast<int64_t>(x));
  char buf[64];
  // A value whose shortest form has at most 15 significant digits is its own rounding.
  auto shortest = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  std::string_view sv(buf, static_cast<size_t>(shortest.ptr - buf));
  size_t digits = 0;
  for (char c : sv.substr(0, sv.find('e')))
    if (c >= '0' && c <= '9') ++digits;
  double y = x;
  if (digits > 15) {
    std::string rounded = fmt::format("{:.14e}", x);
    std::from_chars(rounded.data(), rounded.data() + rounded.size(), y);
  }
  if (std::fabs(y) >= 1e15 || std::fabs(y) < 1e-9) {
    auto r = std::to_chars(buf, buf + sizeof buf, y, std::chars_format::scientific);
    std::string s(buf, r.ptr);
    size_t e = s.find('e');
    std::string mant = s.substr(0, e);
    int exp = 0;
    std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exp);
    return fmt::format("{}E{}", mant, exp);
  }
  auto r = std::to_chars(buf, buf + sizeof buf, y, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

std::optional<std::string> serial_date(double x, bool date1904, DateKind kind) {
  if (!std::isfinite(x) || x < 0 || x >= 2'958'466) return std::nullopt;
  auto days = static_cast<int64_t>(std::floor(x));
  auto seconds = static_cast<int64_t>(std::round((x - static_cast<double>(days)) * 86400.0));
  if (seconds >= 86400) {
    ++days;
    seconds -= 86400;
  }
  int64_t offset = date1904 ? days - 24107 : days - 25569 + (days < 60 ? 1 : 0);
  int64_t y;
  unsigned m, d;
  civil(offset, y, m, d);
  int64_t h = seconds / 3600, mi = (seconds / 60) % 60, s = seconds % 60;
  std::string time = s ? fmt::format("{:02}:{:02}:{:02}", h, mi, s) : fmt::format("{:02}:{:02}", h, mi);
  switch (kind) {
    case DateKind::Date:
      return fmt::format("{:04}-{:02}-{:02}", y, m, d);
    case DateKind::Time:
      return time;
    case DateKind::DateTime:
      return fmt::format("{:04}-{:02}-{:02} {}", y, m, d, time);
  }
  return std::nullopt;
}

std::optional<std::string> iso_datetime(std::string_view s) {
  size_t t = s.find('T');
  std::string_view date = s.substr(0, t);
  std::optional<std::string_view> time;
  if (t != std::string_view::npos) time = s.substr(t + 1);
  auto pieces = [](std::string_view v, char sep) {
    std::vector<std::string_view> out;
    while (true) {
      size_t c = v.find(sep);
      out.push_back(v.substr(0, c));
      if (c == std::string_view::npos) break;
      v.remove_prefix(c + 1);
    }
    return out;
  };
  auto parts = pieces(date, '-');
  if (parts.size() < 3) return std::nullopt;
  std::string_view ys = parts[0];
  if (!ys.empty() && ys[0] == '+') ys.remove_prefix(1);
  int64_t year = 0;
  if (ys.empty()) return std::nullopt;
  auto [yp, yec] = std::from_chars(ys.data(), ys.data() + ys.size(), year);
  if (yec != std::errc() || yp != ys.data() + ys.size()) return std::nullopt;
  auto month = unsigned_plus(parts[1]);
  std::string_view dp = parts[2];
  if (dp.size() < 2 || (dp.size() > 2 && !base::utf8::is_char_boundary(dp, 2))) return std::nullopt;
  auto day = unsigned_plus(dp.substr(0, 2));
  if (!month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
  std::string out = fmt::format("{:04}-{:02}-{:02}", year, *month, *day);
  if (!time) return out;
  std::string_view tv = time->substr(0, time->find_first_of("Z+-."));
  std::vector<uint64_t> nums;
  for (std::string_view p : pieces(tv, ':'))
    if (auto n = unsigned_plus(p); n && !p.starts_with('+')) nums.push_back(*n);
  if (nums.size() < 2) return out;
  uint64_t h = nums[0], mi = nums[1], sec = nums.size() > 2 ? nums[2] : 0;
  if (h == 0 && mi == 0 && sec == 0) return out;
  if (sec == 0) return fmt::format("{} {:02}:{:02}", out, h, mi);
  return fmt::format("{} {:02}:{:02}:{:02}", out, h, mi, sec);
}

std::optional<DateKind> custom_date(std::string_view code) {
  if (code.empty()) return std::nullopt;
  std::string seen;
  for (size_t i = 0; i < code.size();) {
    auto d = base::utf8::decode(code, i);
    char32_t c = d ? d->cp : 0xFFFD;
    size_t len = d ? d->len : 1;
    if (c == '"') {
      size_t e = code.find('"', i + 1);
      i = e == std::string_view::npos ? code.size() : e + 1;
      continue;
    }
    if (c == '[') {
      size_t e = code.find(']', i + 1);
      i = e == std::string_view::npos ? code.size() : e + 1;
      continue;
    }
    if (c == '\\' || c == '*' || c == '_') {
      i += len;
      if (i < code.size()) i = base::utf8::next_char_start(code, i);
      continue;
    }
    if (c == ';') break;
    base::utf8::append(seen, static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
    i += len;
  }
  auto has = [&](char ch) { return seen.find(ch) != std::string::npos; };
  bool date = has('d') || has('y');
  bool time = has('h') || has('s');
  if (time) return date ? DateKind::DateTime : DateKind::Time;
  if (date) return DateKind::Date;
  if (has('m') && !has('0') && !has('#')) return DateKind::Date;
  return std::nullopt;
}

std::optional<DateKind> builtin_date(uint32_t id) {
  if ((id >= 14 && id <= 17) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58)) return DateKind::Date;
  if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47)) return DateKind::Time;
  if (id == 22) return DateKind::DateTime;
  return std::nullopt;
}

std::optional<double> parse_double(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::string_view body = s;
  bool neg = false;
  if (body[0] == '+' || body[0] == '-') {
    neg = body[0] == '-';
    body.remove_prefix(1);
  }
  std::string low = base::ascii_lower(body);
  if (low == "inf" || low == "infinity")
    return neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  if (low == "nan") return std::numeric_limits<double>::quiet_NaN();
  if (body.empty() || body[0] == '+' || body[0] == '-') return std::nullopt;
  for (char c : body)
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) return std::nullopt;
  double v = 0;
  auto [p, ec] = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
  if (p != body.data() + body.size() || (ec != std::errc() && ec != std::errc::result_out_of_range))
    return std::nullopt;
  return neg ? -v : v;
}

void walk_part(std::string_view data, const PartHandler& h) {
  xml::Reader r(data);
  size_t d = 0;
  std::string buf;
  while (true) {
    xml::Event e = r.next();
    switch (e.kind) {
      case xml::Event::Kind::Start:
        if (d < std::numeric_limits<size_t>::max()) ++d;
        if (d <= kMaxDepth && h.start) h.start(Element{e.name, e.raw}, first_local(e.name));
        break;
      case xml::Event::Kind::Empty:
        if (d < kMaxDepth) {
          if (h.start) h.start(Element{e.name, e.raw}, first_local(e.name));
          if (h.end) h.end(first_local(e.name));
        }
        break;
      case xml::Event::Kind::End:
        if (d <= kMaxDepth && h.end) h.end(first_local(e.name));
        if (d > 0) --d;
        break;
      case xml::Event::Kind::Text:
        if (d <= kMaxDepth && h.text) h.text(base::utf8::is_valid(e.raw) ? e.raw : std::string_view());
        break;
      case xml::Event::Kind::CData:
        if (d <= kMaxDepth && h.text) {
          buf = xml::lossy(e.raw);
          h.text(buf);
        }
        break;
      case xml::Event::Kind::Ref:
        if (d <= kMaxDepth && h.text) {
          buf = xml::resolve_ref(e.name).value_or(std::string());
          h.text(buf);
        }
        break;
      case xml::Event::Kind::Eof:
      case xml::Event::Kind::Fault:
        return;
    }
  }
}

std::optional<std::string> attr(const Element& el, std::string_view local) {
  std::optional<std::string> out;
  xml::for_attrs(el.attrs, kMaxAttrScan, [&](std::string_view key, std::string&& value) {
    if (!out && first_local(key) == local) out = std::move(value);
  });
  return out;
}

std::string join(std::string_view base, std::string_view target) {
  std::vector<std::string_view> segs;
  auto split = [](std::string_view s, auto&& f) {
    while (true) {
      size_t c = s.find('/');
      f(s.substr(0, c));
      if (c == std::string_view::npos) break;
      s.remove_prefix(c + 1);
    }
  };
  if (!target.starts_with('/'))
    split(base, [&](std::string_view p) {
      if (!p.empty()) segs.push_back(p);
    });
  split(target, [&](std::string_view p) {
    if (p.empty() || p == ".") return;
    if (p == "..") {
      if (!segs.empty()) segs.pop_back();
      return;
    }
    segs.push_back(p);
  });
  std::string out;
  for (size_t i = 0; i < segs.size(); ++i) {
    if (i) out += '/';
    out += segs[i];
  }
  return out;
}

std::vector<Rel> relationships(std::string_view data, std::string_view base) {
  std::vector<Rel> out;
  PartHandler h;
  h.start = [&](const Element& el, std::string_view local) {
    if (local != "Relationship" || out.size() >= kMaxRels) return;
    if (base::eq_ignore_ascii_case(attr(el, "TargetMode").value_or(""), "External")) return;
    out.push_back(
        Rel{attr(el, "Id").value_or(""), attr(el, "Type").value_or(""), join(base, attr(el, "Target").value_or(""))});
  };
  walk_part(data, h);
  return out;
}

}  // namespace folimo::formats::sheet
