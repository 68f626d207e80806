#include "layout/snapshot.h"

#include <chrono>

#include "proof/generation.h"

namespace folimo::layout {

namespace {

double now_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

uint64_t proof_print(const LayoutOptions& o) {
  return hash_of(o.spell_check, o.proof.enabled, o.proof.ignore_uppercase, o.proof.ignore_numbers,
                 o.proof.ignore_internet, proof::lex::proof_policy_generation());
}

void policy_check(LayoutCache& cache, const LayoutOptions& o) {
  uint64_t print = proof_print(o);
  if (cache.proof.policy && *cache.proof.policy != print) cache.invalidate_proof_policy();
  cache.proof.policy = print;
}

}  // namespace

std::shared_ptr<const DocLayout> layout_snapshot(const doc::Document& doc, LayoutCache& cache,
                                                 const LayoutOptions& options) {
  const double start = now_ms();
  policy_check(cache, options);
  auto sections = doc.sections();
  PageCounts counts{std::vector<uint32_t>(sections.size(), 1), 1};
  NotePages note_pages;
  size_t retries = 0;
  DocLayout out;
  for (;;) {
    auto r = layout_pass(doc, cache, options, note_pages, counts, retries < 3);
    if (auto* c = std::get_if<PageCounts>(&r)) {
      counts = std::move(*c);
      ++retries;
      continue;
    }
    out = std::move(std::get<DocLayout>(r));
    break;
  }
  cache.proof.index(out, cache.paras);
  policy_check(cache, options);
  out.ms = now_ms() - start;
  return std::make_shared<const DocLayout>(std::move(out));
}

}  // namespace folimo::layout
