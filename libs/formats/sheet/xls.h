#pragma once
// Excel 97-2003 workbooks: the BIFF8 "Workbook" stream of an OLE compound
// file, read for its worksheets' cell values.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/sheet.h"

namespace folimo::formats::sheet::xls {

inline constexpr std::string_view kSignature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// A string spread over a record's data and its CONTINUE records.
struct Pieces {
  std::vector<std::string_view> pieces;
  size_t piece = 0;
  size_t off = 0;
  // `count` characters, narrow or wide to start with; none when a wide
  // character is cut off by the end of the data.
  std::optional<std::string> chars(size_t count, bool wide);
  // The next raw bytes across pieces (no flags byte consumed); false when they run out.
  bool bytes(size_t n, uint8_t* out);
};

struct Globals {
  std::vector<std::pair<std::string, uint32_t>> sheets;
  std::vector<std::string> sst;
  std::vector<std::optional<DateKind>> date_kinds;
  bool date1904 = false;
};

bool is_xls(std::string_view bytes);
std::expected<std::string, std::string> workbook_stream(std::string_view bytes);
std::expected<Globals, std::string> globals(std::string_view stream);
std::optional<std::string> unicode_string(std::string_view data, size_t pos);
std::expected<std::vector<std::string>, std::string> sheet_names(std::string_view bytes);
std::expected<SheetRows, std::string> read_rows(std::string_view bytes, const SheetChoice& choice);

}  // namespace folimo::formats::sheet::xls
