#pragma once
// Proofing packs: optional spelling dictionaries for further languages,
// described by an embedded manifest, installed per user and checked through
// their own spelling workers.

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace folimo::proof::hp {
class Worker;
}

namespace folimo::proof::packs {

using PackId = uint8_t;
inline constexpr size_t kMaxPacks = 255;

struct FileEntry {
  std::string name, sha256;
  uint64_t size = 0;
};

struct Entry {
  std::string locale, route, name_en, name_ar, spdx;
  bool offered = false;
  std::optional<std::string> hold;
  std::string attribution;
  uint64_t size = 0;
  std::vector<FileEntry> files;
};

struct Manifest {
  std::string root;
  std::vector<Entry> packs;
};

std::expected<Manifest, std::string> parse_manifest(std::string_view text);
// The process-wide manifest: the embedded one merged with the download catalogue.
const Manifest& manifest();
// The manifest's root without trailing slashes.
std::string root();
std::optional<PackId> route(std::string_view primary_subtag);
std::optional<PackId> route_tag(std::string_view tag);

struct Installed {
  std::map<std::string, PackId> routes;
  std::vector<std::string> locales;
};
// "proofing/packs" in the settings folder; none without HOME.
std::optional<std::filesystem::path> packs_dir();
Installed scan();
bool folder_matches(const std::vector<FileEntry>& files, const std::filesystem::path& folder);
bool is_installed(std::string_view locale);
std::vector<std::string> installed_locales();
bool generic_valid(std::string_view word);
hp::Worker* worker_for(std::string_view locale);
std::optional<bool> check(PackId id, std::string_view word);
// Empties the installed cache so the next query scans again.
void refresh();

// The path or a folder above it is a symbolic link.
bool link_on_path(const std::filesystem::path& p);

// Lower-case hexadecimal SHA-256 of a file's first `limit` bytes, with the
// number of bytes read; nothing when it cannot be read.
std::optional<std::pair<std::string, uint64_t>> file_digest(const std::filesystem::path& p, uint64_t limit);

// ---- installing and removing ----------------------------------------------------

enum class PackError : uint8_t {
  NotAvailable = 0,
  Network = 1,
  Storage = 2,
  Verification = 3,
  Cancelled = 4,
  Busy = 5,
  AddressRefused = 6,
  Unsupported = 7,
};
// The text the options page shows for an error.
std::string_view message(PackError e);

// One installation, shared by the registry, its thread and readers.
struct Job {
  std::mutex lock;
  std::optional<PackError> result;
  std::atomic<uint64_t> done{0}, total{0};
  std::atomic<uint8_t> state{1};  // 1 running, 2 finished, 3 failed
  std::atomic<bool> cancel{false};
};

struct PackProgress {
  enum class Kind : uint8_t { Idle, Running, Done, Failed } kind = Kind::Idle;
  uint64_t done = 0, total = 0;
  PackError error = PackError::NotAvailable;
};

std::expected<void, PackError> start_install(std::string_view locale);
PackProgress progress(std::string_view locale);
void cancel(std::string_view locale);
void clear_job(std::string_view locale);
std::expected<void, PackError> remove(std::string_view locale);
// Refreshes, then has the locale's worker reload its dictionary.
void finished(std::string_view locale);
// Sweeps what interrupted work left in the packs folder.
void clean_stale(const std::filesystem::path& folder);

// A lock file this process created; deleted when dropped.
class Lock {
 public:
  static std::expected<Lock, PackError> take(const std::filesystem::path& path);
  Lock(Lock&& o) noexcept : path_(std::move(o.path_)) { o.path_.clear(); }
  Lock& operator=(Lock&&) = delete;
  ~Lock();

 private:
  explicit Lock(std::filesystem::path p) : path_(std::move(p)) {}
  std::filesystem::path path_;
};

// The body of an installation thread: downloads, verifies and moves the pack in.
std::expected<void, PackError> install_entry(const Entry& entry, std::string_view root,
                                             const std::filesystem::path& packs_folder, Job& job);

}  // namespace folimo::proof::packs

namespace folimo::proof::dict_download {

struct FilePin {
  std::string name, url;
  uint64_t bytes = 0;
  std::string sha256;
};
struct Entry {
  std::string code, name_en, name_ar, license;
  std::vector<FilePin> files;
};
struct Catalog {
  std::string source_commit;
  std::vector<Entry> languages;
};

enum class DownloadError : uint8_t { Cancelled = 0, Network = 1, Storage = 2, Integrity = 3, Busy = 4 };
std::string_view message(DownloadError e);
enum class InstallState : uint8_t { Absent, Complete, Damaged };

// Reads and validates a catalogue text; any fault is Integrity.
std::expected<Catalog, DownloadError> parse_catalog(std::string_view text);
// The embedded catalogue.
std::expected<Catalog, DownloadError> catalog();
// The settings folder that holds "proofing/dictionaries"; none without HOME.
std::optional<std::filesystem::path> user_root();
std::optional<std::filesystem::path> dictionaries_dir();
bool matches(const Entry& entry, const std::filesystem::path& folder);
InstallState installed(const Entry& entry);

using Progress = std::function<void(uint64_t done, uint64_t total)>;
// Downloads one language of the catalogue into `folder`, verified and moved
// into place. Blocking; 60 seconds in all, 25 per request.
std::expected<void, DownloadError> download_into(const Catalog& catalog, std::string_view code,
                                                 const std::filesystem::path& folder, const std::atomic<bool>& cancel,
                                                 const Progress& progress);
std::expected<void, DownloadError> download(std::string_view code, const std::atomic<bool>& cancel,
                                            const Progress& progress);
std::expected<void, DownloadError> remove_from(const Catalog& catalog, std::string_view code,
                                               const std::filesystem::path& folder);
std::expected<void, DownloadError> remove(std::string_view code);

}  // namespace folimo::proof::dict_download
