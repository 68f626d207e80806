#include "layout/snapshot.h"

#include "layout/display/proof_refresh.h"
#include "layout/model.h"

namespace folimo::layout {

namespace {

// Whether some section numbers its footnotes anew on each page.
bool notes_restart_per_page(const doc::Document& doc) {
  for (const auto& [last, s] : doc.sections()) {
    auto r = s->footnotePr.numRestart ? s->footnotePr.numRestart : doc.settings.footnotePr.numRestart;
    if (r == doc::NoteRestart::eachPage) return true;
  }
  return false;
}

// The first page showing each footnote's own text.
NotePages note_pages_of(const doc::Document& doc, const DocLayout& l) {
  NotePages out;
  for (size_t p = 0; p < l.pages.size(); ++p) {
    for (const auto& it : l.pages[p].items) {
      std::optional<uint32_t> part;
      if (const auto* li = std::get_if<Lines>(&it.v)) part = li->story.part_id();
      if (const auto* c = std::get_if<Cell>(&it.v)) part = c->story.part_id();
      if (!part) continue;
      auto pit = doc.parts.find(*part);
      if (pit != doc.parts.end() && pit->second.kind == doc::PartKind::footnote) out.try_emplace(*part, p);
    }
  }
  return out;
}

constexpr size_t kMaxRetries = 3;
constexpr size_t kMaxNoteLayouts = 3;

}  // namespace

std::shared_ptr<const DocLayout> layout_snapshot(const doc::Document& doc, LayoutCache& cache,
                                                 const LayoutOptions& options) {
  const double start = proof_refresh::now_ms();
  proof_refresh::policy_check(cache, options);
  cache.proof.waiting = false;
  const bool per_page = options.view == ViewMode::print && notes_restart_per_page(doc);
  auto sections = doc.sections();
  PageCounts counts{std::vector<uint32_t>(sections.size(), 1), 1};
  NotePages note_pages;
  size_t retries = 0;
  DocLayout out;
  for (size_t made = 1;; ++made) {
    for (;;) {
      auto r = layout_pass(doc, cache, options, note_pages, counts, retries < kMaxRetries);
      if (auto* c = std::get_if<PageCounts>(&r)) {
        counts = std::move(*c);
        ++retries;
        continue;
      }
      out = std::move(std::get<DocLayout>(r));
      break;
    }
    if (!per_page || made >= kMaxNoteLayouts) break;
    NotePages found = note_pages_of(doc, out);
    if (found == note_pages) break;
    note_pages = std::move(found);
  }
  out.ms = proof_refresh::now_ms() - start;
  auto shared = std::make_shared<const DocLayout>(std::move(out));
  cache.proof.after_layout(shared, cache.paras);
  proof_refresh::policy_check(cache, options);
  return shared;
}

}  // namespace folimo::layout
