// Public Hunspell dictionaries downloaded from a pinned catalogue: verified
// by size and SHA-256 while they stream, then moved into place.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/folders.h"
#include "proof/hp.h"
#include "proof/net.h"
#include "proof/packs.h"

namespace folimo::proof::dict_download {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr uint64_t kMaxFileBytes = 64ull << 20;
constexpr size_t kMaxLanguages = 64;
constexpr auto kBudget = 60s;
constexpr auto kRequestLimit = 25s;
constexpr std::string_view kRawHost = "https://raw.githubusercontent.com";

// The pinned commit of the dictionaries project. The byte counts and digests
// of its files are not recorded in this build, so no language is listed and
// every download answers that the dictionary is not in the catalogue.
constexpr std::string_view kEmbeddedCatalog = R"({
  "source_commit": "79195b017e6d70151337856c59e7d13d311d6630",
  "languages": []
})";

bool lower_hex(std::string_view s, size_t n) {
  if (s.size() != n) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

bool code_ok(std::string_view c, size_t max) {
  if (c.empty() || c.size() > max || c[0] == '.') return false;
  for (char ch : c)
    if (!(std::isalnum(uint8_t(ch)) || ch == '-' || ch == '.' || ch == '_')) return false;
  return true;
}

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

std::expected<std::unique_ptr<Fd>, DownloadError> lock(const fs::path& folder, std::string_view code) {
  if (packs::link_on_path(folder) || !code_ok(code, 96)) return std::unexpected(DownloadError::Storage);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return std::unexpected(DownloadError::Storage);
  fs::path p = folder / ("." + std::string(code) + ".lock");
  if (fs::is_symlink(p, ec)) return std::unexpected(DownloadError::Storage);
  auto fd = std::make_unique<Fd>();
  fd->fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd->fd < 0) return std::unexpected(DownloadError::Storage);
  if (::flock(fd->fd, LOCK_EX | LOCK_NB) != 0) return std::unexpected(DownloadError::Busy);
  return fd;
}

const Entry* find(const Catalog& c, std::string_view code) {
  for (const auto& e : c.languages)
    if (e.code == code) return &e;
  return nullptr;
}

void reload_everything() {
  for (hp::Worker* w : hp::all_workers()) w->reconfigure();
  packs::refresh();
}

}  // namespace

std::string_view message(DownloadError e) {
  switch (e) {
    case DownloadError::Cancelled:
      return "Dictionary download cancelled. Nothing was installed.";
    case DownloadError::Network:
      return "Dictionary download failed: network error. Try again.";
    case DownloadError::Storage:
      return "Dictionary download failed: storage error. Check free space and permissions.";
    case DownloadError::Integrity:
      return "Dictionary download failed: integrity check failed. Nothing was installed.";
    case DownloadError::Busy:
      return "A dictionary download is already running.";
  }
  return "";
}

std::expected<Catalog, DownloadError> parse_catalog(std::string_view text) {
  auto bad = std::unexpected(DownloadError::Integrity);
  Catalog c;
  try {
    auto j = nlohmann::json::parse(text);
    c.source_commit = j.at("source_commit").get<std::string>();
    for (const auto& l : j.at("languages")) {
      Entry e{l.at("code").get<std::string>(),
              l.at("name_en").get<std::string>(),
              l.at("name_ar").get<std::string>(),
              l.at("license").get<std::string>(),
              {}};
      for (const auto& f : l.at("files"))
        e.files.push_back({f.at("name").get<std::string>(), f.at("url").get<std::string>(),
                           f.at("bytes").get<uint64_t>(), f.at("sha256").get<std::string>()});
      c.languages.push_back(std::move(e));
    }
  } catch (const std::exception&) {
    return bad;
  }
  if (!lower_hex(c.source_commit, 40) || c.languages.size() > kMaxLanguages) return bad;
  std::string base = std::string(kRawHost) + "/LibreOffice/dictionaries/" + c.source_commit + "/";
  std::set<std::string> codes;
  for (const auto& e : c.languages) {
    if (!code_ok(e.code, 96) || !codes.insert(e.code).second) return bad;
    if (e.files.size() < 3 || e.files.size() > 16 || e.license.empty()) return bad;
    std::set<std::string> names;
    for (const auto& f : e.files) {
      if (!code_ok(f.name, 96) || !names.insert(f.name).second) return bad;
      if (f.bytes < 1 || f.bytes > kMaxFileBytes || !lower_hex(f.sha256, 64)) return bad;
      if (!f.url.starts_with(base) || f.url.find("..") != std::string::npos ||
          f.url.find_first_of("#?") != std::string::npos)
        return bad;
    }
    if (!names.contains(e.code + ".aff") || !names.contains(e.code + ".dic")) return bad;
  }
  return c;
}

std::expected<Catalog, DownloadError> catalog() { return parse_catalog(kEmbeddedCatalog); }

std::optional<fs::path> user_root() { return platform::settings_dir(); }

std::optional<fs::path> dictionaries_dir() {
  auto r = user_root();
  if (!r) return std::nullopt;
  return *r / "proofing/dictionaries";
}

bool matches(const Entry& entry, const fs::path& folder) {
  if (packs::link_on_path(folder)) return false;
  std::error_code ec;
  for (const auto& f : entry.files) {
    fs::path p = folder / f.name;
    if (fs::is_symlink(p, ec) || !fs::is_regular_file(p, ec) || fs::file_size(p, ec) != f.bytes || ec) return false;
    auto d = packs::file_digest(p, f.bytes + 1);
    if (!d || d->second != f.bytes || d->first != f.sha256) return false;
  }
  return true;
}

InstallState installed(const Entry& entry) {
  auto dir = dictionaries_dir();
  if (!dir) return InstallState::Absent;
  std::error_code ec;
  if (matches(entry, *dir / entry.code)) return InstallState::Complete;
  return fs::exists(*dir / entry.code, ec) ? InstallState::Damaged : InstallState::Absent;
}

std::expected<void, DownloadError> download_into(const Catalog& cat, std::string_view code, const fs::path& folder,
                                                 const std::atomic<bool>& cancel, const Progress& progress) {
  const Entry* e = find(cat, code);
  if (!e) return std::unexpected(DownloadError::Integrity);
  auto start = Clock::now();
  auto check = [&]() -> std::optional<DownloadError> {
    if (cancel.load()) return DownloadError::Cancelled;
    if (Clock::now() - start >= kBudget) return DownloadError::Network;
    return std::nullopt;
  };
  if (cancel.load()) return std::unexpected(DownloadError::Cancelled);
  auto held = lock(folder, code);
  if (!held) return std::unexpected(held.error());
  std::error_code ec;
  fs::path target = folder / e->code, partial = folder / ("." + e->code + ".partial"),
           old = folder / ("." + e->code + ".old");
  if (fs::is_symlink(target, ec) || fs::is_symlink(partial, ec) || fs::is_symlink(old, ec))
    return std::unexpected(DownloadError::Storage);
  if (fs::exists(old, ec) && !fs::exists(target, ec)) {
    fs::rename(old, target, ec);
    if (ec) return std::unexpected(DownloadError::Storage);
  }
  if (!matches(*e, target)) {
    struct Cleanup {
      fs::path p;
      ~Cleanup() {
        std::error_code ec;
        fs::remove_all(p, ec);
      }
    } cleanup{partial};
    if (fs::exists(partial, ec)) {
      fs::remove_all(partial, ec);
      if (ec) return std::unexpected(DownloadError::Storage);
    }
    if (!fs::create_directory(partial, ec) || ec) return std::unexpected(DownloadError::Storage);
    uint64_t total = 0, done = 0;
    for (const auto& f : e->files) total = total + f.bytes < total ? UINT64_MAX : total + f.bytes;
    for (const auto& f : e->files) {
      if (auto c = check()) return std::unexpected(*c);
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(kBudget - (Clock::now() - start));
      std::optional<DownloadError> stopped;
      auto r = net::fetch_verified(
          f.url, partial / f.name, f.bytes, f.sha256, std::min<std::chrono::milliseconds>(kRequestLimit, left),
          [&] { return !(stopped = check()); },
          [&](size_t n) {
            done = done + n < done ? UINT64_MAX : done + n;
            if (progress) progress(done, total);
            return true;
          });
      if (!r) {
        switch (r.error()) {
          case net::FetchError::Stopped:
            return std::unexpected(stopped.value_or(DownloadError::Cancelled));
          case net::FetchError::Storage:
            return std::unexpected(DownloadError::Storage);
          case net::FetchError::TooLong:
          case net::FetchError::Digest:
            return std::unexpected(DownloadError::Integrity);
          default:
            return std::unexpected(DownloadError::Network);
        }
      }
      if (auto c = check()) return std::unexpected(*c);
    }
    if (auto c = check()) return std::unexpected(*c);
    if (!matches(*e, partial)) return std::unexpected(DownloadError::Integrity);
    if (auto c = check()) return std::unexpected(*c);
    if (fs::exists(old, ec)) {
      fs::remove_all(old, ec);
      if (ec) return std::unexpected(DownloadError::Storage);
    }
    bool moved = false;
    if (fs::exists(target, ec)) {
      fs::rename(target, old, ec);
      if (ec) return std::unexpected(DownloadError::Storage);
      moved = true;
    }
    fs::rename(partial, target, ec);
    if (ec) {
      if (moved) fs::rename(old, target, ec);
      return std::unexpected(DownloadError::Storage);
    }
    if (moved) fs::remove_all(old, ec);
  }
  held->reset();
  reload_everything();
  return {};
}

std::expected<void, DownloadError> download(std::string_view code, const std::atomic<bool>& cancel,
                                            const Progress& progress) {
  auto dir = dictionaries_dir();
  if (!dir) return std::unexpected(DownloadError::Storage);
  auto cat = catalog();
  if (!cat) return std::unexpected(cat.error());
  return download_into(*cat, code, *dir, cancel, progress);
}

std::expected<void, DownloadError> remove_from(const Catalog& cat, std::string_view code, const fs::path& folder) {
  if (!find(cat, code)) return std::unexpected(DownloadError::Integrity);
  auto held = lock(folder, code);
  if (!held) return std::unexpected(held.error());
  std::error_code ec;
  fs::path target = folder / std::string(code);
  if (fs::is_symlink(target, ec)) return std::unexpected(DownloadError::Storage);
  if (fs::exists(target, ec)) {
    fs::remove_all(target, ec);
    if (ec) return std::unexpected(DownloadError::Storage);
  }
  reload_everything();
  return {};
}

std::expected<void, DownloadError> remove(std::string_view code) {
  auto cat = catalog();
  if (!cat) return std::unexpected(cat.error());
  auto dir = dictionaries_dir();
  if (!dir) return std::unexpected(DownloadError::Storage);
  return remove_from(*cat, code, *dir);
}

}  // namespace folimo::proof::dict_download
