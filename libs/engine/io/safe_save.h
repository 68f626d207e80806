#pragma once
// The safe writer: bytes go to an exclusively created temporary sibling, are
// fully synced, and only then take the target's name by a rename (or a hard
// link where the target must not exist). A failure never leaves a
// half-written file under the target's name.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace folimo::engine::io::safe_save {

inline constexpr int kMaxAttempts = 128;
inline constexpr std::string_view kNeedsName = "save destination needs a file name";
inline constexpr std::string_view kNoTemporary = "could not create a save temporary file";
inline constexpr std::string_view kShortWrite = "failed to write whole buffer";

// A system input/output error: its errno (0 for our own kinds) and text.
struct IoError {
  int code = 0;
  std::string text;
  static IoError sys(int err);
  const std::string& message() const { return text; }
};

// ".folimo-save-{pid}-{n}.tmp"
std::string temporary_name(uint64_t n);
// The counter value the next attempt takes (tests plant stale names with it).
uint64_t peek_next();

// A temporary file beside the target, in the folder `dir` (an open
// descriptor that outlives it). Removed when dropped unless persisted.
class Temporary {
 public:
  static std::expected<Temporary, IoError> create(int dir, std::string_view target_name, bool private_file);
  Temporary(Temporary&& o) noexcept;
  Temporary& operator=(Temporary&&) = delete;
  Temporary(const Temporary&) = delete;
  ~Temporary();

  const std::string& name() const { return name_; }
  int fd() const { return fd_; }
  // Writes all bytes, retrying after interruptions.
  std::expected<void, IoError> write_all(std::string_view bytes);
  // Full sync to the storage device.
  std::expected<void, IoError> sync();
  std::expected<void, IoError> close();
  void set_persisted() { persisted_ = true; }

 private:
  Temporary(int dir, std::string name, int fd) : dir_(dir), name_(std::move(name)), fd_(fd) {}
  int dir_;
  std::string name_;
  int fd_;
  bool persisted_ = false;
};

// Replaces the file at `target` (in the folder `dir`) with `bytes`.
std::expected<void, IoError> write_at(int dir, std::string_view target, std::string_view bytes);
// Creates `target` (in the folder `dir`) with `bytes`; fails when it exists.
std::expected<void, IoError> write_new_at(int dir, std::string_view target, std::string_view bytes);

// The same by path.
std::expected<void, IoError> write(const std::filesystem::path& target, std::string_view bytes);
std::expected<void, IoError> write_new(const std::filesystem::path& target, std::string_view bytes);

}  // namespace folimo::engine::io::safe_save
