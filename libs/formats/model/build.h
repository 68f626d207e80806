#pragma once
// From the flow model to a document: styles for paragraph kinds, a list
// definition per run of list items, tables with spans and vertical merges,
// revision records shared by author, date and kind, pictures as media, and
// the metadata as core properties.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "doc/document.h"
#include "formats/model/flow.h"

namespace folimo::formats::model {

inline constexpr float kMinTableWidth = 72;
inline constexpr size_t kMaxTableDepth = 8;
inline constexpr float kMinGridWidth = 6;
inline constexpr float kMaxGridWidth = 1584;
inline constexpr float kMinCharSize = 1;
inline constexpr float kMaxCharSize = 1638;
inline constexpr float kMaxPictureSide = 1584;
inline constexpr std::string_view kCodeStyle = "Code";
inline constexpr std::string_view kCodeFont = "Courier New";

// A new document from a flow, its final section set to `page`.
doc::Document to_doc_in(const Flow& flow, const doc::SectionProps& page);

// Blocks of a header, footer or note part built into `doc` (its numbering,
// revisions and media grow); never empty.
doc::Blocks part_blocks(doc::Document& doc, const std::vector<FBlock>& blocks);

// The character properties of a format, its revision marks left out.
doc::CharProps char_props(const Fmt& fmt);

// Appends text (U+FFFC removed) or, with an object, one anchor, growing or
// adding a run of `props`.
void append(doc::Paragraph& p, std::string_view text, const doc::CharProps& props,
            std::optional<doc::InlineObject> obj = std::nullopt);

// Whether a paragraph of `kind` (for headings, of `level`) appears in the
// blocks or in tables within them, down to nesting depth 8.
bool uses_kind(const std::vector<FBlock>& blocks, ParaKind kind, uint8_t level, size_t depth);

// The state of one conversion into one document.
class Builder {
 public:
  explicit Builder(doc::Document& doc);

  doc::Blocks blocks(const std::vector<FBlock>& blocks, size_t depth);
  doc::Paragraph para(const Para& p, bool in_list_run, uint32_t num);
  std::optional<doc::Table> table(const FTable& t, size_t depth);
  // The index of the revision record for a kind and mark, added when new.
  uint32_t revision(doc::RevisionKind kind, const RevMark& mark);

 private:
  void list_run(const std::vector<FBlock>& blocks, size_t& i, doc::Blocks& out);

  doc::Document& doc_;
  std::unordered_map<std::string, uint32_t> revs_;
};

}  // namespace folimo::formats::model
