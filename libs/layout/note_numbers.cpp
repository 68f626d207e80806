#include "layout/note_numbers.h"

#include <array>
#include <limits>

#include "layout/place_geom.h"

namespace folimo::layout::place {

namespace {

uint32_t bump(uint32_t v) { return v == std::numeric_limits<uint32_t>::max() ? v : v + 1; }

// The numbering state of one note kind.
struct KindState {
  size_t section = 0;
  uint32_t number = 0;
  uint8_t page_state = 2;  // 2 before the first note; then whether its page was known
  size_t page = 0;
  uint32_t sequence = 0;
};

}  // namespace

std::unordered_map<uint32_t, NoteNumbered> number_notes(const doc::Document& doc, bool remove_deletions,
                                                        const std::function<std::optional<size_t>(uint32_t)>& page_of) {
  std::unordered_map<uint32_t, NoteNumbered> out;
  const auto sections = doc.sections();
  std::array<KindState, 2> state{};
  size_t cursor = 0;
  for (size_t b = 0; b < doc.body.size(); ++b) {
    while (b > sections[cursor].first && cursor + 1 < sections.size()) ++cursor;
    doc::edit::each_para(*doc.body[b], [&](const doc::Paragraph& p) {
      bool any = false;
      for (const auto& o : p.objects) any = any || o.is<doc::obj::NoteRef>();
      if (!any) return;
      auto gone = left_out_objects(doc, p, nullptr, true, remove_deletions);
      for (size_t k = 0; k < p.objects.size(); ++k) {
        const auto* ref = p.objects[k].as<doc::obj::NoteRef>();
        if (!ref || (k < gone.size() && gone[k])) continue;
        bool endnote = ref->kind == doc::NoteKind::endnote;
        KindState& st = state[endnote ? 1 : 0];
        doc::NoteOptions opts = doc.note_options(*sections[cursor].second, endnote);
        std::optional<size_t> page = endnote || !page_of ? std::nullopt : page_of(ref->id);
        bool restart =
            st.page_state == 2 || (opts.numRestart == doc::NoteRestart::eachSect && st.section != cursor) ||
            (opts.numRestart == doc::NoteRestart::eachPage && page && !(st.page_state == 1 && st.page == *page));
        uint32_t number = restart ? opts.numStart : bump(st.number);
        st.section = cursor;
        st.number = number;
        st.page_state = page ? 1 : 0;
        st.page = page.value_or(0);
        st.sequence = bump(st.sequence);
        out[ref->id] = NoteNumbered{cursor, number, st.sequence, opts.numFmt};
      }
    });
  }
  return out;
}

}  // namespace folimo::layout::place
