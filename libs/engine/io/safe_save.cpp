#include "engine/io/safe_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "engine/file_access.h"

namespace folimo::engine::io::safe_save {

namespace {

std::atomic<uint64_t> g_next{0};

bool is_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

std::expected<void, IoError> finish(Temporary& tmp, std::string_view bytes) {
  if (auto r = tmp.write_all(bytes); !r) return r;
  if (auto r = tmp.sync(); !r) return r;
  return tmp.close();
}

std::expected<file_access::Fd, IoError> open_dir(const std::filesystem::path& target) {
  std::filesystem::path parent = target.parent_path();
  if (parent.empty()) parent = ".";
  int fd = ::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(IoError::sys(errno));
  return file_access::Fd(fd);
}

}  // namespace

IoError IoError::sys(int err) { return {err, std::error_code(err, std::generic_category()).message()}; }

std::string temporary_name(uint64_t n) { return fmt::format(".folimo-save-{}-{}.tmp", ::getpid(), n); }

uint64_t peek_next() { return g_next.load(); }

std::expected<Temporary, IoError> Temporary::create(int dir, std::string_view target_name, bool private_file) {
  if (!is_name(target_name)) return std::unexpected(IoError{EINVAL, std::string(kNeedsName)});
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    std::string name = temporary_name(g_next.fetch_add(1));
    int fd;
    do {
      fd =
          ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, private_file ? 0600 : 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) return Temporary(dir, std::move(name), fd);
    if (errno != EEXIST) return std::unexpected(IoError::sys(errno));
  }
  return std::unexpected(IoError{EEXIST, std::string(kNoTemporary)});
}

Temporary::Temporary(Temporary&& o) noexcept
    : dir_(o.dir_),
      name_(std::move(o.name_)),
      fd_(std::exchange(o.fd_, -1)),
      persisted_(std::exchange(o.persisted_, true)) {}

Temporary::~Temporary() {
  if (fd_ >= 0) ::close(fd_);
  if (!persisted_ && !name_.empty()) ::unlinkat(dir_, name_.c_str(), 0);
}

std::expected<void, IoError> Temporary::write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(IoError::sys(errno));
    }
    if (n == 0) return std::unexpected(IoError{EIO, std::string(kShortWrite)});
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

std::expected<void, IoError> Temporary::sync() {
  while (::fsync(fd_) != 0) {
    if (errno != EINTR) return std::unexpected(IoError::sys(errno));
  }
  return {};
}

std::expected<void, IoError> Temporary::close() {
  int fd = std::exchange(fd_, -1);
  if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) return std::unexpected(IoError::sys(errno));
  return {};
}

std::expected<void, IoError> write_at(int dir, std::string_view target, std::string_view bytes) {
  std::string name(target);
  struct stat st {};
  bool existing_regular = false;
  mode_t perms = 0;
  if (::fstatat(dir, name.c_str(), &st, 0) == 0) {
    existing_regular = S_ISREG(st.st_mode);
    perms = st.st_mode & 07777;
  } else if (errno != ENOENT) {
    return std::unexpected(IoError::sys(errno));
  }
  auto tmp = Temporary::create(dir, name, existing_regular);
  if (!tmp) return std::unexpected(tmp.error());
  if (auto r = tmp->write_all(bytes); !r) return r;
  if (existing_regular) {
    while (::fchmod(tmp->fd(), perms) != 0) {
      if (errno != EINTR) return std::unexpected(IoError::sys(errno));
    }
  }
  if (auto r = tmp->sync(); !r) return r;
  if (auto r = tmp->close(); !r) return r;
  if (::renameat(dir, tmp->name().c_str(), dir, name.c_str()) != 0) return std::unexpected(IoError::sys(errno));
  tmp->set_persisted();
  return {};
}

std::expected<void, IoError> write_new_at(int dir, std::string_view target, std::string_view bytes) {
  std::string name(target);
  auto tmp = Temporary::create(dir, name, false);
  if (!tmp) return std::unexpected(tmp.error());
  if (auto r = finish(*tmp, bytes); !r) return r;
  // The link fails when the target exists, which leaves that file untouched;
  // the temporary name goes in every case.
  if (::linkat(dir, tmp->name().c_str(), dir, name.c_str(), 0) != 0) return std::unexpected(IoError::sys(errno));
  return {};
}

std::expected<void, IoError> write(const std::filesystem::path& target, std::string_view bytes) {
  auto dir = open_dir(target);
  if (!dir) return std::unexpected(dir.error());
  return write_at(dir->get(), target.filename().string(), bytes);
}

std::expected<void, IoError> write_new(const std::filesystem::path& target, std::string_view bytes) {
  auto dir = open_dir(target);
  if (!dir) return std::unexpected(dir.error());
  return write_new_at(dir->get(), target.filename().string(), bytes);
}

}  // namespace folimo::engine::io::safe_save
