#pragma once
// Read-only access to the dictionary's SQLite databases: whole tables read as
// rows of named JSON values in rowid order, typed field readers, and the
// table counts of the engine's statistics.

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "lexaro/error.h"

struct sqlite3;

namespace lexaro::engine {

// One table row: column name to value, ordered by name.
using Row = std::map<std::string, nlohmann::json, std::less<>>;

// An open read-only connection, owned by one holder; not to be used from two
// threads at once (opened without SQLite's per-connection mutex).
class Db {
 public:
  explicit Db(sqlite3* handle);
  sqlite3* handle() const { return handle_.get(); }

 private:
  struct Close {
    void operator()(sqlite3* db) const;
  };
  std::unique_ptr<sqlite3, Close> handle_;
};

// Opens the database file at `path` read-only; it never creates a file.
std::expected<Db, Error> read_db(const std::string& path);

// Every row of `table`, in rowid order.
std::expected<std::vector<Row>, Error> rows(const Db& db, std::string_view table);

// Integer field: a JSON integer within i64, or a string of an optional sign
// and decimal digits; 0 otherwise.
int64_t i(const Row& row, std::string_view key);

// Text field; empty when missing or not a string. Views into the row.
std::string_view s(const Row& row, std::string_view key);

// The key of a verb form's cell: type_id, present_id, tense_id, person_id.
std::array<int64_t, 4> cell(const Row& row);

// Number of characters (not bytes).
size_t len(std::string_view s);

// `s` without its last `n` characters.
std::string drop_end(std::string_view s, size_t n);

// Adds the row counts and source counts of every table of `db` to `stats`
// under `label`.
std::expected<void, Error> database_stats(const Db& db, std::string_view label, Stats& stats);

// `name` as a quoted SQL identifier.
std::string quote_identifier(std::string_view name);

}  // namespace lexaro::engine
