#pragma once
// The external spelling program: one background worker per spelling language
// drives a Hunspell child in pipe mode, caches verdicts and suggestions and
// reports its status. Callers never wait on the program.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "proof/lang.h"

namespace folimo::proof::hp {

enum class SpellKind : uint8_t { Arabic = 0, English = 1, Other = 2 };
enum class CheckerStatus : uint8_t { Checking = 0, Ready = 1, NoEngine = 2, NoDictionary = 3, Unavailable = 4 };

// The program's verdict on one word.
struct Answer {
  std::vector<std::string> suggestions;
  bool ok = false;
  bool operator==(const Answer&) const = default;
};

// A spelling language as the worker sees it.
struct Spec {
  std::string key;
  std::vector<std::string> names;
  std::vector<std::filesystem::path> folders;
  std::vector<std::string> extras;
  std::optional<std::filesystem::path> dir;
  std::function<bool(std::string_view)> valid;
  std::optional<std::string> probe;
  SpellKind kind = SpellKind::Other;
};

// ---- one running program ----------------------------------------------------

// A line read from the child, or nothing for an undecodable line or the end.
using LineResult = std::optional<std::string>;

// A bounded queue of lines filled by the reader thread of one child.
class LineQueue {
 public:
  explicit LineQueue(size_t capacity) : capacity_(capacity) {}
  // Blocks while full; false when the receiver is gone.
  bool push(LineResult line);
  bool try_push(LineResult line);
  // Waits up to `timeout`; nothing on a time-out or when closed and empty.
  std::optional<LineResult> pop(std::chrono::milliseconds timeout);
  void close_sender();
  void close_receiver();
  bool sender_closed();

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<LineResult> q_;
  size_t capacity_;
  bool sender_closed_ = false, receiver_closed_ = false;
};

// A child process with pipes to its standard input and output and a thread
// reading its output line by line. Dropping it kills and reaps the child.
class Child {
 public:
  static std::unique_ptr<Child> spawn(const std::vector<std::string>& argv, size_t capacity);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  // Writes all of `data`; false on an error or a write of zero bytes.
  bool write_all(std::string_view data);
  // The next line within `timeout` (trailing carriage returns removed), or
  // nothing on a time-out, the end of output or an undecodable line.
  std::optional<std::string> line(std::chrono::milliseconds timeout);
  // Like line(), but tells a time-out (nullopt) from the end (a closed queue).
  std::optional<LineResult> next(std::chrono::milliseconds timeout);
  bool closed() { return queue_->sender_closed(); }

 private:
  Child() = default;
  int pid_ = -1;
  int in_fd_ = -1;
  std::shared_ptr<LineQueue> queue_;
  std::optional<std::thread> reader_;
  std::shared_ptr<std::atomic<bool>> reader_done_;
};

struct ParsedLine {
  bool ok = false;
  std::string reported;
  std::vector<std::string> suggestions;
};
std::optional<ParsedLine> parse_line(std::string_view line, std::string_view requested);

// The program in pipe mode ("-a") for single words.
class Pipe {
 public:
  static std::variant<std::unique_ptr<Pipe>, CheckerStatus> start(const std::filesystem::path& program,
                                                                  const std::filesystem::path& dictionary,
                                                                  const Spec& spec);
  std::optional<Answer> check(std::string_view word);
  const std::string& version() const { return version_; }

 private:
  std::unique_ptr<Child> child_;
  std::string version_;
};

// The program in list mode ("-l") for batches of Arabic words within a budget.
class Validator {
 public:
  static std::unique_ptr<Validator> start(const std::filesystem::path& program,
                                          const std::filesystem::path& dictionary);
  std::optional<std::vector<bool>> validate_within(const std::vector<std::string>& words, unsigned budget_seconds);

 private:
  std::unique_ptr<Child> child_;
};
bool batch_eligible(std::string_view word);

// ---- discovery --------------------------------------------------------------

struct Config {
  std::optional<std::filesystem::path> engine;
  std::optional<std::filesystem::path> dictionary_dir;
};
std::mutex& config_lock();
Config config();
void set_engine(std::optional<std::filesystem::path> path);
void set_dictionary_dir(std::optional<std::filesystem::path> path);
std::optional<std::filesystem::path> configured_engine_path();
// The program to run: an override must be an absolute path of an existing
// executable regular file; without one, the data folder and system folders.
std::optional<std::filesystem::path> find_engine(const std::optional<std::filesystem::path>& override_path);
struct Found {
  std::filesystem::path program;
  std::filesystem::path dictionary;  // canonical .dic path without its extension
};
std::variant<Found, CheckerStatus> discover(const Spec& spec, const Config& config);
std::optional<std::string> first_dictionary_word(const std::filesystem::path& dic);

// ---- workers ----------------------------------------------------------------

class Worker;
void worker_thread(Worker& w);

class Worker {
 public:
  explicit Worker(Spec spec) : spec_(std::move(spec)) {}
  const Spec& spec() const { return spec_; }

  CheckerStatus status();
  // true correct, false misspelt, nothing while no verdict is known yet
  // (the word is then queued).
  std::optional<bool> check(std::string_view word);
  std::optional<Answer> cached(std::string_view word);
  std::vector<std::string> suggest(std::string_view word, size_t limit);
  bool final_word(std::string_view word);
  bool word_pending(std::string_view word);
  bool pending();
  void prioritize(std::string_view word);
  void reconfigure();
  std::optional<std::string> engine_version();

 private:
  friend void worker_thread(Worker& w);
  friend void finish_enrichment(Worker& w, struct Running* engine, const struct BacklogEntry& entry);
  struct Job {
    std::optional<std::string> word;  // none for a warm-up
    uint64_t generation = 0;
  };
  struct State {
    std::deque<std::string> urgent;
    std::optional<std::string> version;
    std::unordered_map<std::string, Answer> answers;
    std::unordered_set<std::string> pending;
    uint64_t generation = 0;
    bool starting = false;
    CheckerStatus status = CheckerStatus::Checking;
  };
  // Starts the thread on first use; false when it could not start.
  bool ensure_thread();
  // Queues a job without waiting: 0 sent, 1 full, 2 closed.
  int try_send(Job job);

  Spec spec_;
  std::mutex state_lock_;
  State state_;
  std::once_flag thread_once_;
  bool thread_ok_ = false;
  std::mutex jobs_lock_;
  std::condition_variable jobs_cv_;
  std::deque<Job> jobs_;
};

inline constexpr size_t kMaxWorkers = 160;
inline constexpr size_t kMaxWordBytes = 256;
inline constexpr size_t kMaxPendingChecks = 256;
inline constexpr size_t kMaxUrgent = 64;
inline constexpr size_t kJobCapacity = 256;
inline constexpr size_t kMaxAnswers = 8192;
inline constexpr size_t kMaxSuggestions = 16;

// Registers a worker for the process's life; nothing when 160 exist.
Worker* spawn(Spec spec);
std::vector<Worker*> all_workers();
// The built-in workers.
Worker& english();
Worker& arabic();
// A verdict on the word is still owed by its language's worker.
bool word_pending_in(std::string_view word, ProofLang lang);

}  // namespace folimo::proof::hp

namespace folimo::proof::en_hs {
// Shaped like an English word: letters and inner apostrophes, at most 64.
bool valid_word(std::string_view token);
hp::Worker& worker();
}  // namespace folimo::proof::en_hs

namespace folimo::proof::nu_suggestions {
uint8_t english_slip(std::u32string_view word, std::u32string_view candidate);
size_t osa(std::u32string_view a, std::u32string_view b);
std::vector<std::string> finish(const std::vector<std::string>& ranked, size_t limit);
// Arabic candidates, best first, at most 16.
std::vector<std::string> rank_pool(std::string_view word, const std::vector<std::string>& pool);
std::vector<std::string> rank_english(std::string_view word, const std::vector<std::string>& suggestions);
std::vector<std::string> rank_generic(std::string_view word, const std::vector<std::string>& suggestions);
// Spelling variants of an Arabic word (alef forms, doubled letters, final letters), at most 12.
std::vector<std::string> arabic_variants(std::u32string_view word);
// Candidates for batch validation: the variants, then for a plain word
// transpositions, keyboard slips, insertions and deletions; without repeats
// of the program's suggestions.
std::vector<std::string> arabic_probes(std::string_view word, const std::vector<std::string>& program);
}  // namespace folimo::proof::nu_suggestions

namespace folimo::proof::nu_split_suggestions {
// The ways of writing a run-together Arabic word as two words the callback
// accepts, "left right"; nothing when a validation fails.
std::optional<std::vector<std::string>> suggest(
    std::string_view word, bool enabled,
    const std::function<std::optional<std::vector<bool>>(const std::vector<std::string>&)>& validate);
}  // namespace folimo::proof::nu_split_suggestions
