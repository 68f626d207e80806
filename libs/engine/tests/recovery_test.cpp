#include "engine/recovery/desktop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "temp_dir.h"

namespace folimo::engine::recovery::desktop {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

const std::string kA = "0123456789abcdef0123456789abcdef";
const std::string kB = "fedcba9876543210fedcba9876543210";

Snapshot snap(const std::string& id, std::string text, std::string at = "2026-01-01T00:00:00Z") {
  return Snapshot{kSnapshotVersion, RecoveryInfo{id, "Draft.docx", std::move(at)}, 0, doc::Document::from_text(text)};
}

std::vector<std::string> names(const fs::path& dir) {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(Names, GenerationAndIds) {
  EXPECT_EQ(generation("snapshot-00000000000000000001.json"), 1u);
  EXPECT_EQ(generation("a/snapshot-+7.json"), 7u);
  EXPECT_EQ(generation("snapshot-.json"), std::nullopt);
  EXPECT_EQ(generation("snapshot-1.JSON"), std::nullopt);
  EXPECT_EQ(generation("snapshot-18446744073709551616.json"), std::nullopt);
  EXPECT_EQ(snapshot_name(1), "snapshot-00000000000000000001.json");
  EXPECT_TRUE(is_record_id(kA));
  EXPECT_FALSE(is_record_id(kA.substr(1)));
  EXPECT_FALSE(is_record_id("g" + kA.substr(1)));
  auto id = new_id();
  ASSERT_TRUE(id);
  EXPECT_TRUE(is_record_id(*id));
}

struct StoreTest : ::testing::Test {
  TempDir tmp;
  fs::path root = tmp / "recovery";
  Store store = *Store::make(root);
};

TEST_F(StoreTest, SavesKeepTwoGenerationsAndReadBack) {
  for (int i = 1; i <= 3; ++i) {
    Snapshot s = snap(kA, "text " + std::to_string(i));
    ASSERT_TRUE(store.save(s)) << i;
    EXPECT_EQ(s.generation, uint64_t(i));
  }
  EXPECT_EQ(names(root / kA), (std::vector<std::string>{"owner.lock", snapshot_name(2), snapshot_name(3)}));
  auto back = read_snapshot(root / kA / snapshot_name(3));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->document, doc::Document::from_text("text 3"));
  EXPECT_EQ(back->info.name, "Draft.docx");
  // A store started later continues the generations of the record.
  Store later = *Store::make(root);
  store = *Store::make(tmp / "other");  // drops the first store's lock
  ASSERT_TRUE(later.scan());
  Snapshot s = snap(kA, "again");
  ASSERT_TRUE(later.load(kA));
  ASSERT_TRUE(later.save(s));
  EXPECT_EQ(s.generation, 4u);
}

TEST_F(StoreTest, ScanFallsBackPastATruncatedNewest) {
  Snapshot a = snap(kA, "one"), b = snap(kA, "two");
  ASSERT_TRUE(store.save(a));
  ASSERT_TRUE(store.save(b));
  fs::path newest = root / kA / snapshot_name(2);
  fs::resize_file(newest, fs::file_size(newest) / 2);
  Store other = *Store::make(root);
  store = *Store::make(tmp / "elsewhere");
  auto r = other.scan();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), kSomeUnreadable);
  auto inv = other.inventory();
  ASSERT_EQ(inv.size(), 1u);
  auto loaded = other.load(kA);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->generation, 1u);
}

TEST_F(StoreTest, MismatchedAndForeignFolders) {
  Snapshot a = snap(kA, "one");
  ASSERT_TRUE(store.save(a));
  fs::create_directories(root / kB);
  fs::copy_file(root / kA / snapshot_name(1), root / kB / snapshot_name(1));
  fs::create_directories(root / kA.substr(1));          // 31 digits: never touched
  fs::create_directories(root / ("g" + kA.substr(1)));  // not hex
  Store other = *Store::make(root);
  store = *Store::make(tmp / "elsewhere");
  EXPECT_FALSE(other.scan());
  auto inv = other.inventory();
  ASSERT_EQ(inv.size(), 1u);
  EXPECT_EQ(inv[0].id, kA);
  EXPECT_TRUE(fs::exists(root / kA.substr(1)));
}

TEST_F(StoreTest, EmptyRecordsGoAfterTheGraceAndStrayFilesBlockDiscard) {
  fs::create_directories(root / kA);
  test::put(root / kA / "owner.lock", "");
  ASSERT_TRUE(store.scan());
  EXPECT_TRUE(fs::exists(root / kA));  // younger than 120 s
  store.empty_grace = std::chrono::seconds(0);
  ASSERT_TRUE(store.scan());
  EXPECT_FALSE(fs::exists(root / kA));
  Snapshot b = snap(kB, "x");
  ASSERT_TRUE(store.save(b));
  test::put(root / kB / "stray.txt", "");
  EXPECT_EQ(store.discard(kB).error(), "recovery folder contains an unexpected entry");
  EXPECT_TRUE(fs::exists(root / kB / snapshot_name(1)));
  fs::remove(root / kB / "stray.txt");
  ASSERT_TRUE(store.discard(kB));
  EXPECT_FALSE(fs::exists(root / kB));
}

TEST_F(StoreTest, OwnershipExcludesOtherStores) {
  Snapshot a = snap(kA, "one");
  ASSERT_TRUE(store.save(a));
  Store other = *Store::make(root);
  auto start = std::chrono::steady_clock::now();
  auto l = other.lock(kA);
  auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(l);
  EXPECT_TRUE(l.error().starts_with("recovery copy is in use or cannot be locked: "));
  EXPECT_GE(waited, std::chrono::milliseconds(90));
  Snapshot again = snap(kA, "two");
  EXPECT_EQ(other.save(again).error(), "recovery record is not owned by this session");
}

TEST_F(StoreTest, TotalLimitRefusesWithoutLeavingAnything) {
  fs::create_directories(root / kB);
  {
    file_access::Fd fd(::open((root / kB / snapshot_name(1)).c_str(), O_CREAT | O_WRONLY, 0600));
    ASSERT_EQ(::ftruncate(fd.get(), static_cast<off_t>(kMaxTotalBytes)), 0);  // sparse: costs no disk
  }
  Snapshot a = snap(kA, "one");
  auto r = store.save(a);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), kLimitExceeded);
  EXPECT_FALSE(fs::exists(root / kA));
}

TEST_F(StoreTest, InventoryNewestFirstThenById) {
  Snapshot a = snap(kB, "a", "2026-01-01T00:00:00Z"), b = snap(kA, "b", "2026-01-01T00:00:00Z");
  Snapshot c = snap("11111111111111111111111111111111", "c", "2026-02-01T00:00:00Z");
  ASSERT_TRUE(store.save(a));
  ASSERT_TRUE(store.save(b));
  ASSERT_TRUE(store.save(c));
  auto inv = store.inventory();
  ASSERT_EQ(inv.size(), 3u);
  EXPECT_EQ(inv[0].id, c.info.id);
  EXPECT_EQ(inv[1].id, kA);
  EXPECT_EQ(inv[2].id, kB);
}

// ---- The handle and its worker ----

struct Worker : ::testing::Test {
  TempDir tmp;
  doc::Document d = doc::Document::from_text("draft");
  SessionView view() {
    SessionView v;
    v.serial = 1;
    v.revision = 5;
    v.modified = true;
    v.doc = &d;
    v.recovery_seconds = 1;
    v.now_iso = [] { return std::string("2026-03-04T05:06:07Z"); };
    return v;
  }
  // Polls until the handle is idle.
  static void idle(Recovery& r) {
    for (int i = 0; i < 500 && (r.busy || !r.ready); ++i) {
      r.poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
};

TEST_F(Worker, SnapshotsModifiedDocumentsAndRemovesThemWhenClean) {
  auto r = *Recovery::start(tmp / "rec", {});
  idle(*r);
  ASSERT_TRUE(r->ready);
  auto now = Clock::now();
  SessionView v = view();
  ASSERT_TRUE(r->tick(v, now));  // the interval changes to 1 s: not due yet
  EXPECT_FALSE(r->busy);
  ASSERT_TRUE(r->tick(v, now + std::chrono::seconds(1)));
  EXPECT_TRUE(r->busy);
  idle(*r);
  ASSERT_TRUE(r->current);
  ASSERT_EQ(r->documents.size(), 1u);
  EXPECT_EQ(r->documents[0].name, "Untitled draft");
  EXPECT_EQ(r->documents[0].savedAt, "2026-03-04T05:06:07Z");
  // The same revision is not written again.
  ASSERT_TRUE(r->tick(v, now + std::chrono::seconds(5)));
  EXPECT_FALSE(r->busy);
  // Saved by the user: the record goes.
  v.modified = false;
  ASSERT_TRUE(r->tick(v, now + std::chrono::seconds(6)));
  idle(*r);
  EXPECT_FALSE(r->current);
  EXPECT_TRUE(r->documents.empty());
}

TEST_F(Worker, PasswordsIntervalsAndUnknownIds) {
  auto r = *Recovery::start(tmp / "rec", {});
  idle(*r);
  SessionView v = view();
  v.has_password = true;
  auto now = Clock::now();
  ASSERT_TRUE(r->tick(v, now + std::chrono::hours(1)));
  EXPECT_FALSE(r->busy);
  v.recovery_seconds = 0;
  ASSERT_TRUE(r->tick(v, now));
  EXPECT_EQ(r->interval, std::chrono::seconds(1));
  v.recovery_seconds = 100'000;
  ASSERT_TRUE(r->tick(v, now));
  EXPECT_EQ(r->interval, std::chrono::seconds(86'400));
  EXPECT_EQ(r->restore(kA, 1, 1).error(), "no such recovery copy");
}

TEST_F(Worker, PreserveRestoreAndPurge) {
  auto r = *Recovery::start(tmp / "rec", {});
  SessionView v = view();
  v.has_password = true;
  EXPECT_EQ(r->preserve(v).error(), kProtectedNotKept);
  v.has_password = false;
  ASSERT_TRUE(r->preserve(v));  // waits for the first scan, then saves
  EXPECT_TRUE(r->preserved);
  std::string id = *r->current;
  ASSERT_TRUE(r->restore(id, 1, 5));
  EXPECT_TRUE(r->restoring);
  std::optional<Recovery::Restored> got;
  for (int i = 0; i < 500 && !got; ++i) {
    got = r->poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(got);
  EXPECT_EQ(got->snapshot->document, d);
  ASSERT_TRUE(r->purge());
  EXPECT_FALSE(r->current);
  ASSERT_TRUE(r->refresh_now());
  EXPECT_TRUE(r->documents.empty());
}

}  // namespace
}  // namespace folimo::engine::recovery::desktop
