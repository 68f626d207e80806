#include <algorithm>
#include <charconv>
#include <limits>
#include <map>

#include <fmt/format.h>

#include "base/text.h"
#include "base/utf8.h"
#include "formats/sheet/package.h"
#include "formats/xml_pull.h"

namespace folimo::formats::sheet {

namespace {

constexpr size_t kMaxFormats = 65'536;

std::optional<uint64_t> read_unsigned(std::string_view s) {
  s = base::trim_white(s);
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<uint32_t> read_u32(std::string_view s) {
  auto v = read_unsigned(s);
  if (!v || *v > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  return static_cast<uint32_t>(*v);
}

}  // namespace

std::expected<Package, std::string> Package::open(std::string_view bytes) {
  auto a = zip::Archive::open(bytes);
  if (!a) return std::unexpected(fmt::format("not a valid spreadsheet package ({})", a.error()));
  return Package(std::move(*a));
}

std::expected<std::string, std::string> Package::read(std::string_view name) {
  auto declared = archive_.declared_size(name);
  if (!declared) return std::unexpected(fmt::format("{} is missing", name));
  if (*declared > kMaxPartBytes) return std::unexpected(fmt::format("{} is too large", name));
  auto r = archive_.read(name, kMaxPartBytes);
  if (!r) {
    switch (r.error().kind) {
      case zip::ReadError::missing:
        return std::unexpected(fmt::format("{} is missing", name));
      case zip::ReadError::failed:
        return std::unexpected(fmt::format("{}: {}", name, r.error().detail));
      case zip::ReadError::too_large:
        read_total_ =
            std::min(std::numeric_limits<uint64_t>::max() - (kMaxPartBytes + 1), read_total_) + (kMaxPartBytes + 1);
        return std::unexpected(fmt::format("{} is too large", name));
    }
  }
  read_total_ += std::min<uint64_t>(r->size(), std::numeric_limits<uint64_t>::max() - read_total_);
  if (read_total_ > kMaxReadBytes) return std::unexpected(fmt::format("{} is too large", name));
  return std::move(*r);
}

std::optional<std::string> Package::workbook_path() {
  if (auto rels = read("_rels/.rels")) {
    for (const Rel& r : relationships(*rels, ""))
      if (r.rel_type.ends_with("/officeDocument") &&
          base::ascii_lower(r.target).find("workbook") != std::string::npos && has(r.target))
        return r.target;
  }
  if (has("xl/workbook.xml")) return std::string("xl/workbook.xml");
  return std::nullopt;
}

std::optional<SheetKind> Package::kind() {
  if (workbook_path()) return SheetKind::Xlsx;
  if (!has("content.xml")) return std::nullopt;
  auto mt = read("mimetype");
  if (mt) {
    std::string t(base::trim_white(base::utf8::to_valid_lossy(*mt)));
    if (t.starts_with("application/vnd.oasis.opendocument.spreadsheet")) return SheetKind::Ods;
    return std::nullopt;
  }
  if (has("word/document.xml")) return std::nullopt;
  return SheetKind::Ods;
}

std::expected<Workbook, std::string> workbook(Package& pkg) {
  auto path = pkg.workbook_path();
  if (!path) return std::unexpected(std::string("the workbook part is missing"));
  auto part = pkg.read(*path);
  if (!part) return std::unexpected(part.error());
  size_t slash = path->rfind('/');
  std::string dir = slash == std::string::npos ? std::string() : path->substr(0, slash);
  std::string file = slash == std::string::npos ? *path : path->substr(slash + 1);
  std::string rels_name =
      slash == std::string::npos ? fmt::format("_rels/{}.rels", file) : fmt::format("{}/_rels/{}.rels", dir, file);
  std::vector<Rel> rels;
  if (auto r = pkg.read(rels_name)) rels = relationships(*r, dir);
  Workbook wb;
  std::vector<std::pair<std::string, std::string>> entries;
  PartHandler h;
  h.start = [&](const Element& el, std::string_view local) {
    if (local == "workbookPr") {
      std::string v = base::ascii_lower(attr(el, "date1904").value_or(""));
      wb.date1904 = v == "1" || v == "true";
    } else if (local == "sheet" && entries.size() < kMaxSheets) {
      entries.emplace_back(attr(el, "name").value_or(""), attr(el, "id").value_or(""));
    }
  };
  walk_part(*part, h);
  for (const auto& [name, id] : entries)
    for (const Rel& r : rels)
      if (r.id == id && r.rel_type.ends_with("/worksheet")) {
        wb.sheets.push_back(SheetRef{name, r.target});
        break;
      }
  for (const Rel& r : rels)
    if (!wb.shared_strings && r.rel_type.ends_with("/sharedStrings")) wb.shared_strings = r.target;
  for (const Rel& r : rels)
    if (!wb.styles && r.rel_type.ends_with("/styles")) wb.styles = r.target;
  return wb;
}

std::vector<std::string> shared_strings(std::string_view data) {
  std::vector<std::string> out;
  std::optional<std::string> cur;
  bool in_t = false;
  size_t phonetic = 0;
  PartHandler h;
  h.start = [&](const Element&, std::string_view local) {
    if (local == "si")
      cur = std::string();
    else if (local == "t")
      in_t = true;
    else if (local == "rPh")
      ++phonetic;
  };
  h.end = [&](std::string_view local) {
    if (local == "t") {
      in_t = false;
    } else if (local == "rPh") {
      if (phonetic) --phonetic;
    } else if (local == "si" && cur) {
      if (out.size() < kMaxCells) out.push_back(std::move(*cur));
      cur.reset();
    }
  };
  h.text = [&](std::string_view t) {
    if (in_t && phonetic == 0 && cur) push_capped(*cur, t);
  };
  walk_part(data, h);
  return out;
}

std::vector<std::optional<DateKind>> cell_formats(std::string_view data) {
  std::map<uint32_t, std::optional<DateKind>> custom;
  bool in_xfs = false;
  std::vector<uint32_t> ids;
  PartHandler h;
  h.start = [&](const Element& el, std::string_view local) {
    if (local == "cellXfs") {
      in_xfs = true;
    } else if (local == "numFmt") {
      if (custom.size() >= kMaxFormats) return;
      auto id = read_u32(attr(el, "numFmtId").value_or(""));
      if (!id) return;
      custom[*id] = custom_date(attr(el, "formatCode").value_or(""));
    } else if (local == "xf" && in_xfs && ids.size() < kMaxFormats) {
      ids.push_back(read_u32(attr(el, "numFmtId").value_or("")).value_or(0));
    }
  };
  h.end = [&](std::string_view local) {
    if (local == "cellXfs") in_xfs = false;
  };
  walk_part(data, h);
  std::vector<std::optional<DateKind>> out;
  out.reserve(ids.size());
  for (uint32_t id : ids) {
    auto it = custom.find(id);
    out.push_back(it != custom.end() ? it->second : builtin_date(id));
  }
  return out;
}

std::optional<uint32_t> ref_col(std::string_view ref) {
  uint64_t n = 0;
  size_t letters = 0;
  for (char c : ref) {
    char u = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    if (u < 'A' || u > 'Z') break;
    if (++letters > 3) return std::nullopt;
    n = n * 26 + static_cast<uint64_t>(u - 'A' + 1);
  }
  if (letters == 0) return std::nullopt;
  return static_cast<uint32_t>(n - 1);
}

std::string xlsx_value(const XCell& c, const std::vector<std::string>& sst,
                       const std::vector<std::optional<DateKind>>& dates, bool date1904) {
  std::string v(base::trim_white(c.value));
  const std::string& t = c.cell_type;
  if (t == "inlineStr") return c.inline_;
  if (t == "str" || t == "e") return c.value;
  if (t == "b") return v == "1" || base::eq_ignore_ascii_case(v, "true") ? "TRUE" : "FALSE";
  if (t == "d") return iso_datetime(v).value_or(v);
  if (t == "s") {
    std::string_view s = v;
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    uint64_t ix = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), ix);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size() || ix >= sst.size()) return std::string();
    return sst[ix];
  }
  if (v.empty()) return c.inline_;
  auto x = parse_double(v);
  if (!x) return v;
  if (c.style < dates.size() && dates[c.style])
    if (auto d = serial_date(*x, date1904, *dates[c.style])) return *d;
  return number(*x);
}

std::expected<Rows, std::string> xlsx_rows(Package& pkg, std::string_view part) {
  auto wb = workbook(pkg);
  if (!wb) return std::unexpected(wb.error());
  std::vector<std::string> sst;
  std::optional<std::string> sst_path = wb->shared_strings;
  if (!sst_path && pkg.has("xl/sharedStrings.xml")) sst_path = "xl/sharedStrings.xml";
  if (sst_path) {
    auto r = pkg.read(*sst_path);
    if (!r) return std::unexpected(r.error());
    sst = shared_strings(*r);
  }
  std::vector<std::optional<DateKind>> dates;
  std::optional<std::string> styles_path = wb->styles;
  if (!styles_path && pkg.has("xl/styles.xml")) styles_path = "xl/styles.xml";
  if (styles_path) {
    auto r = pkg.read(*styles_path);
    if (!r) return std::unexpected(r.error());
    dates = cell_formats(*r);
  }
  auto sheet = pkg.read(part);
  if (!sheet) return std::unexpected(sheet.error());

  std::map<uint64_t, std::vector<std::string>> table;
  uint64_t count = 0;
  bool in_data = false, in_v = false, in_t = false;
  size_t phonetic = 0;
  uint64_t row = 0;
  uint64_t next_col = 0;
  std::optional<XCell> cell;
  uint64_t cur_row = 0;
  std::vector<std::string>* cur_list = nullptr;
  PartHandler h;
  h.start = [&](const Element& el, std::string_view local) {
    if (local == "sheetData") {
      in_data = true;
    } else if (local == "row" && in_data) {
      auto r = read_unsigned(attr(el, "r").value_or(""));
      row = r ? *r : (row == std::numeric_limits<uint64_t>::max() ? row : row + 1);
      next_col = 0;
    } else if (local == "c" && in_data) {
      XCell c;
      // One pass over the attributes for "r", "s" and "t" (each the first of its name).
      std::optional<std::string> r_attr, s_attr, t_attr;
      xml::for_attrs(el.attrs, kMaxAttrScan, [&](std::string_view key, std::string&& value) {
        size_t colon = key.find(':');
        std::string_view local = colon == std::string_view::npos ? key : key.substr(colon + 1);
        std::optional<std::string>* slot = local == "r"   ? &r_attr
                                           : local == "s" ? &s_attr
                                           : local == "t" ? &t_attr
                                                          : nullptr;
        if (slot && !*slot) *slot = std::move(value);
      });
      uint64_t col;
      if (r_attr)
        col = ref_col(base::trim_white(*r_attr)).value_or(std::numeric_limits<uint32_t>::max());
      else
        col = next_col;
      c.col = static_cast<uint32_t>(std::min<uint64_t>(col, std::numeric_limits<uint32_t>::max()));
      next_col = col >= std::numeric_limits<uint32_t>::max() ? col : col + 1;
      c.style = read_unsigned(s_attr.value_or("")).value_or(0);
      c.cell_type = t_attr.value_or("");
      cell = std::move(c);
    } else if (local == "v") {
      in_v = cell.has_value();
    } else if (local == "t") {
      in_t = cell.has_value();
    } else if (local == "rPh") {
      ++phonetic;
    }
  };
  h.end = [&](std::string_view local) {
    if (local == "sheetData") {
      in_data = false;
    } else if (local == "v") {
      in_v = false;
    } else if (local == "t") {
      in_t = false;
    } else if (local == "rPh") {
      if (phonetic) --phonetic;
    } else if (local == "c") {
      if (!cell) return;
      XCell c = std::move(*cell);
      cell.reset();
      std::string text = xlsx_value(c, sst, dates, wb->date1904);
      if (c.col >= kMaxCols || text.empty()) return;
      // Cells of one row come together: keep the row's list at hand.
      if (!cur_list || cur_row != row) {
        auto it = table.find(row);
        if (it == table.end()) {
          if (table.size() >= kMaxRows) return;
          it = table.emplace(row, std::vector<std::string>{}).first;
        }
        cur_row = row;
        cur_list = &it->second;
      }
      auto& list = *cur_list;
      if (c.col >= list.size()) {
        uint64_t grow = c.col - list.size() + 1;
        if (count + grow > kMaxCells) return;
        count += grow;
        list.resize(c.col + 1);
      }
      list[c.col] = std::move(text);
    }
  };
  h.text = [&](std::string_view t) {
    if (!cell) return;
    if (in_v)
      push_capped(cell->value, t);
    else if (in_t && phonetic == 0)
      push_capped(cell->inline_, t);
  };
  walk_part(*sheet, h);
  Grid g;
  for (auto& [n, list] : table) g.push(std::move(list), 1);
  return std::move(g.rows);
}

}  // namespace folimo::formats::sheet
