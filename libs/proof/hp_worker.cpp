// Spell-checker workers: a cache of verdicts in front of one background thread
// per language, which owns the running program.

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "base/text.h"
#include "platform/folders.h"
#include "proof/ar.h"
#include "proof/generation.h"
#include "proof/hp.h"
#include "proof/hunspell.h"
#include "proof/packs.h"
#include "proof/uni.h"
#include "proof/user_dict.h"

namespace folimo::proof::hp {

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kMaxDictBytes = 64ull << 20;
// Consecutive failed checks after which the program counts as broken; one
// time-out only restarts it.
constexpr int kMaxRestarts = 3;

struct Registry {
  std::mutex lock;
  std::vector<Worker*> workers;
};
Registry& registry() {
  static auto* r = new Registry;
  return *r;
}

struct ConfigCell {
  std::mutex lock;
  Config config;
};
ConfigCell& config_cell() {
  static auto* c = new ConfigCell;
  return *c;
}

bool same_path(const std::optional<fs::path>& a, const std::optional<fs::path>& b) {
  if (!a || !b) return !a && !b;
  if (a->native() == b->native()) return true;
  auto comps = [](const fs::path& p) {
    std::vector<std::string> out;
    for (const auto& c : p)
      if (!c.empty() && c != "") out.push_back(c.string());
    return out;
  };
  return comps(a->lexically_normal()) == comps(b->lexically_normal());
}

bool regular(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

void reconfigure_all() {
  for (Worker* w : all_workers()) w->reconfigure();
}

}  // namespace

// ---- configuration and discovery ------------------------------------------------

std::mutex& config_lock() { return config_cell().lock; }

Config config() {
  std::lock_guard l(config_cell().lock);
  return config_cell().config;
}

void set_engine(std::optional<fs::path> path) {
  {
    std::lock_guard l(config_cell().lock);
    if (same_path(config_cell().config.engine, path)) return;
    config_cell().config.engine = std::move(path);
  }
  reconfigure_all();
}

void set_dictionary_dir(std::optional<fs::path> path) {
  {
    std::lock_guard l(config_cell().lock);
    if (same_path(config_cell().config.dictionary_dir, path)) return;
    config_cell().config.dictionary_dir = std::move(path);
  }
  reconfigure_all();
}

std::optional<fs::path> configured_engine_path() { return find_engine(config().engine); }

std::optional<fs::path> find_engine(const std::optional<fs::path>& override_path) {
  if (override_path) {
    // A program named in the preferences is run only when it is an absolute
    // path to an existing regular file that may be executed.
    const fs::path& p = *override_path;
    if (p.empty() || !p.is_absolute() || !regular(p) || ::access(p.c_str(), X_OK) != 0) return std::nullopt;
    return p;
  }
  std::vector<fs::path> candidates;
  if (auto data = platform::data_dir()) {
    if (data->parent_path().filename() == "Resources" && data->parent_path().parent_path().filename() == "Contents")
      candidates.push_back(data->parent_path().parent_path() / "MacOS/hunspell");
    candidates.push_back(*data / "proofing/bin/hunspell");
  }
  for (const char* p : {"/usr/bin/hunspell", "/usr/local/bin/hunspell", "/opt/homebrew/bin/hunspell"})
    candidates.emplace_back(p);
  for (const auto& c : candidates)
    if (regular(c)) return c;
  return std::nullopt;
}

std::variant<Found, CheckerStatus> discover(const Spec& spec, const Config& cfg) {
  auto data = platform::data_dir();
  std::optional<fs::path> dir = spec.dir ? spec.dir : cfg.dictionary_dir;
  auto program = find_engine(cfg.engine);
  if (!program) return CheckerStatus::NoEngine;
  std::vector<fs::path> folders = spec.folders;
  if (dir) {
    folders.push_back(*dir);
    folders.push_back(*dir / spec.key);
    folders.push_back(*dir / "Dictionaries/Hunspell" / spec.key);
    folders.push_back(*dir / "dictionaries" / spec.key);
    folders.push_back(*dir / "proofing/dictionaries" / spec.key);
  }
  if (data) folders.push_back(*data / "proofing/dictionaries" / spec.key);
  if (auto root = dict_download::user_root(); root && fs::exists(*root))
    folders.push_back(*root / "proofing/dictionaries" / spec.key);
  if (spec.kind != SpellKind::Other)
    for (auto& f : hunspell::search_dirs({"dict-" + spec.key})) folders.push_back(std::move(f));
  std::optional<hunspell::Pair> pair;
  for (const auto& f : folders)
    if ((pair = hunspell::find_in(f, spec.names))) break;
  if (!pair) return CheckerStatus::NoDictionary;
  std::error_code ec;
  auto a = fs::file_size(pair->aff, ec);
  if (ec || a > kMaxDictBytes) return CheckerStatus::Unavailable;
  auto d = fs::file_size(pair->dic, ec);
  if (ec || d > kMaxDictBytes) return CheckerStatus::Unavailable;
  fs::path canon = fs::canonical(pair->dic, ec);
  if (ec) return CheckerStatus::Unavailable;
  return Found{*program, canon.replace_extension()};
}

// ---- registry -------------------------------------------------------------------

Worker* spawn(Spec spec) {
  std::lock_guard l(registry().lock);
  if (registry().workers.size() >= kMaxWorkers) return nullptr;
  auto* w = new Worker(std::move(spec));
  registry().workers.push_back(w);
  return w;
}

std::vector<Worker*> all_workers() {
  std::lock_guard l(registry().lock);
  return registry().workers;
}

Worker& english() {
  static Worker* w = [] {
    Worker* x = spawn(Spec{"en",
                           {"en", "en_US", "en-US"},
                           {},
                           {"en-GB", "en_GB"},
                           std::nullopt,
                           en_hs::valid_word,
                           std::nullopt,
                           SpellKind::English});
    if (!x) std::abort();  // the worker registry has room for the English worker
    return x;
  }();
  return *w;
}

Worker& arabic() {
  static Worker* w = [] {
    Worker* x =
        spawn(Spec{"ar", {"ar", "ar_SA"}, {}, {}, std::nullopt, ar::valid_word, std::nullopt, SpellKind::Arabic});
    if (!x) std::abort();  // the worker registry has room for the Arabic worker
    return x;
  }();
  return *w;
}

// ---- worker calls -----------------------------------------------------------------

bool Worker::ensure_thread() {
  std::call_once(thread_once_, [this] {
    try {
      std::thread t([this] { worker_thread(*this); });
      std::string name = "nuwrite-" + spec_.key + "-spelling";
      pthread_setname_np(t.native_handle(), name.substr(0, 15).c_str());
      t.detach();
      thread_ok_ = true;
    } catch (...) {
      thread_ok_ = false;
    }
  });
  return thread_ok_;
}

int Worker::try_send(Job job) {
  if (!ensure_thread()) return 2;
  std::lock_guard l(jobs_lock_);
  if (jobs_.size() >= kJobCapacity) return 1;
  jobs_.push_back(std::move(job));
  jobs_cv_.notify_one();
  return 0;
}

CheckerStatus Worker::status() {
  std::lock_guard l(state_lock_);
  if (state_.status != CheckerStatus::Checking) return state_.status;
  if (state_.starting) return CheckerStatus::Checking;
  if (try_send({std::nullopt, state_.generation}) != 0) {
    state_.starting = false;
    state_.status = CheckerStatus::Unavailable;
    return state_.status;
  }
  state_.starting = true;
  return CheckerStatus::Checking;
}

std::optional<bool> Worker::check(std::string_view word) {
  if (in_user_dictionary(uni::lower(word))) return true;
  if (word.size() > kMaxWordBytes || !spec_.valid || !spec_.valid(word)) return std::nullopt;
  std::string w(word);
  std::lock_guard l(state_lock_);
  if (auto it = state_.answers.find(w); it != state_.answers.end()) return it->second.ok;
  bool live = state_.status == CheckerStatus::Checking || state_.status == CheckerStatus::Ready;
  if (live && state_.pending.size() < kMaxPendingChecks && !state_.pending.contains(w))
    if (try_send({w, state_.generation}) == 0) state_.pending.insert(w);
  return std::nullopt;
}

std::optional<Answer> Worker::cached(std::string_view word) {
  std::lock_guard l(state_lock_);
  auto it = state_.answers.find(std::string(word));
  if (it == state_.answers.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> Worker::suggest(std::string_view word, size_t limit) {
  check(word);
  auto a = cached(word);
  if (!a) return {};
  size_t n = std::min({limit, kMaxSuggestions, a->suggestions.size()});
  return {a->suggestions.begin(), a->suggestions.begin() + long(n)};
}

bool Worker::final_word(std::string_view word) {
  std::unique_lock l(state_lock_, std::try_to_lock);
  if (!l) return false;
  std::string w(word);
  return state_.answers.contains(w) && !state_.pending.contains(w);
}

bool Worker::word_pending(std::string_view word) {
  std::unique_lock l(state_lock_, std::try_to_lock);
  if (!l) return true;
  std::string w(word);
  if (state_.pending.contains(w)) return true;
  if (state_.answers.contains(w)) return false;
  return state_.status == CheckerStatus::Checking || state_.status == CheckerStatus::Ready;
}

bool Worker::pending() {
  std::lock_guard l(state_lock_);
  return state_.starting || !state_.pending.empty();
}

void Worker::prioritize(std::string_view word) {
  std::unique_lock l(state_lock_, std::try_to_lock);
  if (!l) return;
  if (state_.status != CheckerStatus::Checking && state_.status != CheckerStatus::Ready) return;
  std::string w(word);
  if (state_.answers.contains(w) && !state_.pending.contains(w)) return;
  if (std::find(state_.urgent.begin(), state_.urgent.end(), w) != state_.urgent.end() ||
      state_.urgent.size() >= kMaxUrgent)
    return;
  state_.urgent.push_back(w);
  state_.pending.insert(w);
  if (try_send({w, state_.generation}) == 2) {
    state_.pending.erase(w);
    state_.urgent.erase(std::find(state_.urgent.begin(), state_.urgent.end(), w));
    state_.status = CheckerStatus::Unavailable;
  }
}

void Worker::reconfigure() {
  {
    std::lock_guard l(state_lock_);
    ++state_.generation;
    state_.answers.clear();
    state_.pending.clear();
    state_.urgent.clear();
    state_.starting = false;
    state_.status = CheckerStatus::Checking;
    state_.version.reset();
  }
  DICTIONARY_GENERATION.fetch_add(1);
}

std::optional<std::string> Worker::engine_version() {
  status();
  std::lock_guard l(state_lock_);
  return state_.version;
}

// ---- the worker thread ---------------------------------------------------------------

// The program a worker thread runs, with its validator for Arabic batches.
struct Running {
  std::unique_ptr<Pipe> pipe;
  fs::path program, dictionary;
  uint64_t generation = 0;
  std::unique_ptr<Validator> validator;
  bool validator_tried = false;
};

// An Arabic misspelling whose suggestions are still to be enriched.
struct BacklogEntry {
  std::string word;
  uint64_t generation = 0;
  std::vector<std::string> suggestions;  // the program's own, unranked
};

namespace {

constexpr size_t kBacklogBusy = 63;
constexpr unsigned kValidateBudget = 2;

void publish(CheckerStatus old_status, CheckerStatus now) {
  if (old_status != now)
    DICTIONARY_GENERATION.fetch_add(1);
  else
    lex::publish_proofing();
}

std::vector<std::string> rank(SpellKind kind, std::string_view word, const std::vector<std::string>& sugg) {
  switch (kind) {
    case SpellKind::English:
      return nu_suggestions::rank_english(word, sugg);
    case SpellKind::Other:
      return nu_suggestions::rank_generic(word, sugg);
    case SpellKind::Arabic:
      return nu_suggestions::rank_pool(word, sugg);
  }
  return {};
}

}  // namespace

// Replaces an Arabic misspelling's provisional suggestions with spellings the
// dictionary accepts, found in one batch, and marks the answer final.
void finish_enrichment(Worker& w, Running* engine, const BacklogEntry& entry) {
  std::unique_lock<std::mutex> sl(w.state_lock_, std::defer_lock);
  auto owed = [&] {
    auto it = w.state_.answers.find(entry.word);
    return w.state_.generation == entry.generation && it != w.state_.answers.end() && !it->second.ok;
  };
  bool go = false;
  if (engine && engine->generation == entry.generation) {
    sl.lock();
    go = owed();
    sl.unlock();
  }
  std::vector<std::string> final_list;
  if (go && !engine->validator_tried) {
    engine->validator_tried = true;
    engine->validator = Validator::start(engine->program, engine->dictionary);
  }
  go = go && engine->validator;
  if (go) {
    auto validate = [&](const std::vector<std::string>& words) {
      return engine->validator->validate_within(words, kValidateBudget);
    };
    auto split = nu_split_suggestions::suggest(entry.word, true, validate);
    auto probes = nu_suggestions::arabic_probes(entry.word, entry.suggestions);
    std::optional<std::vector<bool>> accepted = std::vector<bool>{};
    if (split && !probes.empty()) accepted = validate(probes);
    if (!split || !accepted) {
      engine->validator.reset();
      go = false;
    } else {
      std::vector<std::string> pool = entry.suggestions;
      for (size_t i = 0; i < probes.size(); ++i)
        if ((*accepted)[i]) pool.push_back(probes[i]);
      final_list = *split;
      for (auto& r : nu_suggestions::rank_pool(entry.word, pool)) final_list.push_back(std::move(r));
      final_list = nu_suggestions::finish(final_list, kMaxSuggestions);
    }
  }
  sl.lock();
  if (go && owed()) {
    w.state_.answers[entry.word].suggestions = std::move(final_list);
    lex::publish_proofing();
  }
  if (w.state_.generation == entry.generation) {
    w.state_.pending.erase(entry.word);
    lex::publish_proofing();
  }
}

void worker_thread(Worker& w) {
  std::optional<Running> engine;
  std::deque<BacklogEntry> backlog;
  int failures = 0;
  auto enrich_front = [&] {
    BacklogEntry e = std::move(backlog.front());
    backlog.pop_front();
    finish_enrichment(w, engine ? &*engine : nullptr, e);
  };
  while (true) {
    Worker::Job job;
    bool urgent = false;
    {
      std::unique_lock sl(w.state_lock_);
      if (!w.state_.urgent.empty()) {
        std::string word = w.state_.urgent.front();
        w.state_.urgent.pop_front();
        auto it = std::find_if(backlog.begin(), backlog.end(), [&](const BacklogEntry& e) {
          return e.word == word && e.generation == w.state_.generation;
        });
        if (it != backlog.end()) {
          BacklogEntry e = std::move(*it);
          backlog.erase(it);
          sl.unlock();
          finish_enrichment(w, engine ? &*engine : nullptr, e);
          continue;
        }
        job = {word, w.state_.generation};
        urgent = true;
      } else if (backlog.size() > kBacklogBusy) {
        sl.unlock();
        enrich_front();
        continue;
      } else {
        sl.unlock();
        std::unique_lock jl(w.jobs_lock_);
        if (w.jobs_.empty() && !backlog.empty()) {
          jl.unlock();
          enrich_front();
          continue;
        }
        w.jobs_cv_.wait(jl, [&] { return !w.jobs_.empty(); });
        job = std::move(w.jobs_.front());
        w.jobs_.pop_front();
      }
    }
    Config cfg;
    {
      std::lock_guard sl(w.state_lock_);
      auto& st = w.state_;
      bool dead = st.status == CheckerStatus::NoEngine || st.status == CheckerStatus::NoDictionary ||
                  st.status == CheckerStatus::Unavailable;
      if (job.generation != st.generation || dead || (job.word && st.answers.contains(*job.word))) continue;
      cfg = config();
    }
    if (!engine || engine->generation != job.generation) {
      engine.reset();
      backlog.clear();
      std::variant<std::unique_ptr<Pipe>, CheckerStatus> started = CheckerStatus::Unavailable;
      auto found = discover(w.spec(), cfg);
      if (auto* f = std::get_if<Found>(&found))
        started = Pipe::start(f->program, f->dictionary, w.spec());
      else
        started = std::get<CheckerStatus>(found);
      std::lock_guard sl(w.state_lock_);
      auto& st = w.state_;
      if (st.generation != job.generation) continue;
      st.starting = false;
      CheckerStatus old = st.status;
      if (auto* pipe = std::get_if<std::unique_ptr<Pipe>>(&started)) {
        st.status = CheckerStatus::Ready;
        st.version = (*pipe)->version();
        auto* f = std::get_if<Found>(&found);
        engine = Running{std::move(*pipe), f->program, f->dictionary, job.generation, nullptr, false};
      } else {
        st.status = std::get<CheckerStatus>(started);
        st.pending.clear();
      }
      publish(old, st.status);
    }
    if (!job.word) continue;
    std::optional<Answer> result;
    if (engine) result = engine->pipe->check(*job.word);
    std::vector<std::string> raw;
    if (result && !result->ok) {
      raw = result->suggestions;
      result->suggestions = rank(w.spec().kind, *job.word, result->suggestions);
    }
    std::unique_lock sl(w.state_lock_);
    auto& st = w.state_;
    if (st.generation != job.generation) continue;
    st.pending.erase(*job.word);
    CheckerStatus old = st.status;
    if (!result) {
      if (engine) {
        // The program broke or timed out: drop it and start a fresh one for
        // the next word; only repeated failures make the language unavailable.
        engine.reset();
        backlog.clear();
        if (++failures >= kMaxRestarts) {
          st.status = CheckerStatus::Unavailable;
          st.pending.clear();
        } else {
          st.status = CheckerStatus::Checking;
          ++st.generation;
          st.urgent.clear();
          st.pending.clear();
        }
      }
      publish(old, st.status);
      continue;
    }
    failures = 0;
    if (st.answers.size() >= kMaxAnswers) {
      for (auto it = st.answers.begin(); it != st.answers.end(); ++it)
        if (!st.pending.contains(it->first)) {
          st.answers.erase(it);
          break;
        }
    }
    bool ok = result->ok;
    st.answers[*job.word] = std::move(*result);
    if (ok || w.spec().kind != SpellKind::Arabic) {
      publish(old, st.status);
      continue;
    }
    st.pending.insert(*job.word);
    BacklogEntry entry{*job.word, job.generation, std::move(raw)};
    if (urgent || backlog.size() > kBacklogBusy) {
      publish(old, st.status);
      sl.unlock();
      finish_enrichment(w, engine ? &*engine : nullptr, entry);
    } else {
      backlog.push_back(std::move(entry));
      publish(old, st.status);
    }
  }
}

bool word_pending_in(std::string_view word, ProofLang lang) {
  std::unique_lock rl(registry().lock, std::try_to_lock);
  if (!rl) return true;
  Worker* found = nullptr;
  if (lang.kind == ProofLang::Kind::En) {
    for (Worker* w : registry().workers)
      if (w->spec().kind == SpellKind::English && w->spec().key == "en") found = w;
  } else if (lang.kind == ProofLang::Kind::Pack) {
    const auto& m = packs::manifest();
    if (lang.pack < m.packs.size())
      for (Worker* w : registry().workers)
        if (w->spec().kind == SpellKind::Other && w->spec().key == m.packs[lang.pack].locale) found = w;
  }
  if (!found) return false;
  if (lang.kind == ProofLang::Kind::Pack) return found->spec().valid(word) && found->word_pending(word);
  std::string_view t = uni::trim_if(word, [](char32_t c) { return !(uni::is_alnum(c) || c == '\''); });
  t = uni::trim_if(t, [](char32_t c) { return c == '\''; });
  bool ascii = std::all_of(t.begin(), t.end(), [](char c) { return uint8_t(c) < 0x80; });
  bool ascii_letter = std::any_of(t.begin(), t.end(), [](char c) { return std::isalpha(uint8_t(c)); });
  if (!ascii && !ascii_letter) return false;
  std::string folded = uni::fold_quotes(t);
  std::vector<std::string_view> parts;
  size_t pos = 0;
  while (true) {
    size_t k = folded.find('-', pos);
    std::string_view p = std::string_view(folded).substr(pos, k == std::string::npos ? k : k - pos);
    p = uni::trim_if(p, [](char32_t c) { return c == '\''; });
    if (!p.empty()) {
      if (!found->spec().valid(p)) return false;
      parts.push_back(p);
    }
    if (k == std::string::npos) break;
    pos = k + 1;
  }
  for (auto p : parts) {
    if (in_user_dictionary(uni::lower(p))) continue;
    if (found->word_pending(p)) return true;
  }
  return false;
}

}  // namespace folimo::proof::hp

namespace folimo::proof::en_hs {
hp::Worker& worker() { return hp::english(); }
}  // namespace folimo::proof::en_hs
