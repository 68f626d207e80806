#pragma once
// Confinement of automation's file access to a read root and a write root.
// The roots in force come from the calling thread's scope, else from the
// process-wide roots; with neither, nothing is confined.
#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace folimo::engine::file_access {

// An open file descriptor, closed when dropped.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  Fd& operator=(Fd&& o) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd();
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Closes now; false with errno set when close failed.
  bool close();

 private:
  int fd_ = -1;
};

// One root: its canonical folder and the form shown in messages.
struct Root {
  std::filesystem::path canonical;
  std::string shown;
};

// The two roots; a missing one grants no access of that kind.
struct AutomationRoots {
  std::optional<Root> read;
  std::optional<Root> write;
  // Roots from two optional folders, resolved canonically now.
  static std::expected<AutomationRoots, std::string> make(const std::optional<std::filesystem::path>& read,
                                                          const std::optional<std::filesystem::path>& write);
};
using RootsRef = std::shared_ptr<const AutomationRoots>;

// A thread's scope: roots, or none to lift every confinement on the thread.
struct Scope {
  RootsRef roots;
};

// The roots in force on the calling thread, or none.
RootsRef current();

// Sets the process-wide roots once, before any automation request is served;
// false when they were set already.
bool set_process_roots(RootsRef roots);

// Nothing when `path` lies under the root of the access kind; the refusal otherwise.
std::expected<void, std::string> check(const AutomationRoots& roots, std::string_view path, bool write);

// Puts the previous slot content back when dropped.
class Restore {
 public:
  explicit Restore(std::optional<Scope> previous);
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;
  ~Restore();

 private:
  std::optional<Scope> previous_;
};

// Installs `scope` on this thread; the returned guard restores the previous one.
[[nodiscard]] Restore install(Scope scope);

// Runs `work` with `scope` installed on this thread.
template <class F>
auto with_scope(Scope scope, F&& work) {
  Restore guard = install(std::move(scope));
  return std::forward<F>(work)();
}

// Why an open failed: a refusal of the roots (its text is the message as it
// stands) or a system error.
struct OpenError {
  bool refused = false;
  std::string text;  // the refusal, or the system error's text
};

// Opens `path` for the access kind. Under roots the check is made and the
// open then happens beneath the root's folder (openat2 with RESOLVE_BENEATH),
// so a link swapped in after the check cannot lead outside the root; without
// roots it is a plain open.
std::expected<Fd, OpenError> open_checked(std::string_view path, int flags, mode_t mode, bool write);

// The folder that holds `path`, opened (O_PATH) for the access kind as
// open_checked does; the second value is the file's name in it. The caller
// works on the name with the *at calls.
std::expected<std::pair<Fd, std::string>, OpenError> open_parent_checked(std::string_view path, bool write);

}  // namespace folimo::engine::file_access
