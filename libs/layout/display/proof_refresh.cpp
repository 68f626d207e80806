#include "layout/display/proof_refresh.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <unordered_set>

#include <unicode/uchar.h>

#include "base/text.h"
#include "base/utf8.h"
#include "layout/model.h"
#include "layout/para/proofing.h"
#include "proof/generation.h"
#include "proof/pending.h"
#include "proof/proof.h"

namespace folimo::layout::proof_refresh {

namespace {

constexpr size_t kMaxPriority = 8;     // paragraphs from the priority and in-view sets
constexpr size_t kMaxExamined = 16;    // in-view keys looked at per round
constexpr size_t kMaxRound = 16;       // paragraphs re-checked per round
constexpr size_t kMaxQueueTakes = 16;  // queue items taken per round
constexpr double kPriorityBudget = 4.0;
constexpr double kRoundBudget = 8.0;

// The current layout made exclusively ours for the round, copied once.
struct Owned {
  std::shared_ptr<const DocLayout>& slot;
  std::shared_ptr<DocLayout> mine;

  DocLayout* get() {
    if (!mine) {
      mine = slot ? std::make_shared<DocLayout>(*slot) : std::make_shared<DocLayout>();
      slot = mine;
    }
    return mine.get();
  }
};

std::vector<Placed>* list_of(Page& page, uint8_t list) {
  switch (list) {
    case 0:
      return &page.items;
    case 1:
      return &page.header_items;
    case 2:
      return &page.footer_items;
    default:
      return nullptr;
  }
}

// Points the lines item at `loc` to `para`; a location that no longer leads
// through clip groups to a lines item is skipped.
void repoint(DocLayout& layout, const Location& loc, const std::shared_ptr<const para::ParaLayout>& para) {
  if (loc.page >= layout.pages.size() || loc.path.empty()) return;
  std::vector<Placed>* items = list_of(layout.pages[loc.page], loc.list);
  for (size_t i = 0; items && i < loc.path.size(); ++i) {
    size_t k = loc.path[i];
    if (k >= items->size()) return;
    Placed& p = (*items)[k];
    if (i + 1 == loc.path.size()) {
      if (auto* l = std::get_if<Lines>(&p.v)) l->para = para;
      return;
    }
    auto* clip = std::get_if<Clip>(&p.v);
    items = clip ? &clip->items : nullptr;
  }
}

void refresh_key(const doc::Document& doc, LayoutCache& cache, const LayoutOptions& options, Owned& owned,
                 const Key& key, uint64_t generation) {
  auto e = cache.proof.entries.find(key);
  if (e == cache.proof.entries.end()) return;
  Overlay snap = snapshot(doc, e->second.para, e->second.mark_props, options);
  e->second.complete = snap.complete;
  e->second.generation = generation;
  e->second.dirty = false;
  auto cached = cache.paras.find(key);
  if (cached == cache.paras.end()) return;
  cached->second.proof_final = false;
  if (!cached->second.layout) return;
  const auto& held = cached->second.layout;
  if (snap.issues == held->issues && snap.ambiguous == held->ambiguous) return;
  auto copy = std::make_shared<para::ParaLayout>(*held);
  copy->issues = std::move(snap.issues);
  copy->ambiguous = std::move(snap.ambiguous);
  std::shared_ptr<const para::ParaLayout> fresh = std::move(copy);
  cached->second.layout = fresh;
  ++cache.proof.swaps;
  auto locs = cache.proof.locations.find(key);
  if (locs == cache.proof.locations.end() || locs->second.empty()) return;
  DocLayout* layout = owned.get();
  for (const Location& loc : locs->second) repoint(*layout, loc, fresh);
}

bool has_letter(std::string_view w) {
  for (size_t i = 0; i < w.size();) {
    auto d = base::utf8::decode(w, i);
    if (!d) {
      ++i;
      continue;
    }
    char32_t c = d->cp;
    if ((c < 0x80 && ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) || (c > 0xA9 && u_isalpha(UChar32(c)))) return true;
    i += d->len;
  }
  return false;
}

bool all_caps(std::string_view w) {
  bool upper = false, lower = false;
  for (size_t i = 0; i < w.size();) {
    auto d = base::utf8::decode(w, i);
    if (!d) {
      ++i;
      continue;
    }
    upper = upper || u_isUUppercase(UChar32(d->cp));
    lower = lower || u_isULowercase(UChar32(d->cp));
    i += d->len;
  }
  return upper && !lower;
}

// The word's token: out to the nearest white space on both sides.
std::string_view token_of(std::string_view text, size_t s, size_t e) {
  while (s > 0) {
    size_t p = base::utf8::prev_char_start(text, s);
    auto d = base::utf8::decode(text, p);
    if (d && u_isUWhiteSpace(UChar32(d->cp))) break;
    s = p;
  }
  while (e < text.size()) {
    auto d = base::utf8::decode(text, e);
    if (d && u_isUWhiteSpace(UChar32(d->cp))) break;
    e += d ? d->len : 1;
  }
  return text.substr(s, e - s);
}

bool is_address(std::string_view token) {
  return token.find("://") != std::string_view::npos || token.find('@') != std::string_view::npos ||
         token.starts_with("www.");
}

}  // namespace

void State::after_layout(const std::shared_ptr<const DocLayout>& layout, const ParaMap& paras) {
  if (std::exchange(waiting, false) && layout) {
    index(*layout, paras);
    return;
  }
  queue.clear();
  remaining = 0;
  generation = proof::DICTIONARY_GENERATION.load();
  unindexed = layout;
  needs_index = true;
}

void State::ensure_index(const DocLayout* shown, const ParaMap& paras) {
  if (!needs_index) return;
  auto held = unindexed.lock();
  const DocLayout* layout = shown ? shown : held.get();
  if (!layout) return;
  // Only the locations were wanted: the queue and generation stay.
  auto kept = std::move(queue);
  const size_t left = remaining;
  const uint64_t gen = generation;
  index(*layout, paras);
  queue = std::move(kept);
  remaining = left;
  generation = gen;
}

void State::index(const DocLayout& layout, const ParaMap& paras) {
  unindexed.reset();
  needs_index = false;
  // Emptied rather than cleared: most keys come back after a relayout, and
  // their nodes and vectors are reused.
  for (auto& [key, locs] : locations) locs.clear();
  for (auto& [where, keys] : by_paragraph) keys.clear();
  page_keys.resize(layout.pages.size());
  for (auto& keys : page_keys) keys.clear();
  // The cached layouts by address, sorted for lookup; the first key wins.
  std::vector<std::pair<const para::ParaLayout*, const Key*>> by_address;
  by_address.reserve(paras.size());
  for (const auto& [key, cached] : paras)
    if (cached.layout) by_address.emplace_back(cached.layout.get(), &key);
  auto before = [](const auto& a, const para::ParaLayout* b) { return std::less<>()(a.first, b); };
  std::stable_sort(by_address.begin(), by_address.end(),
                   [&](const auto& a, const auto& b) { return before(a, b.first); });
  // Each item list meets its paragraphs mostly in order, so the entry after
  // the list's last one is tried before a search.
  std::array<decltype(by_paragraph)::iterator, 3> last;
  last.fill(by_paragraph.end());
  auto keys_of = [&](uint8_t list, const doc::StoryRef& story, const doc::Path& path) -> std::vector<Key>& {
    auto& at = last[list % last.size()];
    auto is = [&](auto it) { return it != by_paragraph.end() && it->first.first == story && it->first.second == path; };
    if (!is(at)) {
      auto next = at == by_paragraph.end() ? at : std::next(at);
      at = is(next) ? next : by_paragraph.try_emplace({story, path}).first;
    }
    return at->second;
  };
  for (size_t pi = 0; pi < layout.pages.size(); ++pi) {
    const Page& page = layout.pages[pi];
    std::vector<Key>& keys = page_keys[pi];
    auto visit = [&](auto& self, const std::vector<Placed>& items, std::vector<size_t>& path, uint8_t list) -> void {
      for (size_t i = 0; i < items.size(); ++i) {
        path.push_back(i);
        if (auto* clip = std::get_if<Clip>(&items[i].v)) {
          self(self, clip->items, path, list);
        } else if (auto* l = std::get_if<Lines>(&items[i].v); l && l->para) {
          auto it = std::lower_bound(by_address.begin(), by_address.end(), l->para.get(), before);
          if (it != by_address.end() && it->first == l->para.get()) {
            const Key& key = *it->second;
            locations[key].push_back({path, pi, list});
            auto& same = keys_of(list, l->story, l->path);
            if (std::find(same.begin(), same.end(), key) == same.end()) same.push_back(key);
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
          }
        }
        path.pop_back();
      }
    };
    std::vector<size_t> path;
    visit(visit, page.items, path, 0);
    visit(visit, page.header_items, path, 1);
    visit(visit, page.footer_items, path, 2);
  }
  std::erase_if(locations, [](const auto& e) { return e.second.empty(); });
  std::erase_if(by_paragraph, [](const auto& e) { return e.second.empty(); });
  // One walk drops the entries of paragraphs no longer cached and queues the
  // shown ones still waiting for answers, in the entries' order.
  queue.clear();
  for (auto it = entries.begin(); it != entries.end();) {
    if (!paras.contains(it->first)) {
      it = entries.erase(it);
      continue;
    }
    if (!it->second.complete && locations.contains(it->first)) queue.push_back(it->first);
    ++it;
  }
  remaining = queue.size();
  generation = proof::DICTIONARY_GENERATION.load();
}

void State::record(Key key, const doc::Paragraph& p, const std::optional<doc::CharProps>& mark, uint64_t gen,
                   bool complete) {
  bool current = gen == proof::DICTIONARY_GENERATION.load();
  if (!(current && complete)) waiting = true;
  entries.insert_or_assign(std::move(key), Entry{p, mark, gen, current && complete, false});
}

void State::retain(const std::function<bool(const Key&)>& keep) {
  std::erase_if(entries, [&](const auto& e) { return !keep(e.first); });
}

Overlay snapshot(const doc::Document& doc, const doc::Paragraph& p, const std::optional<doc::CharProps>& mark,
                 const LayoutOptions& options) {
  uint64_t gen = proof::DICTIONARY_GENERATION.load();
  bool first = complete(doc, p, mark, options);
  auto [issues, ambiguous] = proof_overlay(doc, p, mark, options);
  bool done = first && complete(doc, p, mark, options) && proof::DICTIONARY_GENERATION.load() == gen;
  return Overlay{std::move(issues), std::move(ambiguous), done};
}

bool complete(const doc::Document& doc, const doc::Paragraph& p, const std::optional<doc::CharProps>& mark,
              const LayoutOptions& options) {
  if (!options.spell_check) return true;
  if (base::trim_white(p.text).empty() || p.text.size() > para::kMaxProofBytes) return true;
  if (!proof::lex::native::poll_ready()) return false;
  if (options.proof.enabled && proof::grammar_en::engine::STATE.load() == 1) return false;
  std::string text = para::proof_text(p);
  auto runs = para::proof_runs(doc, p, mark ? &*mark : nullptr);
  const ProofOptions& po = options.proof;
  bool detect = proof::ar::DETECT.load();
  for (auto [s, e] : proof::words(text)) {
    bool skipped = std::any_of(runs.begin(), runs.end(),
                               [&](const para::ProofRun& r) { return r.skip && r.start < e && s < r.end; });
    if (skipped) continue;
    proof::ProofLang lang = para::lang_at(runs, s);
    if (detect) lang = proof::ar::contextual_language(text, s, lang);
    std::string_view word(text.data() + s, e - s);
    if (base::utf8::char_count(word) < 2 || !has_letter(word)) continue;
    if (po.ignore_numbers && std::any_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    if (po.ignore_uppercase && all_caps(word)) continue;
    if (po.ignore_internet && is_address(token_of(text, s, e))) continue;
    if (detect) lang = proof::ar::detected_language(word, lang);
    using K = proof::ProofLang::Kind;
    switch (lang.kind) {
      case K::En:
        if (proof::vi::is_vietnamese_word(word) || proof::vi::looks_vietnamese(text)) continue;
        if (proof::ar::word_pending_in(word, lang)) return false;
        break;
      case K::Ar:
        if (proof::nu_direra_spelling::word_pending(text, s, e)) return false;
        break;
      case K::Pack:
        if (proof::ar::word_pending_in(word, lang)) return false;
        break;
      default:
        break;
    }
  }
  return true;
}

double now_ms() {
  static const auto first = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - first).count();
}

void policy_check(LayoutCache& cache, const LayoutOptions& o) {
  uint64_t print = hash_of(o.spell_check, o.proof.enabled, o.proof.ignore_uppercase, o.proof.ignore_numbers,
                           o.proof.ignore_internet, proof::lex::proof_policy_generation());
  if (cache.proof.policy && *cache.proof.policy != print) cache.invalidate_proof_policy();
  cache.proof.policy = print;
}

bool refresh_snapshot(const doc::Document& doc, LayoutCache& cache, const LayoutOptions& options,
                      std::shared_ptr<const DocLayout>& layout, const doc::Pos& caret,
                      const std::optional<std::pair<doc::StoryRef, doc::Path>>& review, const Clock& clock) {
  policy_check(cache, options);
  State& st = cache.proof;
  uint64_t g = st.generation;
  if (st.pending) {
    g = *st.pending;
    st.pending.reset();
  }
  if (g != st.generation) {
    st.generation = g;
    st.remaining = st.queue.size();
    if (st.remaining == 0) return false;
  } else if (st.remaining == 0) {
    return false;
  }
  const double start = clock();
  st.ensure_index(layout.get(), cache.paras);
  Owned owned{layout, nullptr};

  std::vector<Key> picked;
  auto collected = [&](const Key& k) { return std::find(picked.begin(), picked.end(), k) != picked.end(); };
  auto add_paragraph = [&](const doc::StoryRef& story, const doc::Path& path) {
    auto it = st.by_paragraph.find({story, path});
    if (it == st.by_paragraph.end()) return;
    for (const Key& k : it->second)
      if (!collected(k)) picked.push_back(k);
  };
  if (review) add_paragraph(review->first, review->second);
  add_paragraph(caret.story, caret.path);

  size_t pages = layout ? layout->pages.size() : 0;
  size_t examined = 0;
  for (size_t p : st.in_view) {
    if (p >= pages || p >= st.page_keys.size() || examined >= kMaxExamined || picked.size() >= kMaxPriority) continue;
    const std::vector<Key>& keys = st.page_keys[p];
    if (keys.empty()) continue;
    uint64_t& cursor = st.cursors[p];
    size_t budget = std::min(kMaxExamined, keys.size());
    for (size_t n = 0; n < budget && examined < kMaxExamined && picked.size() < kMaxPriority; ++n) {
      const Key& k = keys[cursor % keys.size()];
      ++cursor;
      ++examined;
      auto e = st.entries.find(k);
      if (!collected(k) && e != st.entries.end() && e->second.stale(g)) picked.push_back(k);
    }
  }

  auto needs = [&](const Key& k) {
    auto e = st.entries.find(k);
    return e == st.entries.end() || e->second.stale(g);
  };
  size_t done = 0;
  for (const Key& k : picked) {
    if (done >= kMaxPriority || (done >= 1 && clock() - start >= kPriorityBudget)) break;
    if (!needs(k)) continue;
    refresh_key(doc, cache, options, owned, k, g);
    ++done;
  }

  if (st.remaining != 0 && done < kMaxRound) {
    for (size_t n = 0; n < kMaxQueueTakes; ++n) {
      if (n > 0 && clock() - start >= kRoundBudget) break;
      if (st.queue.empty()) {
        st.remaining = 0;
        break;
      }
      Key k = std::move(st.queue.front());
      st.queue.pop_front();
      if (st.remaining > 0) --st.remaining;
      if (needs(k)) {
        refresh_key(doc, cache, options, owned, k, g);
        ++done;
      }
      auto e = st.entries.find(k);
      if (e != st.entries.end() && !e->second.complete) st.queue.push_back(std::move(k));
      if (st.remaining == 0 || done >= kMaxRound) break;
    }
  }
  return st.remaining != 0 || st.pending.has_value();
}

void refresh_one(const doc::Document& doc, LayoutCache& cache, const LayoutOptions& options,
                 std::shared_ptr<const DocLayout>& layout, const Key& key, uint64_t generation) {
  cache.proof.ensure_index(layout.get(), cache.paras);
  Owned owned{layout, nullptr};
  refresh_key(doc, cache, options, owned, key, generation);
}

}  // namespace folimo::layout::proof_refresh
