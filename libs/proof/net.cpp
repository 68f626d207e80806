#include "proof/net.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include <mutex>
#include <string>

namespace folimo::proof::net {

namespace {

constexpr size_t kChunk = 65536;

struct Extra {
  std::mutex lock;
  std::optional<std::filesystem::path> ca;
};
Extra& extra() {
  static auto* e = new Extra;
  return *e;
}

struct Sink {
  CURL* curl;
  const std::function<bool(std::string_view)>* sink;
  bool stopped = false, bad_status = false;
};

size_t on_body(char* data, size_t size, size_t n, void* user) {
  auto* s = static_cast<Sink*>(user);
  long code = 0;
  curl_easy_getinfo(s->curl, CURLINFO_RESPONSE_CODE, &code);
  if (code != 200) {
    s->bad_status = true;
    return 0;
  }
  std::string_view chunk(data, size * n);
  while (!chunk.empty()) {
    std::string_view part = chunk.substr(0, kChunk);
    if (!(*s->sink)(part)) {
      s->stopped = true;
      return 0;
    }
    chunk.remove_prefix(part.size());
  }
  return size * n;
}

}  // namespace

void set_extra_ca_file(std::optional<std::filesystem::path> file) {
  std::lock_guard l(extra().lock);
  extra().ca = std::move(file);
}

std::expected<void, GetError> get(std::string_view url, std::chrono::milliseconds timeout,
                                  const std::function<bool(std::string_view)>& sink) {
  if (!url.starts_with("https://")) return std::unexpected(GetError::Refused);
  static std::once_flag init;
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* curl = curl_easy_init();
  if (!curl) return std::unexpected(GetError::Network);
  std::string u(url);
  Sink s{curl, &sink};
  curl_easy_setopt(curl, CURLOPT_URL, u.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(timeout.count()));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(std::min<int64_t>(timeout.count(), 30'000)));
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, long(kChunk));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &s);
  std::string ca;
  {
    std::lock_guard l(extra().lock);
    if (extra().ca) ca = extra().ca->string();
  }
  if (!ca.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
  CURLcode rc = curl_easy_perform(curl);
  long code = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
  curl_easy_cleanup(curl);
  if (s.stopped) return std::unexpected(GetError::Stopped);
  if (rc != CURLE_OK || s.bad_status || code != 200) return std::unexpected(GetError::Network);
  return {};
}

std::expected<void, FetchError> fetch_verified(std::string_view url, const std::filesystem::path& path, uint64_t size,
                                               std::string_view sha256, std::chrono::milliseconds timeout,
                                               const std::function<bool()>& before,
                                               const std::function<bool(size_t)>& after) {
  if (!url.starts_with("https://")) return std::unexpected(FetchError::Refused);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return std::unexpected(FetchError::Storage);
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr);
  uint64_t got = 0;
  std::optional<FetchError> failure;
  auto r = get(url, timeout, [&](std::string_view chunk) {
    if (before && !before()) {
      failure = FetchError::Stopped;
      return false;
    }
    if (got + chunk.size() > size) {
      failure = FetchError::TooLong;
      return false;
    }
    EVP_DigestUpdate(ctx.get(), chunk.data(), chunk.size());
    for (std::string_view rest = chunk; !rest.empty();) {
      ssize_t n = ::write(fd, rest.data(), rest.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        failure = FetchError::Storage;
        return false;
      }
      rest.remove_prefix(size_t(n));
    }
    got += chunk.size();
    if (after && !after(chunk.size())) {
      failure = FetchError::Stopped;
      return false;
    }
    return true;
  });
  if (!failure && !r) failure = r.error() == GetError::Refused ? FetchError::Refused : FetchError::Network;
  if (!failure) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    EVP_DigestFinal_ex(ctx.get(), md, &len);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned i = 0; i < len; ++i) {
      hex += kHex[md[i] >> 4];
      hex += kHex[md[i] & 15];
    }
    if (got != size || hex != sha256) failure = FetchError::Digest;
  }
  if (!failure && ::fsync(fd) != 0) failure = FetchError::Storage;
  if (::close(fd) != 0 && !failure) failure = FetchError::Storage;
  if (failure) return std::unexpected(*failure);
  return {};
}

}  // namespace folimo::proof::net
