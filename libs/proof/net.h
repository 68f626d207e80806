#pragma once
// HTTPS downloads for packs and dictionaries: GET only, status 200 only, no
// redirections, a time limit, streamed to the caller chunk by chunk.

#include <atomic>
#include <chrono>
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

// Certificates trusted beside the system's (a private pack server, tests).
void set_extra_ca_file(std::optional<std::filesystem::path> file);

}  // namespace folimo::proof::net
