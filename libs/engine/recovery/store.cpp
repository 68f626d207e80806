// The recovery folder on disk: record folders under owner locks, snapshot
// generations written durably and read back before they replace anything.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <thread>

#include <fmt/format.h>

#include "base/log.h"
#include "engine/recovery/desktop.h"
#include "json/codec.h"

namespace folimo::engine::recovery {

bool is_record_id(std::string_view id) {
  return id.size() == 32 &&
         std::all_of(id.begin(), id.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

}  // namespace folimo::engine::recovery

namespace folimo::engine::recovery::desktop {

namespace fs = std::filesystem;
using file_access::Fd;

namespace {

constexpr size_t kBuffer = 8192;

Error sys_text(int err) { return std::error_code(err, std::generic_category()).message(); }

std::string last_name(const fs::path& p) { return p.filename().string(); }

bool is_pending_name(std::string_view n) {
  return n.size() == 44 && n.starts_with("pending-") && n.ends_with(".tmp") && is_record_id(n.substr(8, 32));
}

// A sink onto a file descriptor through an 8 KiB buffer, refusing writes
// beyond the bytes still allowed.
class Limited : public json::Sink {
 public:
  Limited(int fd, uint64_t remaining) : fd_(fd), remaining_(remaining) { buf_.reserve(kBuffer); }
  std::expected<void, std::string> write(std::string_view bytes) override {
    if (bytes.size() > remaining_) return std::unexpected(std::string(kLimitExceeded));
    remaining_ -= bytes.size();
    if (buf_.size() + bytes.size() > kBuffer) {
      if (auto r = flush(); !r) return r;
    }
    if (bytes.size() >= kBuffer) return put(bytes);
    buf_.append(bytes);
    return {};
  }
  std::expected<void, std::string> flush() {
    auto r = put(buf_);
    buf_.clear();
    return r;
  }

 private:
  std::expected<void, std::string> put(std::string_view b) {
    while (!b.empty()) {
      ssize_t n = ::write(fd_, b.data(), b.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(sys_text(errno));
      }
      b.remove_prefix(static_cast<size_t>(n));
    }
    return {};
  }
  int fd_;
  uint64_t remaining_;
  std::string buf_;
};

std::expected<void, Error> full_sync(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return std::unexpected(sys_text(errno));
  }
  return {};
}

// The entries of a folder: name and the entry's own type.
std::expected<std::vector<std::pair<std::string, fs::file_type>>, Error> list(const fs::path& dir) {
  std::vector<std::pair<std::string, fs::file_type>> out;
  std::error_code ec;
  fs::directory_iterator it(dir, ec), end;
  if (ec) return std::unexpected(ec.message());
  for (; it != end; it.increment(ec)) {
    if (ec) return std::unexpected(ec.message());
    fs::file_status st = it->symlink_status(ec);
    if (ec) return std::unexpected(ec.message());
    out.emplace_back(last_name(it->path()), st.type());
  }
  if (ec) return std::unexpected(ec.message());
  return out;
}

}  // namespace

std::optional<uint64_t> generation(const fs::path& path) {
  std::string n = last_name(path);
  if (n.size() <= 13 || !n.starts_with("snapshot-") || !n.ends_with(".json")) return std::nullopt;
  std::string_view digits = std::string_view(n).substr(9, n.size() - 14);
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  uint64_t v = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return v;
}

std::string snapshot_name(uint64_t gen) { return fmt::format("snapshot-{:020}.json", gen); }

std::expected<std::string, Error> new_id() {
  std::array<unsigned char, 16> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
    return std::unexpected(std::string("the system's random source failed"));
  std::string id;
  for (unsigned char b : bytes) id += fmt::format("{:02x}", b);
  return id;
}

std::expected<void, Error> sync_dir(const fs::path& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return std::unexpected(sys_text(errno));
  return full_sync(fd.get());
}

std::expected<Snapshot, Error> read_snapshot(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::unexpected(sys_text(errno));
  if (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > kMaxSnapshotBytes)
    return std::unexpected(std::string("not a regular recovery file, or it exceeds 256 MiB"));
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!fd) return std::unexpected(sys_text(errno));
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(sys_text(errno));
  if (!S_ISREG(st.st_mode)) return std::unexpected(std::string("not a regular recovery file"));
  if (static_cast<uint64_t>(st.st_size) > kMaxSnapshotBytes)
    return std::unexpected(std::string("not a regular recovery file, or it exceeds 256 MiB"));
  // Mapped rather than read: the text is paged in as the reader walks it.
  size_t size = static_cast<size_t>(st.st_size);
  std::string_view text;
  void* map = nullptr;
  if (size > 0) {
    map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (map == MAP_FAILED) return std::unexpected(sys_text(errno));
    text = std::string_view(static_cast<const char*>(map), size);
  }
  auto snap = json::from_text<Snapshot>(text, doc::kDocumentDepthLimit + 2);
  if (map) ::munmap(map, size);
  if (!snap) return std::unexpected(snap.error().message());
  if (snap->version != kSnapshotVersion || !is_record_id(snap->info.id))
    return std::unexpected(std::string("unsupported recovery file"));
  return std::move(*snap);
}

std::expected<Store, Error> Store::make(const fs::path& root) {
  std::error_code ec;
  fs::create_directories(root, ec);
  if (ec) return std::unexpected(ec.message());
  ::chmod(root.c_str(), 0700);
  return Store(root);
}

std::expected<std::vector<fs::path>, Error> Store::directories() const {
  auto entries = list(root_);
  if (!entries) return std::unexpected(entries.error());
  std::vector<fs::path> out;
  for (auto& [name, type] : *entries) {
    if (type != fs::file_type::directory || !is_record_id(name)) continue;
    if (out.size() == kMaxRecords) return std::unexpected(std::string("recovery folder has too many records"));
    out.push_back(root_ / name);
  }
  return out;
}

std::expected<std::vector<fs::path>, Error> Store::files(const fs::path& dir) const {
  auto entries = list(dir);
  if (!entries) return std::unexpected(entries.error());
  std::vector<std::pair<uint64_t, fs::path>> found;
  for (auto& [name, type] : *entries) {
    if (type != fs::file_type::regular) continue;
    auto gen = generation(name);
    if (!gen) continue;
    if (found.size() == kMaxGenerations)
      return std::unexpected(std::string("recovery record has too many generations"));
    found.emplace_back(*gen, dir / name);
  }
  std::stable_sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first > b.first; });
  std::vector<fs::path> out;
  for (auto& f : found) out.push_back(std::move(f.second));
  return out;
}

std::expected<Fd, Error> Store::lock(std::string_view id) const {
  if (!is_record_id(id)) return std::unexpected(std::string("invalid recovery id"));
  fs::path p = root_ / std::string(id) / "owner.lock";
  Fd fd(::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd) return std::unexpected(sys_text(errno));
  for (int attempt = 0; attempt < kLockTries; ++attempt) {
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) return fd;
    int err = errno;
    if (err != EWOULDBLOCK || attempt + 1 == kLockTries)
      return std::unexpected(fmt::format("recovery copy is in use or cannot be locked: {}", sys_text(err)));
    std::this_thread::sleep_for(kLockPause);
  }
  return std::unexpected(std::string("recovery copy is in use or cannot be locked"));
}

std::expected<void, Error> Store::acquire(const std::string& id) {
  if (locks_.count(id)) return {};
  auto fd = lock(id);
  if (!fd) return std::unexpected(fd.error());
  locks_[id] = std::move(*fd);
  return {};
}

std::expected<Snapshot, Error> Store::load(const std::string& id) {
  auto it = entries_.find(id);
  if (it == entries_.end()) return std::unexpected(std::string("no such recovery copy"));
  if (auto r = acquire(id); !r) return std::unexpected(r.error());
  return read_snapshot(it->second.path);
}

std::expected<void, Error> Store::write_snapshot(const Snapshot& snap, const fs::path& tmp, const fs::path& final_path,
                                                 uint64_t limit, const std::optional<fs::path>& previous) {
  Fd fd(::open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd) return std::unexpected(sys_text(errno));
  Limited sink(fd.get(), limit);
  if (auto w = json::write_to_within(snap, json::Layout::Compact, sink, doc::kDocumentDepthLimit + 2); !w)
    return std::unexpected(w.error());
  if (auto f = sink.flush(); !f) return std::unexpected(f.error());
  if (auto s = full_sync(fd.get()); !s) return s;
  if (!fd.close()) return std::unexpected(sys_text(errno));
  auto back = read_snapshot(tmp);
  if (!back) return std::unexpected(back.error());
  if (!(back->document == snap.document))
    return std::unexpected(std::string("recovery format did not preserve the full document"));
  // The new generation has a name of its own: nothing is replaced.
  if (::rename(tmp.c_str(), final_path.c_str()) != 0) return std::unexpected(sys_text(errno));
  fs::path dir = final_path.parent_path();
  if (auto s = sync_dir(dir); !s) return s;
  entries_[snap.info.id] = Entry{snap.info, final_path};
  auto listed = files(dir);
  if (!listed) return std::unexpected(listed.error());
  for (const fs::path& f : *listed) {
    if (f == final_path || (previous && f == *previous)) continue;
    std::error_code ec;
    if (!fs::remove(f, ec) && ec)
      base::log::warn(kLogTarget, "recovery: cannot prune old generation: {}", ec.message());
  }
  return {};
}

std::expected<void, Error> Store::save(Snapshot& snap) {
  const std::string id = snap.info.id;
  if (!is_record_id(id)) return std::unexpected(std::string("invalid recovery id"));
  fs::path dir = root_ / id;
  auto run = [&]() -> std::expected<void, Error> {
    std::error_code ec;
    bool exists = fs::exists(fs::symlink_status(dir, ec));
    if (exists && !owns(id)) return std::unexpected(std::string("recovery record is not owned by this session"));
    if (!exists) {
      auto dirs = directories();
      if (!dirs) return std::unexpected(dirs.error());
      if (dirs->size() >= kMaxRecords)
        return std::unexpected(std::string("recovery folder is full; discard an older copy"));
      if (::mkdir(dir.c_str(), 0700) != 0) return std::unexpected(sys_text(errno));
      if (auto s = sync_dir(root_); !s) return s;
    }
    if (auto a = acquire(id); !a) return a;
    auto listed = files(dir);
    if (!listed) return std::unexpected(listed.error());
    if (listed->size() >= kMaxGenerations)
      return std::unexpected(
          std::string("older recovery generations could not be pruned; keeping the last valid copy"));
    uint64_t gen = 1;
    if (!listed->empty()) {
      uint64_t newest = *generation(listed->front());
      if (newest == UINT64_MAX) return std::unexpected(std::string("recovery generation overflow"));
      gen = newest + 1;
    }
    snap.generation = gen;
    std::optional<fs::path> previous;
    if (auto it = entries_.find(id); it != entries_.end()) previous = it->second.path;
    uint64_t total = 0;
    auto dirs = directories();
    if (!dirs) return std::unexpected(dirs.error());
    for (const fs::path& d : *dirs) {
      auto fs_ = files(d);
      if (!fs_) return std::unexpected(fs_.error());
      for (const fs::path& f : *fs_) {
        struct stat st {};
        if (::lstat(f.c_str(), &st) != 0) return std::unexpected(sys_text(errno));
        uint64_t sz = static_cast<uint64_t>(st.st_size);
        total = total > UINT64_MAX - sz ? UINT64_MAX : total + sz;
      }
    }
    uint64_t limit = total > kMaxTotalBytes ? 0 : std::min(kMaxSnapshotBytes, kMaxTotalBytes - total);
    auto tmp_id = new_id();
    if (!tmp_id) return std::unexpected(tmp_id.error());
    fs::path tmp = dir / fmt::format("pending-{}.tmp", *tmp_id);
    auto w = write_snapshot(snap, tmp, dir / snapshot_name(gen), limit, previous);
    if (!w) {
      std::error_code rec;
      fs::remove(tmp, rec);
    }
    return w;
  };
  auto r = run();
  if (!r && owns(id)) {
    auto left = files(dir);
    if (left && left->empty()) {
      if (auto d = discard(id); !d)
        base::log::warn(kLogTarget, "recovery: cannot remove failed empty record: {}", d.error());
    }
  }
  return r;
}

std::expected<void, Error> Store::scan() {
  auto dirs = directories();
  if (!dirs) return std::unexpected(dirs.error());
  std::map<std::string, Entry> found;
  bool unreadable = false;
  for (const fs::path& dir : *dirs) {
    std::string id = last_name(dir);
    std::optional<Fd> temp_lock;
    if (!owns(id)) {
      auto l = lock(id);
      if (!l) {
        base::log::debug(kLogTarget, "recovery: {}", l.error());
        continue;
      }
      temp_lock = std::move(*l);
    }
    auto entries = list(dir);
    if (!entries) return std::unexpected(entries.error());
    for (auto& [name, type] : *entries) {
      if (type != fs::file_type::regular || !is_pending_name(name)) continue;
      std::error_code ec;
      fs::remove(dir / name, ec);
      if (ec) return std::unexpected(ec.message());
    }
    auto snaps = files(dir);
    if (!snaps) return std::unexpected(snaps.error());
    for (size_t i = 0; i < snaps->size(); ++i) {
      const fs::path& f = (*snaps)[i];
      auto snap = read_snapshot(f);
      if (!snap) {
        base::log::warn(kLogTarget, "recovery: unreadable {}: {}", f.string(), snap.error());
        continue;
      }
      if (snap->info.id != id || snap->generation != generation(f)) {
        base::log::warn(kLogTarget, "recovery: mismatched record {}", f.string());
        continue;
      }
      found[id] = Entry{snap->info, f};
      if (i > 0) unreadable = true;
      break;
    }
    if (!snaps->empty() && !found.count(id)) unreadable = true;
    temp_lock.reset();
    std::error_code ec;
    auto mtime = fs::last_write_time(dir, ec);
    if (!ec) {
      auto age = fs::file_time_type::clock::now() - mtime;
      if (age >= empty_grace) {
        auto again = files(dir);
        if (!again) return std::unexpected(again.error());
        if (again->empty()) {
          if (auto d = discard(id); !d)
            base::log::warn(kLogTarget, "recovery: cannot remove empty record: {}", d.error());
        }
      }
    }
  }
  entries_ = std::move(found);
  if (unreadable) return std::unexpected(std::string(kSomeUnreadable));
  return {};
}

std::expected<void, Error> Store::discard(const std::string& id) {
  if (!is_record_id(id)) return std::unexpected(std::string("invalid recovery id"));
  fs::path dir = root_ / id;
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) {
    entries_.erase(id);
    return {};
  }
  if (auto a = acquire(id); !a) return a;
  auto entries = list(dir);
  if (!entries) return std::unexpected(entries.error());
  std::vector<fs::path> pending;
  for (auto& [name, type] : *entries) {
    bool known = name == "owner.lock" || generation(name) || is_pending_name(name);
    if (type != fs::file_type::regular || !known)
      return std::unexpected(std::string("recovery folder contains an unexpected entry"));
    if (is_pending_name(name)) pending.push_back(dir / name);
  }
  auto snaps = files(dir);
  if (!snaps) return std::unexpected(snaps.error());
  std::error_code ec;
  for (const fs::path& f : *snaps)
    if (!fs::remove(f, ec) && ec) return std::unexpected(ec.message());
  for (const fs::path& f : pending)
    if (!fs::remove(f, ec) && ec) return std::unexpected(ec.message());
  if (auto s = sync_dir(dir); !s) return s;
  entries_.erase(id);
  locks_.erase(id);
  if (!fs::remove(dir / "owner.lock", ec) && ec) return std::unexpected(ec.message());
  if (!fs::remove(dir, ec) && ec) return std::unexpected(ec.message());
  return sync_dir(root_);
}

std::vector<RecoveryInfo> Store::inventory() const {
  std::vector<RecoveryInfo> out;
  for (const auto& [id, e] : entries_) out.push_back(e.info);
  std::sort(out.begin(), out.end(), [](const RecoveryInfo& a, const RecoveryInfo& b) {
    if (a.savedAt != b.savedAt) return a.savedAt > b.savedAt;
    return a.id < b.id;
  });
  return out;
}

}  // namespace folimo::engine::recovery::desktop
