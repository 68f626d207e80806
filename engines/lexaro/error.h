#pragma once
// The dictionary engine's one error type and the statistics of its opened
// databases.

#include <cstdint>
#include <map>
#include <string>
#include <system_error>

namespace lexaro {

struct Error {
  enum class Kind { Database, NotFound, BadInput, Io };
  Kind kind;
  // The SQLite message, the missing item, the rejected input or the I/O message.
  std::string detail;
  // The SQLite result code of a Database error; 0 when it arose before SQLite.
  int sqlite_code = 0;

  static Error database(std::string message, int code = 0) { return {Kind::Database, std::move(message), code}; }
  static Error not_found(std::string what) { return {Kind::NotFound, std::move(what)}; }
  static Error bad_input(std::string what) { return {Kind::BadInput, std::move(what)}; }
  static Error io(const std::error_code& ec) { return {Kind::Io, ec.message()}; }

  // "database: {}", "not found: {}", "bad input: {}" or "I/O: {}".
  std::string message() const;
};

struct Stats {
  // Row counts under "label.table" and, for the first database holding a
  // table of that name, under the bare name.
  std::map<std::string, uint64_t> counts;
  // Rows per value of every column named "source", over all counted tables.
  std::map<std::string, uint64_t> sources;
};

}  // namespace lexaro
