// The Hunspell program as child processes: pipe mode for single words, list
// mode for batches, each with a thread reading the child's output by lines.

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <unordered_set>

#include "base/text.h"
#include "base/utf8.h"
#include "proof/ar.h"
#include "proof/hp.h"
#include "proof/uni.h"

extern char** environ;

namespace folimo::proof::hp {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {
constexpr size_t kMaxLineBytes = 16384;
constexpr size_t kVersionChars = 160;
constexpr size_t kMaxAnswerLines = 16;
constexpr size_t kMaxSuggestionChars = 80;
constexpr auto kBannerTimeout = 5s;
constexpr auto kCheckTimeout = 2s;
constexpr uint64_t kMaxDictBytes = 64ull << 20;
constexpr std::string_view kHamza = "\u0621";

std::string repeat(std::string_view s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}
const std::string kStartMarker = repeat(kHamza, 9), kEndMarker = repeat(kHamza, 10), kFiller = repeat(kHamza, 8);

bool small_regular(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec) && fs::file_size(p, ec) <= kMaxDictBytes && !ec;
}
}  // namespace

// ---- line queue ---------------------------------------------------------------

bool LineQueue::push(LineResult line) {
  std::unique_lock l(m_);
  cv_.wait(l, [&] { return q_.size() < capacity_ || receiver_closed_; });
  if (receiver_closed_) return false;
  q_.push_back(std::move(line));
  cv_.notify_all();
  return true;
}

bool LineQueue::try_push(LineResult line) {
  std::lock_guard l(m_);
  if (receiver_closed_ || q_.size() >= capacity_) return false;
  q_.push_back(std::move(line));
  cv_.notify_all();
  return true;
}

std::optional<LineResult> LineQueue::pop(std::chrono::milliseconds timeout) {
  std::unique_lock l(m_);
  cv_.wait_for(l, timeout, [&] { return !q_.empty() || sender_closed_; });
  if (q_.empty()) return std::nullopt;
  LineResult r = std::move(q_.front());
  q_.pop_front();
  cv_.notify_all();
  return r;
}

void LineQueue::close_sender() {
  std::lock_guard l(m_);
  sender_closed_ = true;
  cv_.notify_all();
}
void LineQueue::close_receiver() {
  std::lock_guard l(m_);
  receiver_closed_ = true;
  q_.clear();
  cv_.notify_all();
}
bool LineQueue::sender_closed() {
  std::lock_guard l(m_);
  return sender_closed_ && q_.empty();
}

// ---- child --------------------------------------------------------------------

std::unique_ptr<Child> Child::spawn(const std::vector<std::string>& argv, size_t capacity) {
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return nullptr;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return nullptr;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  // An argument vector, never a shell: nothing in a path or word is interpreted.
  int rc = posix_spawn(&pid, argv[0].c_str(), &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(in[0]);
  ::close(out[1]);
  if (rc != 0) {
    ::close(in[1]);
    ::close(out[0]);
    return nullptr;
  }
  std::unique_ptr<Child> c(new Child);
  c->pid_ = pid;
  c->in_fd_ = in[1];
  c->queue_ = std::make_shared<LineQueue>(capacity);
  c->reader_done_ = std::make_shared<std::atomic<bool>>(false);
  int fd = out[0];
  try {
    c->reader_.emplace([fd, q = c->queue_, done = c->reader_done_] {
      std::string line;
      char buf[4096];
      bool stop = false;
      while (!stop) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        for (ssize_t i = 0; i < n && !stop; ++i) {
          if (buf[i] == '\n') {
            LineResult r = base::utf8::is_valid(line) ? LineResult(line) : std::nullopt;
            line.clear();
            if (!q->push(std::move(r))) stop = true;
          } else if (line.size() >= kMaxLineBytes) {
            stop = true;
          } else {
            line += buf[i];
          }
        }
      }
      q->try_push(std::nullopt);
      q->close_sender();
      ::close(fd);
      done->store(true);
    });
    pthread_setname_np(c->reader_->native_handle(), "nuwrite-hunspell-output");
  } catch (...) {
    ::close(fd);
    return nullptr;  // the destructor kills and reaps the child
  }
  return c;
}

Child::~Child() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    if (in_fd_ >= 0) ::close(in_fd_);
    int st;
    while (::waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
    }
  } else if (in_fd_ >= 0) {
    ::close(in_fd_);
  }
  if (queue_) queue_->close_receiver();
  if (reader_) {
    if (reader_done_ && reader_done_->load())
      reader_->join();
    else
      reader_->detach();
  }
}

bool Child::write_all(std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(in_fd_, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(size_t(n));
  }
  return true;
}

std::optional<LineResult> Child::next(std::chrono::milliseconds timeout) { return queue_->pop(timeout); }

std::optional<std::string> Child::line(std::chrono::milliseconds timeout) {
  auto r = queue_->pop(timeout);
  if (!r || !*r) return std::nullopt;
  std::string s = std::move(**r);
  while (!s.empty() && s.back() == '\r') s.pop_back();
  return s;
}

// ---- pipe mode ------------------------------------------------------------------

std::optional<ParsedLine> parse_line(std::string_view line, std::string_view requested) {
  if (line == "*" || line.starts_with("+ ") || line.starts_with("- ")) return ParsedLine{true, {}, {}};
  auto inside = [&](std::string_view w) { return !w.empty() && requested.find(w) != std::string_view::npos; };
  if (line.starts_with("# ")) {
    std::string_view rest = line.substr(2);
    size_t sp = rest.rfind(' ');
    if (sp == std::string_view::npos) return std::nullopt;
    std::string_view word = rest.substr(0, sp);
    if (!inside(word)) return std::nullopt;
    return ParsedLine{false, std::string(word), {}};
  }
  if (line.starts_with("& ") || line.starts_with("? ")) {
    std::string_view rest = line.substr(2);
    size_t colon = rest.find(": ");
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view head = rest.substr(0, colon);
    size_t sp = head.find(' ');
    if (sp == std::string_view::npos) return std::nullopt;
    std::string_view word = head.substr(0, sp);
    if (!inside(word)) return std::nullopt;
    ParsedLine p{false, std::string(word), {}};
    std::string_view list = rest.substr(colon + 2);
    size_t pos = 0;
    while (p.suggestions.size() < kMaxSuggestions) {
      size_t k = list.find(", ", pos);
      std::string_view piece = list.substr(pos, k == std::string_view::npos ? k : k - pos);
      bool control = false;
      for (size_t i = 0; i < piece.size(); i += base::char_at(piece, i).len)
        control |= uni::is_control(base::char_at(piece, i).cp);
      if (!piece.empty() && !control && base::utf8::char_count(piece) <= kMaxSuggestionChars)
        p.suggestions.emplace_back(piece);
      if (k == std::string_view::npos) break;
      pos = k + 2;
    }
    return p;
  }
  return std::nullopt;
}

std::optional<Answer> Pipe::check(std::string_view word) {
  std::string req = "^" + std::string(word) + "\n";
  if (!child_->write_all(req)) return std::nullopt;
  auto deadline = std::chrono::steady_clock::now() + kCheckTimeout;
  std::vector<std::string> lines;
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    auto l = child_->line(std::max(left, 0ms));
    if (!l) return std::nullopt;
    if (l->empty()) break;
    if (lines.size() >= kMaxAnswerLines) return std::nullopt;
    lines.push_back(std::move(*l));
  }
  Answer a{{}, true};
  std::vector<ParsedLine> parsed;
  for (const auto& l : lines) {
    auto p = parse_line(l, word);
    if (!p) return std::nullopt;
    parsed.push_back(std::move(*p));
  }
  for (auto& p : parsed) {
    if (p.ok) continue;
    a.ok = false;
    if (p.reported == word) {
      a.suggestions = std::move(p.suggestions);
    } else {
      for (const auto& s : p.suggestions) {
        std::string w(word);
        w.replace(w.find(p.reported), p.reported.size(), s);
        a.suggestions.push_back(std::move(w));
      }
    }
    break;
  }
  return a;
}

std::variant<std::unique_ptr<Pipe>, CheckerStatus> Pipe::start(const fs::path& program, const fs::path& dictionary,
                                                               const Spec& spec) {
  std::string dicts = dictionary.string();
  if (dicts.find(',') == std::string::npos && dictionary.has_parent_path()) {
    fs::path parent = dictionary.parent_path();
    for (const auto& name : spec.extras) {
      fs::path joined = parent / name;
      if (small_regular(parent / (name + ".aff")) && small_regular(parent / (name + ".dic")) &&
          joined.string().find(',') == std::string::npos)
        dicts += "," + joined.string();
    }
  }
  auto child = Child::spawn({program.string(), "-a", "-i", "UTF-8", "-d", dicts}, 32);
  if (!child) return CheckerStatus::Unavailable;
  auto banner = child->line(std::chrono::duration_cast<std::chrono::milliseconds>(kBannerTimeout));
  if (!banner || banner->size() < 4 || !banner->starts_with("@(#)") || banner->find("Hunspell") == std::string::npos)
    return CheckerStatus::Unavailable;
  std::unique_ptr<Pipe> pipe(new Pipe);
  pipe->child_ = std::move(child);
  std::u32string b = uni::chars(*banner);
  pipe->version_ = uni::to_utf8(std::u32string_view(b).substr(0, kVersionChars));
  std::optional<std::string> probe = spec.probe;
  if (!probe) {
    if (spec.kind == SpellKind::Arabic)
      probe = "المدرسة";
    else if (spec.kind == SpellKind::English)
      probe = "language";
    else
      probe = first_dictionary_word(fs::path(dictionary.string() + ".dic"));
  }
  if (probe) {
    auto a = pipe->check(*probe);
    if (!a || !a->ok) return CheckerStatus::Unavailable;
  }
  return pipe;
}

// ---- list mode --------------------------------------------------------------------

bool batch_eligible(std::string_view word) {
  size_t n = 0;
  bool non_hamza = false;
  for (size_t i = 0; i < word.size();) {
    auto d = base::char_at(word, i);
    if (!((d.cp >= 0x621 && d.cp <= 0x63A) || (d.cp >= 0x641 && d.cp <= 0x64A))) return false;
    non_hamza |= d.cp != 0x621;
    ++n;
    i += d.len;
  }
  return n >= 2 && n <= 48 && non_hamza;
}

std::optional<std::vector<bool>> Validator::validate_within(const std::vector<std::string>& words,
                                                            unsigned budget_seconds) {
  constexpr size_t kMaxBatch = 80, kStartFiller = 256, kMoreFiller = 128, kMaxFiller = 2048, kMaxRejected = 160;
  std::vector<size_t> sent;
  for (size_t i = 0; i < std::min(words.size(), kMaxBatch); ++i)
    if (batch_eligible(words[i])) sent.push_back(i);
  std::string input = kStartMarker + "\n";
  for (size_t i : sent) input += words[i] + "\n";
  input += kEndMarker + "\n";
  std::string filler = kFiller + "\n";
  input += repeat(filler, kStartFiller);
  if (!child_->write_all(input)) return std::nullopt;
  size_t written = kStartFiller;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(budget_seconds);
  bool started = false;
  std::unordered_set<std::string> rejected;
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left <= 0ms) return std::nullopt;
    auto r = child_->next(std::min(left, std::chrono::milliseconds(40)));
    if (!r) {
      if (child_->closed() || written >= kMaxFiller) return std::nullopt;
      if (!child_->write_all(repeat(filler, kMoreFiller))) return std::nullopt;
      written += kMoreFiller;
      continue;
    }
    if (!*r) return std::nullopt;
    std::string l = std::move(**r);
    while (!l.empty() && l.back() == '\r') l.pop_back();
    if (!started) {
      started = l == kStartMarker;
      continue;
    }
    if (l == kEndMarker) break;
    if (rejected.size() > kMaxRejected) return std::nullopt;
    rejected.insert(std::move(l));
  }
  std::vector<bool> out(words.size(), false);
  for (size_t i : sent) out[i] = !rejected.contains(words[i]);
  return out;
}

std::unique_ptr<Validator> Validator::start(const fs::path& program, const fs::path& dictionary) {
  auto child = Child::spawn({program.string(), "-l", "-i", "UTF-8", "-d", dictionary.string()}, 4096);
  if (!child) return nullptr;
  std::unique_ptr<Validator> v(new Validator);
  v->child_ = std::move(child);
  auto probe = v->validate_within({"المدرسة", "المدرسسة"}, 15);
  if (!probe || (*probe)[0] != true || (*probe)[1] != false) return nullptr;
  return v;
}

// ---- discovery --------------------------------------------------------------------

std::optional<std::string> first_dictionary_word(const fs::path& dic) {
  std::ifstream in(dic, std::ios::binary);
  if (!in) return std::nullopt;
  std::string data(262144, '\0');
  in.read(data.data(), std::streamsize(data.size()));
  if (in.bad()) return std::nullopt;
  data.resize(size_t(in.gcount()));
  std::string text = base::utf8::to_valid_lossy(data);
  size_t nl = text.find('\n');
  if (text.empty()) return std::nullopt;
  for (size_t pos = nl == std::string::npos ? text.size() : nl + 1; pos < text.size();) {
    size_t e = text.find('\n', pos);
    std::string_view line = std::string_view(text).substr(pos, e == std::string::npos ? e : e - pos);
    std::string_view stem = line.substr(0, line.find_first_of("/\t "));
    if (stem.size() >= 3 && stem.size() <= 24 &&
        std::all_of(stem.begin(), stem.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
      return std::string(stem);
    if (e == std::string::npos) break;
    pos = e + 1;
  }
  return std::nullopt;
}

}  // namespace folimo::proof::hp
