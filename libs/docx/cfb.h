#pragma once
// OLE compound files (MS-CFB): a reader of version 3 and 4 files held in
// memory, and a writer of version 3 files (512-byte sectors). Shared by the
// encrypted Word package and the Word 97-2003 and Excel readers.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace folimo::docx::cfb {

inline constexpr std::string_view kSignature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

enum class Type : uint8_t { Empty = 0, Storage = 1, Stream = 2, Root = 5 };

struct Entry {
  std::string name;  // UTF-8
  Type type = Type::Empty;
  uint32_t left = 0xFFFFFFFF, right = 0xFFFFFFFF, child = 0xFFFFFFFF;
  uint32_t start = 0;
  uint64_t size = 0;
};

// A compound file over bytes that the caller keeps alive.
class Reader {
 public:
  // Errors are plain texts describing what is wrong with the file.
  static std::expected<Reader, std::string> open(std::string_view bytes);

  // The entry at a path such as "/EncryptionInfo" or "/Storage/Stream";
  // names compare without regard to ASCII case.
  std::optional<Entry> find(std::string_view path) const;
  bool is_stream(std::string_view path) const;
  // A stream whole; fails when it holds more than `max` bytes ("too large").
  std::expected<std::string, std::string> read(std::string_view path, uint64_t max) const;
  // Paths of every stream, storages first-to-last in tree order.
  std::vector<std::string> streams() const;

 private:
  std::expected<std::string, std::string> read_entry(const Entry& e, uint64_t max) const;
  std::expected<std::vector<uint32_t>, std::string> chain(const std::vector<uint32_t>& fat, uint32_t start) const;
  std::vector<uint32_t> children(uint32_t storage) const;

  std::string_view bytes_;
  uint32_t shift_ = 9;
  uint32_t mini_shift_ = 6;
  uint32_t cutoff_ = 4096;
  std::vector<uint32_t> fat_;
  std::vector<uint32_t> minifat_;
  std::vector<Entry> dir_;
  std::string mini_stream_;
};

// Builds a version 3 compound file in memory.
class Writer {
 public:
  // Creates the storages above `path` as needed, then the stream.
  std::expected<void, std::string> add_stream(std::string_view path, std::string bytes);
  std::expected<std::string, std::string> finish() const;

 private:
  struct Node {
    std::string name;
    Type type;
    std::string data;
    std::vector<size_t> kids;
  };
  std::vector<Node> nodes_{Node{"Root Entry", Type::Root, {}, {}}};
};

}  // namespace folimo::docx::cfb
