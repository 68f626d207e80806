#include "lexaro/engine/db.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <limits>

#include "sql_fixture.h"

namespace lexaro::engine {
namespace {

using testing::TempDb;

Db open_ok(const TempDb& t) {
  auto db = read_db(t.path());
  if (!db) throw std::runtime_error(db.error().message());
  return std::move(*db);
}

TEST(ReadDb, MissingPathFailsWithoutCreatingAFile) {
  auto path = (std::filesystem::temp_directory_path() / "lexaro-no-such-db.db").string();
  std::filesystem::remove(path);
  auto db = read_db(path);
  ASSERT_FALSE(db);
  EXPECT_EQ(db.error().kind, Error::Kind::Database);
  EXPECT_EQ(db.error().message(), "database: unable to open database file");
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(ReadDb, NulBytePathFails) {
  auto db = read_db(std::string("a\0b", 3));
  ASSERT_FALSE(db);
  EXPECT_EQ(db.error().kind, Error::Kind::Database);
}

TEST(ReadDb, ConnectionIsReadOnly) {
  auto t = TempDb::from_sql("CREATE TABLE t(x); INSERT INTO t VALUES (1);");
  Db db = open_ok(t);
  EXPECT_NE(sqlite3_exec(db.handle(), "INSERT INTO t VALUES (2)", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_NE(sqlite3_exec(db.handle(), "CREATE TABLE u(y)", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(rows(db, "t")->size(), 1u);
}

TEST(Rows, ValuesAndOrder) {
  auto t = TempDb::from_sql(R"sql(
    CREATE TABLE t(a, b, c);
    INSERT INTO t(rowid, a, b, c) VALUES (3, 'third', 1.5, NULL);
    INSERT INTO t(rowid, a, b, c) VALUES (1, 42, x'00ff', 'ok');
    INSERT INTO t(rowid, a, b, c) VALUES (2, CAST(x'41ff42' AS TEXT), 1e999, -1e999);
    CREATE TABLE empty(a);
  )sql");
  Db db = open_ok(t);
  auto got = rows(db, "t");
  ASSERT_TRUE(got) << got.error().message();
  ASSERT_EQ(got->size(), 3u);
  const Row& r1 = (*got)[0];
  EXPECT_EQ(r1.at("a"), 42);
  EXPECT_TRUE(r1.at("b").is_null());  // blob
  EXPECT_EQ(r1.at("c"), "ok");
  const Row& r2 = (*got)[1];
  EXPECT_EQ(r2.at("a"), "A\uFFFDB");
  EXPECT_TRUE(r2.at("b").is_null());  // infinity
  EXPECT_TRUE(r2.at("c").is_null());
  const Row& r3 = (*got)[2];
  EXPECT_EQ(r3.at("a"), "third");
  EXPECT_EQ(r3.at("b"), 1.5);
  ASSERT_TRUE(r3.contains("c"));
  EXPECT_TRUE(r3.at("c").is_null());

  EXPECT_TRUE(rows(db, "empty")->empty());
  auto missing = rows(db, "nope");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "database: no such table: nope");
}

TEST(Rows, TableNameIsQuoted) {
  auto t = TempDb::from_sql(R"sql(CREATE TABLE "odd ""name"""(a); INSERT INTO "odd ""name""" VALUES (1);
                                  CREATE TABLE t(a); INSERT INTO t VALUES (1);)sql");
  Db db = open_ok(t);
  EXPECT_EQ(rows(db, "odd \"name\"")->size(), 1u);
  // A name cannot smuggle in SQL of its own.
  EXPECT_FALSE(rows(db, "t; DROP TABLE t"));
  EXPECT_FALSE(rows(db, "t WHERE a = ?"));
  EXPECT_EQ(rows(db, "t")->size(), 1u);
}

TEST(Fields, IntegerReading) {
  Row row{{"n", 12},
          {"s12", "12"},
          {"plus", "+7"},
          {"minus", "-3"},
          {"space", " 1"},
          {"empty", ""},
          {"sign", "+"},
          {"dec", "1.0"},
          {"real", 1.5},
          {"whole", 2.0},
          {"yes", true},
          {"big", std::numeric_limits<uint64_t>::max()},
          {"over", "9223372036854775808"},
          {"lowest", "-9223372036854775808"},
          {"signs", "+-1"},
          {"null", nullptr}};
  struct Case {
    const char* key;
    int64_t want;
  } cases[] = {{"n", 12},
               {"s12", 12},
               {"plus", 7},
               {"minus", -3},
               {"space", 0},
               {"empty", 0},
               {"sign", 0},
               {"dec", 0},
               {"real", 0},
               {"whole", 0},
               {"yes", 0},
               {"big", 0},
               {"over", 0},
               {"signs", 0},
               {"null", 0},
               {"absent", 0},
               {"lowest", std::numeric_limits<int64_t>::min()}};
  for (const auto& c : cases) EXPECT_EQ(i(row, c.key), c.want) << c.key;
  EXPECT_EQ(s(row, "s12"), "12");
  EXPECT_EQ(s(row, "n"), "");
  EXPECT_EQ(s(row, "absent"), "");
}

TEST(Fields, Cell) {
  Row row{{"type_id", 1}, {"present_id", "2"}, {"person_id", 4}};
  EXPECT_EQ(cell(row), (std::array<int64_t, 4>{1, 2, 0, 4}));
}

TEST(Chars, LenAndDropEnd) {
  std::string word = "\u0643\u064E\u062A\u064E\u0628";  // letters and marks
  EXPECT_EQ(len(word), 5u);
  EXPECT_EQ(len(""), 0u);
  EXPECT_EQ(drop_end(word, 2), "\u0643\u064E\u062A");
  EXPECT_EQ(drop_end("abc", 5), "");
  EXPECT_EQ(drop_end("abc", 3), "");
  EXPECT_EQ(drop_end("abc", 0), "abc");
}

TEST(DatabaseStats, CountsAndSources) {
  auto first = TempDb::from_sql(R"sql(
    CREATE TABLE a(x, source); INSERT INTO a VALUES (1,'x'),(2,'x'),(3,NULL);
    CREATE TABLE b(x); INSERT INTO b VALUES (1);
    CREATE TABLE "q""uote"(x); INSERT INTO "q""uote" VALUES (1),(2);
    CREATE TABLE sqliteX(x); INSERT INTO sqliteX VALUES (1);
    CREATE TABLE SQLITEy(x);
  )sql");
  auto second = TempDb::from_sql("CREATE TABLE a(x, source); INSERT INTO a VALUES (1,'y');");
  Stats stats;
  ASSERT_TRUE(database_stats(open_ok(first), "nouns", stats));
  ASSERT_TRUE(database_stats(open_ok(second), "user", stats));
  std::map<std::string, uint64_t> counts{{"nouns.a", 3}, {"nouns.b", 1}, {"nouns.q\"uote", 2}, {"a", 3},
                                         {"b", 1},       {"q\"uote", 2}, {"user.a", 1}};
  EXPECT_EQ(stats.counts, counts);
  std::map<std::string, uint64_t> sources{{"x", 2}, {"", 1}, {"y", 1}};
  EXPECT_EQ(stats.sources, sources);
}

TEST(DatabaseStats, NonTextSourceIsAnError) {
  auto t = TempDb::from_sql("CREATE TABLE a(source); INSERT INTO a VALUES (5);");
  Stats stats;
  auto r = database_stats(open_ok(t), "verbs", stats);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, Error::Kind::Database);
  EXPECT_EQ(stats.counts.at("verbs.a"), 1u);  // what was added before the failure stays
}

// The authored fixtures build, read through the same layer as the real data,
// and count as the engine's opening would count them.
TEST(Fixtures, BuildAndCount) {
  Stats stats;
  for (const char* name : {"verbs", "derived", "nouns", "bases"}) {
    auto t = TempDb::from_fixture(name);
    Db db = open_ok(t);
    ASSERT_TRUE(database_stats(db, name, stats)) << name;
  }
  EXPECT_EQ(stats.counts.at("verbs.verbs"), 8u);
  EXPECT_EQ(stats.counts.at("verbs.templates"), 21u);
  EXPECT_EQ(stats.counts.at("derived.templates"), 14u);
  EXPECT_EQ(stats.counts.at("templates"), 21u);  // the first database with the table wins
  EXPECT_EQ(stats.counts.at("nouns.lexicon"), 9u);
  EXPECT_EQ(stats.counts.at("bases.nisba_bases"), 7u);
  EXPECT_EQ(stats.sources.at("rule-draft"), 10u);

  auto verbs = TempDb::from_fixture("verbs");
  auto rows_read = rows(open_ok(verbs), "verbs");
  ASSERT_TRUE(rows_read);
  const Row& kataba = rows_read->front();
  EXPECT_EQ(s(kataba, "root"), "\u0643\u062A\u0628");
  EXPECT_EQ(cell(kataba), (std::array<int64_t, 4>{1, 1, 0, 0}));
}

TEST(ErrorText, Variants) {
  EXPECT_EQ(Error::not_found("abc").message(), "not found: abc");
  EXPECT_EQ(Error::bad_input("unknown noun state: x").message(), "bad input: unknown noun state: x");
  EXPECT_EQ(Error::database("boom").message(), "database: boom");
  EXPECT_EQ(Error::io(std::make_error_code(std::errc::permission_denied)).message(), "I/O: Permission denied");
}

}  // namespace
}  // namespace lexaro::engine
