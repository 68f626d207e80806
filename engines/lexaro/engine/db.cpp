#include "lexaro/engine/db.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "base/utf8.h"

namespace lexaro::engine {
namespace {

namespace utf8 = folimo::base::utf8;

Error sqlite_error(sqlite3* db) { return Error::database(sqlite3_errmsg(db), sqlite3_extended_errcode(db)); }

struct Finalize {
  void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, Finalize>;

std::expected<Stmt, Error> prepare(const Db& db, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db.handle(), sql.c_str(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK) {
    sqlite3_finalize(st);
    return std::unexpected(sqlite_error(db.handle()));
  }
  Stmt stmt(st);
  // Statements here take no parameters; a marker smuggled in through a name is refused.
  if (int n = sqlite3_bind_parameter_count(st); n != 0)
    return std::unexpected(Error::database(fmt::format("wrong number of parameters: expected {}, got 0", n)));
  return stmt;
}

nlohmann::json column_value(sqlite3_stmt* st, int col) {
  switch (sqlite3_column_type(st, col)) {
    case SQLITE_INTEGER:
      return static_cast<int64_t>(sqlite3_column_int64(st, col));
    case SQLITE_FLOAT: {
      double d = sqlite3_column_double(st, col);
      return std::isfinite(d) ? nlohmann::json(d) : nlohmann::json(nullptr);
    }
    case SQLITE_TEXT: {
      auto p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
      auto n = static_cast<size_t>(sqlite3_column_bytes(st, col));
      return utf8::to_valid_lossy(std::string_view(p, n));
    }
    default:
      return nullptr;  // NULL and BLOB
  }
}

const char* type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER:
      return "integer";
    case SQLITE_FLOAT:
      return "real";
    case SQLITE_BLOB:
      return "blob";
    case SQLITE_NULL:
      return "null";
    default:
      return "text";
  }
}

// Column `col` as text; NULL reads as empty when `null_ok`, any other non-text
// value is an error.
std::expected<std::string, Error> text_column(sqlite3_stmt* st, int col, bool null_ok) {
  int type = sqlite3_column_type(st, col);
  if (type == SQLITE_NULL && null_ok) return std::string();
  if (type != SQLITE_TEXT)
    return std::unexpected(Error::database(fmt::format("invalid column type {} at index {}, name {}", type_name(type),
                                                       col, sqlite3_column_name(st, col))));
  auto p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
  return utf8::to_valid_lossy(std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(st, col))));
}

// Steps through `st`, calling `on_row` for each result row.
template <class F>
std::expected<void, Error> each_row(const Db& db, sqlite3_stmt* st, F&& on_row) {
  for (;;) {
    int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) return {};
    if (rc != SQLITE_ROW) return std::unexpected(sqlite_error(db.handle()));
    if (auto r = on_row(); !r) return r;
  }
}

}  // namespace

Db::Db(sqlite3* handle) : handle_(handle) {}

void Db::Close::operator()(sqlite3* db) const { sqlite3_close(db); }

std::expected<Db, Error> read_db(const std::string& path) {
  if (path.find('\0') != std::string::npos) return std::unexpected(Error::database("path contains a NUL byte"));
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  Db db(raw);
  if (rc != SQLITE_OK) {
    if (!raw) return std::unexpected(Error::database(sqlite3_errstr(rc), rc));
    return std::unexpected(sqlite_error(raw));
  }
  // Belt and braces beside the read-only open: no statement may write.
  if (sqlite3_exec(raw, "PRAGMA query_only=1", nullptr, nullptr, nullptr) != SQLITE_OK)
    return std::unexpected(sqlite_error(raw));
  return db;
}

std::string quote_identifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::expected<std::vector<Row>, Error> rows(const Db& db, std::string_view table) {
  auto st = prepare(db, fmt::format("SELECT * FROM {} ORDER BY rowid", quote_identifier(table)));
  if (!st) return std::unexpected(st.error());
  sqlite3_stmt* raw = st->get();
  int ncol = sqlite3_column_count(raw);
  std::vector<std::string> names;
  for (int c = 0; c < ncol; ++c) names.emplace_back(sqlite3_column_name(raw, c));
  std::vector<Row> out;
  auto done = each_row(db, raw, [&]() -> std::expected<void, Error> {
    Row row;
    for (int c = 0; c < ncol; ++c) row.insert_or_assign(names[static_cast<size_t>(c)], column_value(raw, c));
    out.push_back(std::move(row));
    return {};
  });
  if (!done) return std::unexpected(done.error());
  return out;
}

int64_t i(const Row& row, std::string_view key) {
  auto it = row.find(key);
  if (it == row.end()) return 0;
  const nlohmann::json& v = it->second;
  if (v.is_number_unsigned()) {
    auto u = v.get<uint64_t>();
    return u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? static_cast<int64_t>(u) : 0;
  }
  if (v.is_number_integer()) return v.get<int64_t>();
  if (!v.is_string()) return 0;
  const std::string& t = v.get_ref<const std::string&>();
  std::string_view digits = t;
  bool negative = false;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return 0;
  // Parse with the sign so that the most negative value fits.
  std::string_view number = negative ? std::string_view(t).substr(t.size() - digits.size() - 1) : digits;
  int64_t value = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec != std::errc() || end != number.data() + number.size()) return 0;
  return value;
}

std::string_view s(const Row& row, std::string_view key) {
  auto it = row.find(key);
  if (it == row.end() || !it->second.is_string()) return {};
  return it->second.get_ref<const std::string&>();
}

std::array<int64_t, 4> cell(const Row& row) {
  return {i(row, "type_id"), i(row, "present_id"), i(row, "tense_id"), i(row, "person_id")};
}

size_t len(std::string_view s) {
  size_t n = 0;
  for (size_t p = 0; p < s.size(); p = utf8::next_char_start(s, p)) ++n;
  return n;
}

std::string drop_end(std::string_view s, size_t n) {
  size_t total = len(s);
  if (n >= total) return {};
  size_t keep = total - n, p = 0;
  for (size_t k = 0; k < keep; ++k) p = utf8::next_char_start(s, p);
  return std::string(s.substr(0, p));
}

std::expected<void, Error> database_stats(const Db& db, std::string_view label, Stats& stats) {
  auto list =
      prepare(db, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
  if (!list) return std::unexpected(list.error());
  std::vector<std::string> names;
  auto listed = each_row(db, list->get(), [&]() -> std::expected<void, Error> {
    auto name = text_column(list->get(), 0, false);
    if (!name) return std::unexpected(name.error());
    names.push_back(std::move(*name));
    return {};
  });
  if (!listed) return listed;
  for (const std::string& name : names) {
    std::string quoted = quote_identifier(name);
    auto count = prepare(db, fmt::format("SELECT count(*) FROM {}", quoted));
    if (!count) return std::unexpected(count.error());
    if (sqlite3_step(count->get()) != SQLITE_ROW) return std::unexpected(sqlite_error(db.handle()));
    auto n = static_cast<uint64_t>(sqlite3_column_int64(count->get(), 0));
    stats.counts.insert_or_assign(fmt::format("{}.{}", label, name), n);
    stats.counts.try_emplace(name, n);

    auto info = prepare(db, fmt::format("PRAGMA table_info({})", quoted));
    if (!info) return std::unexpected(info.error());
    bool has_source = false;
    auto cols = each_row(db, info->get(), [&]() -> std::expected<void, Error> {
      auto col = reinterpret_cast<const char*>(sqlite3_column_text(info->get(), 1));
      if (col && std::string_view(col) == "source") has_source = true;
      return {};
    });
    if (!cols) return cols;
    if (!has_source) continue;

    auto groups = prepare(db, fmt::format("SELECT source,count(*) FROM {} GROUP BY source", quoted));
    if (!groups) return std::unexpected(groups.error());
    auto summed = each_row(db, groups->get(), [&]() -> std::expected<void, Error> {
      auto source = text_column(groups->get(), 0, true);
      if (!source) return std::unexpected(source.error());
      stats.sources[*source] += static_cast<uint64_t>(sqlite3_column_int64(groups->get(), 1));
      return {};
    });
    if (!summed) return summed;
  }
  return {};
}

}  // namespace lexaro::engine
