#include "engine/file_access.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <system_error>
#include <vector>

#include <fmt/format.h>

namespace folimo::engine::file_access {

namespace fs = std::filesystem;

Fd& Fd::operator=(Fd&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(o.fd_, -1);
  }
  return *this;
}

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

bool Fd::close() {
  if (fd_ < 0) return true;
  return ::close(std::exchange(fd_, -1)) == 0;
}

namespace {

thread_local std::optional<Scope> t_scope;

std::mutex g_process_mutex;
RootsRef g_process;  // set once

std::string sys_text(int err) { return std::error_code(err, std::generic_category()).message(); }

// The path as the file system will take it: the canonical deepest existing
// ancestor followed by the missing names.
std::expected<fs::path, std::string> resolve(std::string_view text) {
  if (text.empty()) return std::unexpected("automation path rejected: path is empty");
  std::error_code ec;
  fs::path abs = fs::absolute(fs::path(text), ec);
  if (ec) return std::unexpected(fmt::format("automation path rejected: cannot resolve {}: {}", text, ec.message()));
  std::vector<fs::path> missing;
  fs::path cur = abs;
  while (true) {
    std::error_code cec;
    fs::path canon = fs::canonical(cur, cec);
    if (!cec) {
      for (auto it = missing.rbegin(); it != missing.rend(); ++it) canon /= *it;
      return canon;
    }
    std::error_code sec;
    fs::file_status st = fs::symlink_status(cur, sec);
    if (sec && sec != std::errc::no_such_file_or_directory)
      return std::unexpected(fmt::format("automation path rejected: cannot resolve {}: {}", text, sec.message()));
    if (fs::exists(st)) {
      if (fs::is_symlink(st))
        return std::unexpected(fmt::format("automation path rejected: a link that leads nowhere: {}", text));
      return std::unexpected(fmt::format("automation path rejected: cannot resolve {}: {}", text, cec.message()));
    }
    fs::path name = cur.filename();
    if (name == "..")
      return std::unexpected(
          fmt::format("automation path rejected: parent traversal below a folder that doesn't exist: {}", text));
    fs::path parent = cur.parent_path();
    if (name.empty() || name == "." || parent.empty() || parent == cur)
      return std::unexpected(fmt::format("automation path rejected: cannot resolve {}: {}", text,
                                         std::make_error_code(std::errc::no_such_file_or_directory).message()));
    missing.push_back(name);
    cur = parent;
  }
}

bool beneath(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // a trailing separator of the root
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

const Root* root_of(const AutomationRoots& roots, bool write) {
  return write ? (roots.write ? &*roots.write : nullptr) : (roots.read ? &*roots.read : nullptr);
}

// `resolved` relative to the root, "." for the root itself.
fs::path relative_to(const fs::path& resolved, const fs::path& root) {
  fs::path rel = resolved.lexically_relative(root);
  return rel.empty() ? fs::path(".") : rel;
}

std::expected<Fd, OpenError> open_beneath(const Root& root, const fs::path& rel, int flags, mode_t mode) {
  Fd dir(::open(root.canonical.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return std::unexpected(OpenError{false, sys_text(errno)});
  open_how how{};
  how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
  how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  long fd;
  do {
    fd = ::syscall(SYS_openat2, dir.get(), rel.c_str(), &how, sizeof how);
  } while (fd < 0 && (errno == EAGAIN || errno == EINTR));
  if (fd < 0) return std::unexpected(OpenError{false, sys_text(errno)});
  return Fd(static_cast<int>(fd));
}

}  // namespace

std::expected<AutomationRoots, std::string> AutomationRoots::make(const std::optional<fs::path>& read,
                                                                  const std::optional<fs::path>& write) {
  AutomationRoots roots;
  auto one = [](const fs::path& p) -> std::expected<Root, std::string> {
    std::error_code ec;
    fs::path canon = fs::canonical(p, ec);
    if (ec) return std::unexpected(fmt::format("{}: {}", p.string(), ec.message()));
    if (!fs::is_directory(canon, ec)) return std::unexpected(fmt::format("{}: not a folder", p.string()));
    return Root{canon, p.string()};
  };
  if (read) {
    auto r = one(*read);
    if (!r) return std::unexpected(r.error());
    roots.read = std::move(*r);
  }
  if (write) {
    auto w = one(*write);
    if (!w) return std::unexpected(w.error());
    roots.write = std::move(*w);
  }
  return roots;
}

RootsRef current() {
  if (t_scope) return t_scope->roots;
  std::lock_guard lock(g_process_mutex);
  return g_process;
}

bool set_process_roots(RootsRef roots) {
  std::lock_guard lock(g_process_mutex);
  if (g_process) return false;
  g_process = std::move(roots);
  return true;
}

std::expected<void, std::string> check(const AutomationRoots& roots, std::string_view path, bool write) {
  const Root* root = root_of(roots, write);
  if (!root)
    return std::unexpected(fmt::format("automation filesystem access is not granted: {} authority is absent: {}",
                                       write ? "write" : "read", path));
  auto resolved = resolve(path);
  if (!resolved) return std::unexpected(resolved.error());
  if (!beneath(*resolved, root->canonical))
    return std::unexpected(fmt::format("automation path rejected: outside the {} root {}: {}", write ? "write" : "read",
                                       root->shown, path));
  return {};
}

Restore::Restore(std::optional<Scope> previous) : previous_(std::move(previous)) {}
Restore::~Restore() { t_scope = std::move(previous_); }

Restore install(Scope scope) {
  std::optional<Scope> previous = std::move(t_scope);
  t_scope = std::move(scope);
  return Restore(std::move(previous));
}

std::expected<Fd, OpenError> open_checked(std::string_view path, int flags, mode_t mode, bool write) {
  RootsRef roots = current();
  if (!roots) {
    std::string p(path);
    int fd;
    do {
      fd = ::open(p.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return std::unexpected(OpenError{false, sys_text(errno)});
    return Fd(fd);
  }
  if (auto ok = check(*roots, path, write); !ok) return std::unexpected(OpenError{true, ok.error()});
  const Root& root = *root_of(*roots, write);
  auto resolved = resolve(path);
  if (!resolved) return std::unexpected(OpenError{true, resolved.error()});
  return open_beneath(root, relative_to(*resolved, root.canonical), flags, mode);
}

std::expected<std::pair<Fd, std::string>, OpenError> open_parent_checked(std::string_view path, bool write) {
  fs::path p{std::string(path)};
  std::string name = p.filename().string();
  fs::path parent = p.parent_path();
  if (parent.empty()) parent = p.has_root_directory() ? p.root_path() : fs::path(".");
  RootsRef roots = current();
  if (!roots) {
    int fd = ::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(OpenError{false, sys_text(errno)});
    return std::pair{Fd(fd), name};
  }
  if (auto ok = check(*roots, path, write); !ok) return std::unexpected(OpenError{true, ok.error()});
  const Root& root = *root_of(*roots, write);
  auto resolved = resolve(parent.string());
  if (!resolved) return std::unexpected(OpenError{true, resolved.error()});
  if (!beneath(*resolved, root.canonical))
    return std::unexpected(OpenError{true, fmt::format("automation path rejected: outside the {} root {}: {}",
                                                       write ? "write" : "read", root.shown, path)});
  auto fd = open_beneath(root, relative_to(*resolved, root.canonical), O_PATH | O_DIRECTORY, 0);
  if (!fd) return std::unexpected(fd.error());
  return std::pair{std::move(*fd), name};
}

}  // namespace folimo::engine::file_access
