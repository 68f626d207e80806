// Proofing speed: checking a paragraph, English suggestions without the
// spelling program, loading a large dictionary, hyphenating many words.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "proof/dict.h"
#include "proof/hp.h"
#include "proof/hunspell.h"
#include "proof/hyphen.h"
#include "proof/proof.h"

namespace {

using namespace folimo::proof;
using K = ProofLang::Kind;

std::string english_paragraph() {
  const char* words[] = {"the",       "quick",       "brown",   "writer",  "revised", "her",       "manuscript",
                         "carefully", "before",      "sending", "it",      "to",      "an",        "editor",
                         "who",       "recommended", "several", "changes", "in",      "structure", "and",
                         "tone",      "while",       "keeping", "its",     "voice",   "intact",    "mistaek"};
  std::string p;
  for (int i = 0; i < 200; ++i) {
    p += words[i % std::size(words)];
    p += i % 17 == 16 ? ". " : " ";
  }
  return p;
}

std::string arabic_paragraph() {
  const char* words[] = {"كتب",   "الكاتب",  "مقالة",   "طويلة",    "عن",
                         "تاريخ", "المدينة", "القديمة", "وأسواقها", "ومساجدها"};
  std::string p;
  for (int i = 0; i < 200; ++i) {
    p += words[i % std::size(words)];
    p += " ";
  }
  return p;
}

// Waits until the worker answers every word of the text, so that the
// benchmark measures warm checks.
void warm(std::string_view text, const std::vector<LangRange>& runs) {
  for (int i = 0; i < 500; ++i) {
    check_text_with(text, runs, Options{}, true);
    bool pending = false;
    for (auto [s, e] : words(text))
      pending |= hp::word_pending_in(text.substr(s, e - s), runs.empty() ? ProofLang{K::En} : runs[0].lang);
    if (!pending) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void BM_CheckEnglishParagraph(benchmark::State& state) {
  std::string p = english_paragraph();
  warm(p, {});
  for (auto _ : state) benchmark::DoNotOptimize(check_text_with(p, {}, Options{}, true));
}
BENCHMARK(BM_CheckEnglishParagraph)->Unit(benchmark::kMillisecond);

void BM_CheckArabicParagraph(benchmark::State& state) {
  std::string p = arabic_paragraph();
  std::vector<LangRange> runs{{0, p.size(), {K::Ar}}};
  for (int i = 0; i < 200; ++i) {
    check_text_with(p, runs, Options{}, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (auto _ : state) benchmark::DoNotOptimize(check_text_with(p, runs, Options{}, true));
}
BENCHMARK(BM_CheckArabicParagraph)->Unit(benchmark::kMillisecond);

void BM_EnglishSuggestionsWithoutWorker(benchmark::State& state) {
  hp::set_engine(std::filesystem::path("/nonexistent/hunspell"));
  en_hs::worker().status();
  (void)Dictionary::en_us();
  for (auto _ : state) benchmark::DoNotOptimize(suggest("recieve", 6));
  hp::set_engine(std::nullopt);
}
BENCHMARK(BM_EnglishSuggestionsWithoutWorker)->Unit(benchmark::kMillisecond);

void BM_LoadPolish(benchmark::State& state) {
  auto pair = hunspell::find({"pl_PL"});
  if (!pair) {
    state.SkipWithError("pl_PL is not installed");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(hunspell::load(pair->aff, pair->dic));
}
BENCHMARK(BM_LoadPolish)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Hyphenate10000Words(benchmark::State& state) {
  const Dictionary& d = Dictionary::en_us();
  std::vector<std::string> sample;
  for (size_t i = 0; i < 10'000; ++i) sample.emplace_back(d.size() ? d.word((i * 7919) % d.size()) : "hyphenation");
  for (auto _ : state)
    for (const auto& w : sample) benchmark::DoNotOptimize(hyphen::hyphen_points_in(w, {5, 2, 2, true}, {K::En}));
}
BENCHMARK(BM_Hyphenate10000Words)->Unit(benchmark::kMillisecond);

}  // namespace
