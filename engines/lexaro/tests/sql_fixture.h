#pragma once
// Test helper: builds a temporary SQLite database from SQL text (CREATE and
// INSERT statements), so that unit tests run on small authored fixtures and
// never on the built dictionary data.

#include <string>
#include <string_view>

namespace lexaro::testing {

// A database file in the temporary folder, removed when the value is dropped.
class TempDb {
 public:
  // Runs `sql` on a fresh database file; throws std::runtime_error with
  // SQLite's message when a statement fails.
  static TempDb from_sql(std::string_view sql);
  // The same for tests/data/<name>.sql.
  static TempDb from_fixture(std::string_view name);

  TempDb(TempDb&& other) noexcept;
  TempDb& operator=(TempDb&&) = delete;
  ~TempDb();

  const std::string& path() const { return path_; }

 private:
  explicit TempDb(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

// The text of tests/data/<name>.sql.
std::string fixture_sql(std::string_view name);

// The fixture data folder (tests/data/datadir), laid out as the installed
// data folder: side files under "nouns".
std::string fixture_data_dir();

}  // namespace lexaro::testing
