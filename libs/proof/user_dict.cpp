#include "proof/user_dict.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <unordered_set>

#include "base/utf8.h"
#include "proof/generation.h"
#include "proof/uni.h"

namespace folimo::proof {

namespace {

struct WordSet {
  std::shared_mutex lock;
  std::unordered_set<std::string> words;
};

WordSet& user_words() {
  static auto* s = new WordSet;
  return *s;
}
WordSet& ignored_words() {
  static auto* s = new WordSet;
  return *s;
}

// Saving reads the stored file up to this size: far beyond what loading keeps.
constexpr size_t kSaveReadLimit = size_t(1) << 30;

bool refused_char(char32_t c) { return uni::is_white(c) || uni::is_control(c) || c == 0xFFFD; }

// Reads at most `limit` bytes of the file; nothing when it cannot be read.
std::optional<std::string> read_prefix(const std::filesystem::path& path, size_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string data;
  char buf[65536];
  while (data.size() < limit) {
    in.read(buf, std::streamsize(std::min(sizeof buf, limit - data.size())));
    if (in.bad()) return std::nullopt;
    data.append(buf, size_t(in.gcount()));
    if (in.gcount() == 0 || in.eof()) break;
  }
  return data;
}

std::vector<std::string> entries_of(std::string_view bytes, size_t max_entries) {
  std::string text = base::utf8::to_valid_lossy(bytes);
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos <= text.size() && out.size() < max_entries) {
    size_t nl = text.find('\n', pos);
    std::string_view line = std::string_view(text).substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (auto w = custom_word(line)) out.push_back(std::move(*w));
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  return out;
}

std::string errno_text(std::string_view what, const std::filesystem::path& p) {
  return std::string(what) + " " + p.string() + ": " + std::strerror(errno);
}

// Writes `content` to a fresh temporary file beside `target` and renames it
// over the target. The temporary file never follows a link or reuses a file.
std::expected<void, std::string> write_atomically(const std::filesystem::path& target, std::string_view content) {
  std::string name = target.has_filename() ? target.filename().string() : "custom-dictionary.txt";
  std::filesystem::path tmp = target.parent_path() / ("." + name + "." + std::to_string(::getpid()) + ".tmp");
  ::unlink(tmp.c_str());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return std::unexpected(errno_text("cannot create", tmp));
  auto fail = [&](std::string msg) -> std::expected<void, std::string> {
    ::close(fd);
    ::unlink(tmp.c_str());
    return std::unexpected(std::move(msg));
  };
  for (size_t off = 0; off < content.size();) {
    ssize_t n = ::write(fd, content.data() + off, content.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(errno_text("cannot write", tmp));
    off += size_t(n);
  }
  if (::fsync(fd) != 0) return fail(errno_text("cannot sync", tmp));
  if (::close(fd) != 0) {
    ::unlink(tmp.c_str());
    return std::unexpected(errno_text("cannot write", tmp));
  }
  std::error_code ec;
  std::filesystem::rename(tmp, target, ec);
  if (ec) {
    ::unlink(tmp.c_str());
    return std::unexpected("cannot replace " + target.string() + ": " + ec.message());
  }
  return {};
}

}  // namespace

std::optional<std::string> custom_word(std::string_view text) {
  std::string_view t = base::trim_white(text);
  if (t.empty()) return std::nullopt;
  size_t n = 0;
  for (size_t i = 0; i < t.size();) {
    auto d = base::char_at(t, i);
    if (refused_char(d.cp) || ++n > kMaxEntryChars) return std::nullopt;
    i += d.len;
  }
  return uni::lower(t);
}

void add_word(std::string_view word) {
  std::string w = uni::lower(word);
  bool changed;
  {
    std::unique_lock lock(user_words().lock);
    changed = user_words().words.insert(std::move(w)).second;
  }
  if (changed) DICTIONARY_GENERATION.fetch_add(1);
}

bool remove_word(std::string_view word) {
  std::string w = uni::lower(word);
  bool changed;
  {
    std::unique_lock lock(user_words().lock);
    changed = user_words().words.erase(w) > 0;
  }
  if (changed) DICTIONARY_GENERATION.fetch_add(1);
  return changed;
}

void ignore_word(std::string_view word) {
  std::string w = uni::lower(word);
  bool changed;
  {
    std::unique_lock lock(ignored_words().lock);
    changed = ignored_words().words.insert(std::move(w)).second;
  }
  if (changed) DICTIONARY_GENERATION.fetch_add(1);
}

bool in_user_dictionary(std::string_view word) {
  std::string w(word);
  {
    std::shared_lock lock(user_words().lock);
    if (user_words().words.contains(w)) return true;
  }
  std::shared_lock lock(ignored_words().lock);
  return ignored_words().words.contains(w);
}

std::vector<std::string> user_dictionary() {
  std::vector<std::string> out;
  {
    std::shared_lock lock(user_words().lock);
    out.assign(user_words().words.begin(), user_words().words.end());
  }
  std::stable_sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> read_dictionary_file(const std::filesystem::path& path) {
  auto bytes = read_prefix(path, kMaxDictionaryFileBytes);
  if (!bytes) return {};
  return entries_of(*bytes, kMaxUserWords);
}

std::vector<std::string> load_user_dictionary(const std::filesystem::path& path) {
  std::vector<std::string> added;
  {
    std::unique_lock lock(user_words().lock);
    for (auto& w : read_dictionary_file(path)) {
      if (user_words().words.size() >= kMaxUserWords) break;
      if (user_words().words.insert(w).second) added.push_back(std::move(w));
    }
  }
  if (!added.empty()) DICTIONARY_GENERATION.fetch_add(1);
  return added;
}

std::expected<void, std::string> save_user_dictionary(const std::filesystem::path& path,
                                                      const std::vector<std::string>& removed) {
  std::unordered_set<std::string> gone;
  for (const auto& w : removed) gone.insert(uni::lower(w));
  // The whole stored file is read, not just the part that loading keeps, so
  // that a file beyond the load limits keeps every entry when it is rewritten.
  std::vector<std::string> stored;
  if (auto bytes = read_prefix(path, kSaveReadLimit)) stored = entries_of(*bytes, std::numeric_limits<size_t>::max());
  bool changed = false;
  {
    std::unique_lock lock(user_words().lock);
    auto& set = user_words().words;
    for (const auto& w : stored) {
      if (set.size() >= kMaxUserWords) break;
      if (!gone.contains(w)) changed |= set.insert(w).second;
    }
    for (const auto& w : gone) changed |= set.erase(w) > 0;
  }
  if (changed) DICTIONARY_GENERATION.fetch_add(1);

  std::set<std::string> all;
  for (auto& w : user_dictionary()) all.insert(std::move(w));
  for (auto& w : stored)
    if (!gone.contains(w)) all.insert(std::move(w));
  std::string content;
  for (const auto& w : all) {
    content += w;
    content += '\n';
  }
  if (path.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return std::unexpected("cannot create " + path.parent_path().string() + ": " + ec.message());
  }
  return write_atomically(path, content);
}

}  // namespace folimo::proof
