#pragma once
// HTTPS downloads for packs and dictionaries: GET only, status 200 only, no
// redirections, a time limit, streamed to the caller chunk by chunk.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace folimo::proof::net {

enum class GetError : uint8_t {
  Network,  // the request failed, timed out, redirected or answered other than 200
  Stopped,  // the sink refused a chunk (its own error, size or cancellation)
  Refused,  // the address is not https://
};

// Streams the body of `url` to `sink` in chunks of at most 64 KiB. The sink
// returns false to stop. Only https:// addresses are fetched.
std::expected<void, GetError> get(std::string_view url, std::chrono::milliseconds timeout,
                                  const std::function<bool(std::string_view chunk)>& sink);

enum class FetchError : uint8_t { Network, Refused, TooLong, Digest, Storage, Stopped };

// Streams `url` into a new file at `path` (never an existing file or a link),
// checking as it arrives that the body is exactly `size` bytes with the
// lower-case hexadecimal SHA-256 `sha256`, and syncs it to the disk.
// `before` runs before each chunk and `after` after it is written (with its
// length); either may answer false to stop (Stopped).
std::expected<void, FetchError> fetch_verified(std::string_view url, const std::filesystem::path& path, uint64_t size,
                                               std::string_view sha256, std::chrono::milliseconds timeout,
                                               const std::function<bool()>& before,
                                               const std::function<bool(size_t)>& after);

// Certificates trusted beside the system's (a private pack server, tests).
void set_extra_ca_file(std::optional<std::filesystem::path> file);

}  // namespace folimo::proof::net
