#pragma once
// From a document to the flow model, for every exporter: the body's
// paragraphs classified by kind, runs reduced to flat formats resolved
// through the style sheet, objects turned into pieces, tracked changes kept
// as revision marks on request. Headers, footers, notes and comments are not
// part of the flow.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/document.h"
#include "formats/model/flow.h"

namespace folimo::formats::model {

// The body as a flow. With `track`, tracked changes become revision marks;
// without, deleted text is left out and inserted text stays as plain text.
Flow flow_of(const doc::Document& d, bool track);

// Blocks at a nesting depth (0 for the body); tables from depth 8 on are
// flattened into their cells' content.
std::vector<FBlock> flow_blocks(const doc::Document& d, const doc::Blocks& blocks, size_t depth, bool track);
FTable flow_table(const doc::Document& d, const doc::Table& t, size_t depth, bool track);
// One paragraph; page breaks inside it split it into several.
std::vector<FBlock> flow_paras_in(const doc::Document& d, const doc::Paragraph& p, bool track);

struct KindInfo {
  ParaKind kind = ParaKind::Normal;
  uint8_t heading = 0;
  std::optional<bool> list;  // unset: no list; true: numbered
  uint8_t level = 0;
};
KindInfo para_kind(const doc::Document& d, const doc::Paragraph& p);

// Names such as "Source Code", "Plain Text", "HTML Preformatted", "code_block".
bool is_code_style(std::string_view name);

// The insertion and deletion marks of a run's properties.
std::pair<std::optional<RevMark>, std::optional<RevMark>> rev_marks(const std::vector<doc::Revision>& revs,
                                                                    const doc::CharProps& props);

// Running list numbers for exporters that write labels as text. Reset by
// replacing it with a fresh one.
struct ListCounter {
  std::array<uint32_t, 9> counts{};
  std::array<bool, 9> ordered{};  // kind last counted per level

  // "1.", "a.", "i." by level modulo 3 when ordered; bullets otherwise.
  std::string label(bool is_ordered, uint8_t level);
};

// `in` with every equation turned into plain text. Without equations `in`
// itself comes back; otherwise the result is built in `storage`.
const std::vector<Inline>& equations_as_text(const std::vector<Inline>& in, std::vector<Inline>& storage);

}  // namespace folimo::formats::model
