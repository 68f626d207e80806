#pragma once
// JSON form of the blocks of a story: paragraphs with their runs and anchored
// objects, and tables with rows and cells. A block is tagged by "kind".

#include <fmt/format.h>

#include "doc/json/control_json.h"
#include "doc/json/para_json.h"
#include "doc/json/props_json.h"
#include "doc/json/section_json.h"
#include "doc/table.h"
#include "json/codec.h"

namespace folimo::doc {

inline RecordInfo<Run> json_record(const Run*);
inline RecordInfo<Paragraph> json_record(const Paragraph*);
inline RecordInfo<Cell> json_record(const Cell*);
inline RecordInfo<Row> json_record(const Row*);
inline RecordInfo<Table> json_record(const Table*);
inline json::TaggedInfo json_tagged(const decltype(Block::v)*);

}  // namespace folimo::doc

namespace folimo::json {

// A block is its tagged variant.
template <>
struct Codec<doc::Block> {
  using V = decltype(doc::Block::v);
  static void write(Writer& w, const doc::Block& b) { Codec<V>::write(w, b.v); }
  static bool read(Reader& r, doc::Block& b) { return Codec<V>::read(r, b.v); }
};

}  // namespace folimo::json

namespace folimo::doc {

inline constexpr FieldInfo<Run> kRunFields[] = {
    field<&Run::len>("len", Need::Required),
    field<&Run::props, When::NotEmpty>("props"),
};
inline RecordInfo<Run> json_record(const Run*) { return {"Run", kRunFields}; }

// The k-th U+FFFC of the text anchors the k-th object: a paragraph whose
// counts disagree would attach objects to the wrong places, so it is refused.
inline std::string check_paragraph(const Paragraph& p) {
  const size_t anchors = p.anchor_count();
  if (anchors == p.objects.size()) return {};
  return fmt::format("the paragraph text holds {} object characters (U+FFFC) but {} objects", anchors,
                     p.objects.size());
}

inline constexpr FieldInfo<Paragraph> kParagraphFields[] = {
    field<&Paragraph::text>("text", Need::Required),       field<&Paragraph::runs>("runs", Need::Required),
    field<&Paragraph::props, When::NotEmpty>("props"),     field<&Paragraph::mark, When::NotEmpty>("mark"),
    field<&Paragraph::objects, When::NotEmpty>("objects"), field<&Paragraph::section, When::Present>("section"),
};
inline RecordInfo<Paragraph> json_record(const Paragraph*) { return {"Paragraph", kParagraphFields, &check_paragraph}; }

inline constexpr FieldInfo<Cell> kCellFields[] = {
    field<&Cell::props>("props"),
    field<&Cell::blocks>("blocks", Need::Required),
    field<&Cell::controls, When::NotEmpty>("controls"),
};
inline RecordInfo<Cell> json_record(const Cell*) { return {"Cell", kCellFields}; }

inline constexpr FieldInfo<Row> kRowFields[] = {
    field<&Row::props>("props"),
    field<&Row::cells>("cells", Need::Required),
    field<&Row::controls, When::NotEmpty>("controls"),
};
inline RecordInfo<Row> json_record(const Row*) { return {"Row", kRowFields}; }

inline constexpr FieldInfo<Table> kTableFields[] = {
    field<&Table::props>("props"),
    field<&Table::grid>("grid", Need::Required),
    field<&Table::rows>("rows", Need::Required),
    field<&Table::controls, When::NotEmpty>("controls"),
};
inline RecordInfo<Table> json_record(const Table*) { return {"Table", kTableFields}; }

inline constexpr std::string_view kBlockNames[] = {"para", "table"};
inline json::TaggedInfo json_tagged(const decltype(Block::v)*) { return {"kind", "Block", kBlockNames}; }

}  // namespace folimo::doc
