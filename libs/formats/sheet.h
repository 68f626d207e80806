#pragma once
// Spreadsheets as mail-merge data: XLSX/XLSM, ODS and XLS workbooks read as
// rows of cell text. Numbers, dates and booleans become text the same way
// in every format, whatever the user's locale. Errors are plain messages
// meant for the user.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace folimo::formats::sheet {

inline constexpr size_t kMaxRows = 100'000;
inline constexpr size_t kMaxCells = 2'000'000;
inline constexpr size_t kMaxCellChars = 32'767;
inline constexpr size_t kMaxCols = 1'000;
inline constexpr size_t kMaxSheets = 4'096;
inline constexpr uint64_t kMaxPartBytes = 67'108'864;
inline constexpr uint64_t kMaxReadBytes = 167'772'160;
inline constexpr size_t kMaxAttrScan = 64;  // attributes of an element looked at

enum class SheetKind : uint8_t { Xlsx, Xls, Ods };

// Which sheet to read: by position from 0, or by name as the user typed it.
struct SheetChoice {
  struct Index {
    size_t n = 0;
  };
  struct Name {
    std::string name;
  };
  std::variant<Index, Name> v;
  static SheetChoice index(size_t n) { return SheetChoice{Index{n}}; }
  static SheetChoice name(std::string s) { return SheetChoice{Name{std::move(s)}}; }
};

struct SheetRows {
  std::vector<std::string> sheets;             // every sheet name, in workbook order
  std::vector<std::vector<std::string>> rows;  // the chosen sheet; no row empty or ending in ""
};

using Rows = std::vector<std::vector<std::string>>;

// ---- Public operations ----

// "xlsx", "xlsm", "xls" or "ods", leading dots removed, any ASCII case.
bool is_extension(std::string_view ext);
std::optional<SheetKind> detect(std::string_view bytes);
std::expected<std::vector<std::string>, std::string> sheet_names(std::string_view bytes);
std::expected<SheetRows, std::string> read_rows(std::string_view bytes, const SheetChoice& choice);
// Field names from a header row: blanks become "Column {}", clashes get " 2", " 3"...
std::vector<std::string> field_names(const std::vector<std::string>& header);

// ---- Shared pieces ----

// The position of the chosen sheet among the names.
std::expected<size_t, std::string> resolve(const std::vector<std::string>& names, const SheetChoice& choice);

// The rows of one sheet being read, within the row and cell limits.
struct Grid {
  Rows rows;
  uint64_t cells = 0;
  void push(std::vector<std::string> cells, uint64_t repeat);
};

// Appends a piece without letting the text pass 32,767 characters.
void push_capped(std::string& text, std::string_view piece);

// ---- Numbers and dates ----

enum class DateKind : uint8_t { Date, Time, DateTime };

// A number as text: integers plainly, others rounded to 15 significant digits.
std::string number(double x);
// A date serial (days, the time of day as the fraction) as text.
std::optional<std::string> serial_date(double x, bool date1904, DateKind kind);
// An ISO 8601 date or date-time in the same style.
std::optional<std::string> iso_datetime(std::string_view s);
// What a number-format code shows.
std::optional<DateKind> custom_date(std::string_view code);
// What a built-in number format shows.
std::optional<DateKind> builtin_date(uint32_t id);
// A decimal floating-point number: sign, digits, point, exponent, or inf/infinity/nan.
std::optional<double> parse_double(std::string_view s);

// ---- Packages and XML parts ----

// An element start as the XML walk hands it over.
struct Element {
  std::string_view name;
  std::string_view attrs;
};

struct PartHandler {
  std::function<void(const Element&, std::string_view local)> start;
  std::function<void(std::string_view local)> end;
  std::function<void(std::string_view text)> text;
};

// Walks a part: elements nested deeper than 256 and their text are not
// seen; a fault ends the walk silently.
void walk_part(std::string_view xml, const PartHandler& h);
// The value of the first attribute (of the first 64) with this local name.
std::optional<std::string> attr(const Element& el, std::string_view local);

struct Rel {
  std::string id, rel_type, target;
};
std::vector<Rel> relationships(std::string_view xml, std::string_view base);
// A relationship target as a package path.
std::string join(std::string_view base, std::string_view target);

// ---- XLSX ----

struct SheetRef {
  std::string name;
  std::string path;
};
struct Workbook {
  std::vector<SheetRef> sheets;
  std::optional<std::string> shared_strings;
  std::optional<std::string> styles;
  bool date1904 = false;
};

std::vector<std::string> shared_strings(std::string_view xml);
std::vector<std::optional<DateKind>> cell_formats(std::string_view xml);
// The column of a cell reference ("A1" is 0).
std::optional<uint32_t> ref_col(std::string_view ref);

struct XCell {
  std::string cell_type;
  std::string value;
  std::string inline_;
  uint32_t col = 0;
  uint64_t style = 0;
};
std::string xlsx_value(const XCell& c, const std::vector<std::string>& sst,
                       const std::vector<std::optional<DateKind>>& dates, bool date1904);

// ---- ODS ----

struct OCell {
  std::string value_type;
  std::optional<std::string> value;
  std::string text;
  uint64_t repeat = 1;
  uint64_t paras = 0;
};
std::string ods_value(const OCell& c);
// Sheet names and, with a wanted position, that sheet's rows.
std::expected<std::pair<std::vector<std::string>, Rows>, std::string> ods_read(std::string_view xml,
                                                                               std::optional<size_t> wanted);

}  // namespace folimo::formats::sheet
