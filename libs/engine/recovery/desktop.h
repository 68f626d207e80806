#pragma once
// Recovery copies on disk and the per-session worker that keeps them
// current. A Store lives on one worker thread; a Recovery handle lives on the
// interface thread and talks to its worker through two channels.
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "base/channel.h"
#include "engine/file_access.h"
#include "engine/recovery.h"

namespace folimo::engine::recovery::desktop {

inline constexpr std::string_view kLogTarget = "folimo_engine::recovery::desktop";
inline constexpr size_t kMaxRecords = 128;
inline constexpr size_t kMaxGenerations = 16;
inline constexpr uint64_t kMaxSnapshotBytes = 268'435'456;
inline constexpr uint64_t kMaxTotalBytes = 2'147'483'648;
inline constexpr std::chrono::seconds kEmptyGrace{120};
inline constexpr int kLockTries = 11;
inline constexpr std::chrono::milliseconds kLockPause{10};
inline constexpr std::string_view kLimitExceeded = "recovery snapshot or folder size limit exceeded";
inline constexpr std::string_view kProtectedNotKept =
    "A password-protected document is not kept for recovery; save it before closing.";
inline constexpr std::string_view kSomeUnreadable =
    "Some recovery files could not be read. Earlier valid copies are listed when available.";

using Error = std::string;

// The generation in a snapshot file name ("snapshot-" digits ".json").
std::optional<uint64_t> generation(const std::filesystem::path& path);
// A fresh lower-case 32-digit id from the system's random source.
std::expected<std::string, Error> new_id();
std::expected<void, Error> sync_dir(const std::filesystem::path& path);
std::expected<Snapshot, Error> read_snapshot(const std::filesystem::path& path);
// "snapshot-{:020}.json"
std::string snapshot_name(uint64_t generation);

// What a store knows of a record.
struct Entry {
  RecoveryInfo info;
  std::filesystem::path path;
};

class Store {
 public:
  static std::expected<Store, Error> make(const std::filesystem::path& root);
  Store(Store&&) noexcept = default;
  Store& operator=(Store&&) noexcept = default;

  std::expected<std::vector<std::filesystem::path>, Error> directories() const;
  std::expected<std::vector<std::filesystem::path>, Error> files(const std::filesystem::path& dir) const;
  std::expected<file_access::Fd, Error> lock(std::string_view id) const;
  std::expected<void, Error> acquire(const std::string& id);
  std::expected<Snapshot, Error> load(const std::string& id);
  std::expected<void, Error> save(Snapshot& snap);
  std::expected<void, Error> scan();
  std::expected<void, Error> discard(const std::string& id);
  std::vector<RecoveryInfo> inventory() const;
  // Gives a record back: its lock file is closed.
  void release(const std::string& id) { locks_.erase(id); }
  bool owns(const std::string& id) const { return locks_.count(id) > 0; }

  const std::filesystem::path& root() const { return root_; }
  std::chrono::seconds empty_grace = kEmptyGrace;

 private:
  explicit Store(std::filesystem::path root) : root_(std::move(root)) {}
  std::expected<void, Error> write_snapshot(const Snapshot& snap, const std::filesystem::path& tmp,
                                            const std::filesystem::path& final_path, uint64_t limit,
                                            const std::optional<std::filesystem::path>& previous);
  std::filesystem::path root_;
  std::map<std::string, Entry> entries_;
  std::map<std::string, file_access::Fd> locks_;
};

// ---- The worker and its handle ----

struct Job {
  struct Save {
    std::shared_ptr<Snapshot> snapshot;
    uint64_t serial = 0, revision = 0;
  };
  struct Refresh {};
  struct Restore {
    std::string id;
    uint64_t serial = 0, revision = 0;
  };
  struct Discard {
    std::string id;
  };
  struct Inspect {
    std::string id;
  };
  struct Stop {};
  std::variant<Save, Refresh, Restore, Discard, Inspect, Stop> v;
};

struct Outcome {
  struct Refreshed {};
  struct Saved {
    std::string id;
    uint64_t serial = 0, revision = 0;
  };
  struct Discarded {
    std::string id;
  };
  struct Restored {
    std::shared_ptr<Snapshot> snapshot;
    uint64_t serial = 0, revision = 0;
  };
  struct Inspected {
    std::shared_ptr<Snapshot> snapshot;
  };
  std::variant<Refreshed, Saved, Discarded, Restored, Inspected> v;
};

struct Event {
  std::vector<RecoveryInfo> documents;
  std::expected<Outcome, Error> outcome;
};

// What the handle reads of the session at a tick.
struct SessionView {
  uint64_t serial = 0;
  uint64_t revision = 0;
  bool modified = false;
  bool has_password = false;
  std::optional<std::string> path;
  std::optional<std::string> display_name;
  const doc::Document* doc = nullptr;
  uint64_t recovery_seconds = 10;
  // The timestamp of a snapshot ("2026-01-02T03:04:05Z").
  std::function<std::string()> now_iso;
};

using Clock = std::chrono::steady_clock;

class Recovery {
 public:
  using Restored = Outcome::Restored;

  static std::expected<std::unique_ptr<Recovery>, Error> start(const std::filesystem::path& folder,
                                                               std::function<void()> wake);
  ~Recovery();
  Recovery(const Recovery&) = delete;
  Recovery& operator=(const Recovery&) = delete;

  std::expected<void, Error> tick(const SessionView& s, Clock::time_point now);
  std::optional<Restored> poll();
  std::expected<void, Error> queue(Job job);
  std::expected<Outcome::Saved, Error> save(const SessionView& s, Clock::time_point now);
  std::expected<void, Error> preserve(const SessionView& s);
  std::expected<void, Error> purge();
  std::expected<void, Error> discard_current(uint64_t serial, uint64_t revision);
  std::expected<void, Error> refresh_now();
  std::expected<void, Error> restore(const std::string& id, uint64_t serial, uint64_t revision);
  std::expected<void, Error> inspect(const std::string& id);
  std::expected<void, Error> discard(const std::string& id, uint64_t serial, uint64_t revision);
  std::expected<Outcome, Error> completed(Event event);

  // State read by the session and the interface.
  std::optional<uint64_t> serial;
  std::optional<uint64_t> saved_revision;
  std::vector<RecoveryInfo> documents;
  std::optional<Error> error;
  std::optional<std::pair<RecoveryInfo, doc::Document>> inspected;
  std::optional<std::string> current;
  Clock::time_point due;
  std::chrono::seconds interval{10};
  uint64_t changes = 0;
  bool ready = false;
  bool busy = true;
  bool available = true;
  bool preserved = false;
  bool restoring = false;

 private:
  Recovery(base::Sender<Job> jobs, base::Receiver<Event> events);
  void check_serial(uint64_t serial_now);
  std::expected<void, Error> settle();
  std::expected<Outcome, Error> confirm();
  void worker_gone();
  bool listed(const std::string& id) const;

  std::optional<base::Sender<Job>> jobs_;
  base::Receiver<Event> events_;
  // The job channel holds one job: the worker takes it before the next is sent.
  std::shared_ptr<std::atomic<int>> in_channel_;
  std::thread worker_;
};

// The display name a snapshot gets (file name, display name, title, "Untitled draft").
std::string snapshot_name_of(const SessionView& s);

}  // namespace folimo::engine::recovery::desktop
