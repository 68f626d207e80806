#include "fixture.h"

namespace engine_test {

folimo::doc::Document doc_of(std::string_view lines, bool rtl) {
  auto d = folimo::doc::Document::from_text(lines);
  d.styles.defaultChr.font = "DejaVu Sans";
  d.styles.defaultChr.fontCs = "Amiri";
  d.styles.defaultChr.size = 10;
  d.styles.defaultChr.sizeCs = 10;
  if (auto* n = d.styles.get_mut("Normal")) {
    n->chr.font = "DejaVu Sans";
    n->chr.size = 10;
    n->para = {};
  }
  d.styles.defaultPara = {};
  if (rtl) {
    for (uint32_t i = 0; i < d.body.size(); ++i)
      if (auto p = d.para_mut(folimo::doc::StoryRef::body(), folimo::doc::Path::top(i))) (*p)->props.bidi = true;
  }
  return d;
}

std::string body(const folimo::engine::Session& s) {
  return s.doc.story_text(folimo::doc::StoryRef::body(), folimo::doc::TextView::Plain);
}

}  // namespace engine_test
