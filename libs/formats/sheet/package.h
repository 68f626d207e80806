#pragma once
// A spreadsheet zip package open for one operation, its reads capped per
// part and in total.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "formats/sheet.h"
#include "formats/zip.h"

namespace folimo::formats::sheet {

class Package {
 public:
  static std::expected<Package, std::string> open(std::string_view bytes);
  std::expected<std::string, std::string> read(std::string_view name);
  bool has(std::string_view name) const { return archive_.has(name); }
  std::optional<SheetKind> kind();
  std::optional<std::string> workbook_path();
  uint64_t read_total() const { return read_total_; }

 private:
  explicit Package(zip::Archive a) : archive_(std::move(a)) {}
  zip::Archive archive_;
  uint64_t read_total_ = 0;
};

std::expected<Workbook, std::string> workbook(Package& pkg);
std::expected<Rows, std::string> xlsx_rows(Package& pkg, std::string_view part);

}  // namespace folimo::formats::sheet
