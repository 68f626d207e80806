#include <algorithm>

#include <fmt/format.h>

#include "base/text.h"
#include "formats/sheet.h"
#include "formats/sheet/package.h"
#include "formats/sheet/xls.h"

namespace folimo::formats::sheet {

namespace {

constexpr std::string_view kNotSpreadsheet = "not an Excel or OpenDocument spreadsheet";

bool ole(std::string_view b) { return b.size() >= 8 && b.starts_with(xls::kSignature); }

}  // namespace

bool is_extension(std::string_view ext) {
  while (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
  std::string e = base::ascii_lower(ext);
  return e == "xlsx" || e == "xlsm" || e == "xls" || e == "ods";
}

std::optional<SheetKind> detect(std::string_view bytes) {
  if (xls::is_xls(bytes)) return SheetKind::Xls;
  if (bytes.size() >= 2 && bytes.starts_with("PK")) {
    auto pkg = Package::open(bytes);
    if (!pkg) return std::nullopt;
    return pkg->kind();
  }
  return std::nullopt;
}

std::expected<std::vector<std::string>, std::string> sheet_names(std::string_view bytes) {
  if (ole(bytes)) return xls::sheet_names(bytes);
  auto pkg = Package::open(bytes);
  if (!pkg) return std::unexpected(pkg.error());
  switch (pkg->kind().value_or(SheetKind::Xls)) {
    case SheetKind::Xlsx: {
      auto wb = workbook(*pkg);
      if (!wb) return std::unexpected(wb.error());
      std::vector<std::string> out;
      for (const auto& s : wb->sheets) out.push_back(s.name);
      return out;
    }
    case SheetKind::Ods: {
      auto content = pkg->read("content.xml");
      if (!content) return std::unexpected(content.error());
      auto r = ods_read(*content, std::nullopt);
      if (!r) return std::unexpected(r.error());
      return std::move(r->first);
    }
    case SheetKind::Xls:
      break;
  }
  return std::unexpected(std::string(kNotSpreadsheet));
}

std::expected<SheetRows, std::string> read_rows(std::string_view bytes, const SheetChoice& choice) {
  if (ole(bytes)) return xls::read_rows(bytes, choice);
  auto pkg = Package::open(bytes);
  if (!pkg) return std::unexpected(pkg.error());
  switch (pkg->kind().value_or(SheetKind::Xls)) {
    case SheetKind::Xlsx: {
      auto wb = workbook(*pkg);
      if (!wb) return std::unexpected(wb.error());
      SheetRows out;
      for (const auto& s : wb->sheets) out.sheets.push_back(s.name);
      auto pos = resolve(out.sheets, choice);
      if (!pos) return std::unexpected(pos.error());
      auto rows = xlsx_rows(*pkg, wb->sheets[*pos].path);
      if (!rows) return std::unexpected(rows.error());
      out.rows = std::move(*rows);
      return out;
    }
    case SheetKind::Ods: {
      auto content = pkg->read("content.xml");
      if (!content) return std::unexpected(content.error());
      auto names = ods_read(*content, std::nullopt);
      if (!names) return std::unexpected(names.error());
      auto pos = resolve(names->first, choice);
      if (!pos) return std::unexpected(pos.error());
      auto rows = ods_read(*content, *pos);
      if (!rows) return std::unexpected(rows.error());
      return SheetRows{std::move(names->first), std::move(rows->second)};
    }
    case SheetKind::Xls:
      break;
  }
  return std::unexpected(std::string(kNotSpreadsheet));
}

std::vector<std::string> field_names(const std::vector<std::string>& header) {
  std::vector<std::string> out;
  out.reserve(header.size());
  for (size_t i = 0; i < header.size(); ++i) {
    std::string base(base::trim_white(header[i]));
    if (base.empty()) base = fmt::format("Column {}", i + 1);
    std::string cand = base;
    auto taken = [&](const std::string& c) {
      return std::any_of(out.begin(), out.end(),
                         [&](const std::string& o) { return base::eq_ignore_ascii_case(o, c); });
    };
    for (uint64_t n = 2; taken(cand); ++n) cand = fmt::format("{} {}", base, n);
    out.push_back(std::move(cand));
  }
  return out;
}

}  // namespace folimo::formats::sheet
