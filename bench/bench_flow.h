#pragma once
// A document of many pages for the format benchmarks: a heading, 34 lines
// with bold words, a short list and a small table on every page.

#include <fmt/format.h>

#include "doc/document.h"
#include "formats/model/build.h"

namespace folimo::bench {

inline doc::Document flow_pages(int pages) {
  using namespace folimo::formats;
  model::Flow f;
  model::Fmt bold;
  bold.bold = true;
  for (int page = 0; page < pages; ++page) {
    model::Para h;
    h.kind = model::ParaKind::Heading;
    h.heading = 2;
    h.push_text(fmt::format("Section {}", page + 1), model::Fmt{});
    f.blocks.push_back(model::FBlock{h});
    for (int i = 0; i < 34; ++i) {
      model::Para p;
      p.push_text("The quick brown fox jumps over the lazy dog; ", model::Fmt{});
      p.push_text("bold words", bold);
      p.push_text(" and the rest of a line of text.", model::Fmt{});
      f.blocks.push_back(model::FBlock{p});
    }
    for (int i = 0; i < 3; ++i) {
      model::Para li;
      li.list = true;
      li.level = static_cast<uint8_t>(i % 2);
      li.push_text("A list item of the page", model::Fmt{});
      f.blocks.push_back(model::FBlock{li});
    }
    model::FTable t;
    for (int r = 0; r < 2; ++r) {
      std::vector<model::Cell> row(3);
      for (auto& c : row) {
        model::Para p;
        p.push_text("cell", model::Fmt{});
        c.blocks.push_back(model::FBlock{p});
      }
      t.rows.push_back(row);
    }
    f.blocks.push_back(model::FBlock{t});
  }
  return model::to_doc_in(f, doc::SectionProps{});
}

}  // namespace folimo::bench
