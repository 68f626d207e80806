#include "sql_fixture.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace lexaro::testing {

std::string fixture_sql(std::string_view name) {
  std::filesystem::path p = std::filesystem::path(FOLIMO_TEST_DATA) / (std::string(name) + ".sql");
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + p.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string fixture_data_dir() { return (std::filesystem::path(FOLIMO_TEST_DATA) / "datadir").string(); }

TempDb TempDb::from_sql(std::string_view sql) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "lexaro-fixture-XXXXXX.db").string();
  int fd = mkstemps(tmpl.data(), 3);
  if (fd < 0) throw std::runtime_error("cannot create a temporary database file");
  close(fd);
  TempDb db(tmpl);
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(db.path_.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  char* err = nullptr;
  if (rc == SQLITE_OK) rc = sqlite3_exec(raw, std::string(sql).c_str(), nullptr, nullptr, &err);
  std::string message = err ? err : (raw ? sqlite3_errmsg(raw) : "cannot open");
  sqlite3_free(err);
  sqlite3_close(raw);
  if (rc != SQLITE_OK) throw std::runtime_error("fixture SQL failed: " + message);
  return db;
}

TempDb TempDb::from_fixture(std::string_view name) { return from_sql(fixture_sql(name)); }

TempDb::TempDb(TempDb&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }

TempDb::~TempDb() {
  if (!path_.empty()) std::remove(path_.c_str());
}

}  // namespace lexaro::testing
