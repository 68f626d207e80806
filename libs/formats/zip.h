#pragma once
// Zip archives held in memory, through libzip, with our own checks before
// anything is read: stored or deflated entries only, no encryption, the
// package layer's entry count, and every read capped.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace folimo::formats::zip {

enum class ReadError : uint8_t { missing, too_large, failed };

struct Failure {
  ReadError kind = ReadError::missing;
  std::string detail;  // the zip reader's description, for `failed`
};

class Archive {
 public:
  // Over bytes that the caller keeps alive; the error describes what is wrong.
  static std::expected<Archive, std::string> open(std::string_view bytes);
  Archive(Archive&&) noexcept;
  Archive& operator=(Archive&&) noexcept;
  ~Archive();

  bool has(std::string_view name) const;
  // The declared uncompressed size of an entry that can be read.
  std::optional<uint64_t> declared_size(std::string_view name) const;
  // The entry's bytes; too_large when the declared size or the data passes `max`.
  std::expected<std::string, Failure> read(std::string_view name, uint64_t max) const;

 private:
  struct Impl;
  explicit Archive(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

struct Entry {
  std::string name;
  std::string_view data;
  bool store = false;  // stored as is rather than deflated
};

// An archive of the entries in order, each dated 1980-01-01 00:00.
std::expected<std::vector<uint8_t>, std::string> write(const std::vector<Entry>& entries);

}  // namespace folimo::formats::zip
