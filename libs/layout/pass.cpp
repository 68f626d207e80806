#include "layout/snapshot.h"

namespace folimo::layout {

std::variant<DocLayout, PageCounts> layout_pass(const doc::Document&, LayoutCache&, const LayoutOptions&,
                                                const NotePages&, const PageCounts&, bool) {
  return DocLayout{};
}

}  // namespace folimo::layout
