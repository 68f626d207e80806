// Installing and removing proofing packs: one background job per locale,
// streamed into a hidden partial folder, verified, then renamed into place.

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <fmt/format.h>

#include <chrono>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "proof/generation.h"
#include "proof/hp.h"
#include "proof/net.h"
#include "proof/packs.h"

namespace folimo::proof::packs {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr uint64_t kMaxFileBytes = 64ull << 20;
constexpr uint64_t kMaxPackBytes = 128ull << 20;
constexpr auto kRequestTimeout = 300s;
constexpr auto kStaleLock = 3600s;

struct Jobs {
  std::mutex lock;
  std::map<std::string, std::shared_ptr<Job>, std::less<>> by_locale;
};
Jobs& jobs() {
  static auto* j = new Jobs;
  return *j;
}

bool locale_ok(std::string_view l) {
  if (l.empty() || l.size() > 16) return false;
  for (char c : l)
    if (!(std::isalnum(uint8_t(c)) || c == '-')) return false;
  return true;
}

bool file_name_ok(std::string_view n) {
  if (n.empty() || n.size() > 64 || n[0] == '.') return false;
  for (char c : n)
    if (!(std::isalnum(uint8_t(c)) || c == '-' || c == '.' || c == '_')) return false;
  return true;
}

bool entry_ok(const Entry& e) {
  if (!e.offered || !locale_ok(e.locale) || e.files.empty()) return false;
  uint64_t total = 0;
  for (const auto& f : e.files) {
    if (!file_name_ok(f.name) || f.size > kMaxFileBytes || f.sha256.size() != 64) return false;
    for (char c : f.sha256)
      if (!std::isxdigit(uint8_t(c))) return false;
    total += f.size;
    if (total > kMaxPackBytes) return false;
  }
  return true;
}

std::string pid() { return std::to_string(::getpid()); }

void remove_all_quietly(const fs::path& p) {
  std::error_code ec;
  fs::remove_all(p, ec);
}

// Deletes the partial folder on every way out of an installation.
struct Cleanup {
  fs::path path;
  ~Cleanup() { remove_all_quietly(path); }
};

std::expected<void, PackError> fetch_file(const FileEntry& f, const std::string& url, const fs::path& path, Job& job) {
  if (!url.starts_with("https://")) return std::unexpected(PackError::AddressRefused);
  if (job.cancel.load()) return std::unexpected(PackError::Cancelled);
  auto r = net::fetch_verified(url, path, f.size, f.sha256, kRequestTimeout, {}, [&](size_t n) {
    job.done.fetch_add(n);
    return !job.cancel.load();
  });
  if (r) return {};
  switch (r.error()) {
    case net::FetchError::Refused:
      return std::unexpected(PackError::AddressRefused);
    case net::FetchError::Network:
      return std::unexpected(PackError::Network);
    case net::FetchError::Storage:
      return std::unexpected(PackError::Storage);
    case net::FetchError::Stopped:
      return std::unexpected(PackError::Cancelled);
    default:
      return std::unexpected(PackError::Verification);
  }
}

std::string pack_json(const Entry& e) {
  nlohmann::json files = nlohmann::json::array();
  for (const auto& f : e.files) files.push_back({{"name", f.name}, {"sha256", f.sha256}, {"size", f.size}});
  nlohmann::json j = {{"files", files}, {"locale", e.locale}, {"schema", 1}, {"spdx", e.spdx}};
  return j.dump(2);
}

const Entry* entry_for(std::string_view locale) {
  for (const auto& e : manifest().packs)
    if (e.locale == locale) return &e;
  return nullptr;
}

// Under the locale's lock: a pack left aside by an interrupted replacement
// goes back in place when the pack folder is missing.
void restore_aside(const fs::path& folder, const std::string& locale) {
  std::error_code ec;
  if (fs::exists(folder / locale, ec)) return;
  std::string prefix = "." + locale + ".old-";
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().starts_with(prefix)) {
      std::error_code rc;
      fs::rename(it->path(), folder / locale, rc);
      if (!rc) return;
    }
}

}  // namespace

std::string_view message(PackError e) {
  switch (e) {
    case PackError::NotAvailable:
      return "This language pack is not available.";
    case PackError::Network:
      return "The language pack could not be downloaded. Check your connection and try again.";
    case PackError::Storage:
      return "The language pack could not be saved. Check free space and folder permissions.";
    case PackError::Verification:
      return "The downloaded language pack failed verification. Nothing was installed.";
    case PackError::Cancelled:
      return "The download was cancelled.";
    case PackError::Busy:
      return "This language pack is already being installed.";
    case PackError::AddressRefused:
      return "The language pack download address is not allowed.";
    case PackError::Unsupported:
      return "Language packs cannot be installed on this platform.";
  }
  return "";
}

Lock::~Lock() {
  if (!path_.empty()) {
    std::error_code ec;
    fs::remove(path_, ec);
  }
}

std::expected<Lock, PackError> Lock::take(const fs::path& path) {
  auto create = [&]() -> int {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return 0;
    }
    return errno;
  };
  auto young = [&]() {
    std::error_code ec;
    auto m = fs::last_write_time(path, ec);
    if (ec) return true;
    auto now = fs::file_time_type::clock::now();
    return m > now || now - m <= kStaleLock;
  };
  int err = create();
  if (err == 0) return Lock(path);
  if (err != EEXIST) return std::unexpected(PackError::Storage);
  if (young()) return std::unexpected(PackError::Busy);
  std::error_code ec;
  if (!fs::remove(path, ec)) return std::unexpected(PackError::Busy);
  err = create();
  if (err == 0) return Lock(path);
  if (err != EEXIST) return std::unexpected(PackError::Storage);
  if (!young()) fs::remove(path, ec);
  return std::unexpected(PackError::Busy);
}

void clean_stale(const fs::path& folder) {
  std::error_code ec;
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
  for (const auto& p : entries) {
    std::string name = p.filename().string();
    if (!name.starts_with(".")) continue;
    std::string rest = name.substr(1);
    std::string locale = rest.substr(0, rest.find('.'));
    bool old = rest.find(".old-") != std::string::npos;
    if (!old && rest.find(".partial") == std::string::npos && rest.find(".removing-") == std::string::npos) continue;
    if (fs::exists(folder / ("." + locale + ".lock"), ec)) continue;
    // A pack moved aside by an installation that never finished goes back in
    // place rather than away, so a crash cannot lose an installed pack.
    if (old && !locale.empty() && !fs::exists(folder / locale, ec)) {
      fs::rename(p, folder / locale, ec);
      if (!ec) continue;
    }
    remove_all_quietly(p);
  }
}

std::expected<void, PackError> install_entry(const Entry& entry, std::string_view root, const fs::path& packs_folder,
                                             Job& job) {
  if (!entry_ok(entry)) return std::unexpected(PackError::NotAvailable);
  std::error_code ec;
  fs::create_directories(packs_folder, ec);
  // A link anywhere on the way could send the pack somewhere else.
  if (ec || link_on_path(packs_folder)) return std::unexpected(PackError::Storage);
  clean_stale(packs_folder);
  auto lock = Lock::take(packs_folder / ("." + entry.locale + ".lock"));
  if (!lock) return std::unexpected(lock.error());
  fs::path target = packs_folder / entry.locale;
  restore_aside(packs_folder, entry.locale);
  fs::path partial = packs_folder / ("." + entry.locale + ".partial");
  remove_all_quietly(partial);
  if (!fs::create_directory(partial, ec) || ec) return std::unexpected(PackError::Storage);
  Cleanup cleanup{partial};
  uint64_t total = 0;
  for (const auto& f : entry.files) total += f.size;
  job.total.store(total);
  job.done.store(0);
  for (const auto& f : entry.files) {
    std::string url = fmt::format("{}/{}/{}", root, entry.locale, f.name);
    if (auto r = fetch_file(f, url, partial / f.name, job); !r) return r;
  }
  if (job.cancel.load()) return std::unexpected(PackError::Cancelled);
  {
    std::string text = pack_json(entry);
    int fd = ::open((partial / "pack.json").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return std::unexpected(PackError::Storage);
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok) return std::unexpected(PackError::Storage);
  }
  if (!folder_matches(entry.files, partial)) return std::unexpected(PackError::Verification);
  fs::path old = packs_folder / ("." + entry.locale + ".old-" + pid());
  bool moved = false;
  if (fs::exists(target, ec)) {
    fs::rename(target, old, ec);
    if (ec) return std::unexpected(PackError::Storage);
    moved = true;
  }
  fs::rename(partial, target, ec);
  if (ec) {
    if (moved) fs::rename(old, target, ec);
    return std::unexpected(PackError::Storage);
  }
  if (moved) remove_all_quietly(old);
  return {};
}

std::expected<void, PackError> start_install(std::string_view locale) {
  const Entry* e = entry_for(locale);
  if (!e || !e->offered) return std::unexpected(PackError::NotAvailable);
  auto dir = packs_dir();
  if (!dir) return std::unexpected(PackError::Storage);
  auto job = std::make_shared<Job>();
  {
    std::lock_guard l(jobs().lock);
    auto it = jobs().by_locale.find(locale);
    if (it != jobs().by_locale.end() && it->second->state.load() == 1) return std::unexpected(PackError::Busy);
    job->total.store(e->size);
    jobs().by_locale[std::string(locale)] = job;
  }
  try {
    std::thread t([job, e, dir = *dir, r = root()] {
      auto res = install_entry(*e, r, dir, *job);
      finished(e->locale);
      if (!res) {
        std::lock_guard l(job->lock);
        job->result = res.error();
        job->state.store(3);
      } else {
        job->state.store(2);
      }
      DICTIONARY_GENERATION.fetch_add(1);
    });
    pthread_setname_np(t.native_handle(), ("nuwrite-pack-" + e->locale).substr(0, 15).c_str());
    t.detach();
  } catch (...) {
    std::lock_guard l(job->lock);
    job->result = PackError::Storage;
    job->state.store(3);
    return std::unexpected(PackError::Storage);
  }
  return {};
}

PackProgress progress(std::string_view locale) {
  std::lock_guard l(jobs().lock);
  auto it = jobs().by_locale.find(locale);
  if (it == jobs().by_locale.end()) return {};
  Job& j = *it->second;
  switch (j.state.load()) {
    case 1:
      return {PackProgress::Kind::Running, j.done.load(), j.total.load()};
    case 2:
      return {PackProgress::Kind::Done};
    default: {
      std::lock_guard jl(j.lock);
      return {PackProgress::Kind::Failed, 0, 0, j.result.value_or(PackError::Storage)};
    }
  }
}

void cancel(std::string_view locale) {
  std::lock_guard l(jobs().lock);
  if (auto it = jobs().by_locale.find(locale); it != jobs().by_locale.end()) it->second->cancel.store(true);
}

void clear_job(std::string_view locale) {
  std::lock_guard l(jobs().lock);
  if (auto it = jobs().by_locale.find(locale); it != jobs().by_locale.end() && it->second->state.load() != 1)
    jobs().by_locale.erase(it);
}

void finished(std::string_view locale) {
  refresh();
  std::vector<hp::Worker*> all = hp::all_workers();
  for (hp::Worker* w : all)
    if (w->spec().kind == hp::SpellKind::Other && w->spec().key == locale) w->reconfigure();
}

std::expected<void, PackError> remove(std::string_view locale) {
  if (!entry_for(locale)) return std::unexpected(PackError::NotAvailable);
  auto dir = packs_dir();
  if (!dir) return std::unexpected(PackError::Storage);
  std::error_code ec;
  fs::path target = *dir / std::string(locale);
  if (!fs::exists(target, ec)) return {};
  auto lock = Lock::take(*dir / ("." + std::string(locale) + ".lock"));
  if (!lock) return std::unexpected(lock.error());
  finished(locale);
  fs::path gone = *dir / ("." + std::string(locale) + ".removing-" + pid());
  fs::rename(target, gone, ec);
  if (ec) return std::unexpected(PackError::Storage);
  remove_all_quietly(gone);
  refresh();
  return {};
}

}  // namespace folimo::proof::packs
