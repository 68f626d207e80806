#pragma once
// The state of writing one Word package and the story writers that share
// it: blocks and tables, paragraphs and runs, inline objects, fields,
// revision marks, move ranges, bookmark ids and section properties.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/document.h"
#include "doc/eq.h"
#include "docx/part_rels.h"
#include "docx/write/embed.h"
#include "docx/xml.h"

namespace folimo::docx::write {

inline constexpr size_t kMaxBlockDepth = 24;
inline constexpr uint32_t kFirstZOrder = 251'658'240;
inline constexpr std::string_view kWordprocessingPrefix =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.";

// A relationship type of ECMA-376 by its last segment.
std::string rel_type(std::string_view name);

struct HeaderRef {
  uint32_t part = 0;
  std::string file;
  bool footer = false;
};

struct TocField {
  std::string instr;
  bool locked = false;
  bool dirty = false;
  doc::CharProps props;
};

struct OpenMove {
  std::string id;
  uint32_t rev = 0;
  bool to = false;
};

class Writer {
 public:
  explicit Writer(const doc::Document& d);

  const doc::Document& doc;
  std::map<std::string, std::string> media_names;
  std::unordered_map<std::string, uint32_t> bookmark_ids;
  std::vector<OpenMove> open_moves;
  std::set<uint32_t> used_shape_ids;
  std::vector<uint32_t> footnote_refs;
  std::vector<uint32_t> endnote_refs;
  std::vector<HeaderRef> header_refs;
  std::optional<std::string> pending_markup;
  std::unordered_map<const doc::Paragraph*, std::string> comment_para_ids;
  std::optional<TocField> toc_field;
  std::vector<size_t> inline_controls;
  std::set<std::string> used_media;
  doc::BoxBudget box_budget;
  embed::EmbedWriter embed;
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> text_box_chains;
  std::vector<std::string> warnings;

  uint8_t note_kind = 2;  // 1 footnote, 0 endnote, 2 none
  uint32_t note_id = 0;
  std::optional<std::string> note_ref_mark;
  std::array<std::optional<uint32_t>, 3> last_headers;
  uint32_t rev_counter = 0;
  uint32_t last_docpr = 0;
  uint32_t z_order = kFirstZOrder;
  uint32_t watermark_part = 0;
  uint32_t equation_no = 0;
  bool toc_open = false, toc_field_start = false, toc_field_end = false;

  // ---- Blocks, tables, paragraphs ----
  void blocks(xml::W& w, const doc::Blocks& blocks, PartRels& rels, bool body, size_t depth);
  void table(xml::W& w, const doc::Table& t, PartRels& rels, size_t depth);
  void para(xml::W& w, const doc::Paragraph& p, PartRels& rels, bool body, size_t depth);
  // `identity` is the paragraph whose comment id this one carries.
  void para_inner(xml::W& w, const doc::Paragraph& p, const doc::Paragraph* identity, PartRels& rels, bool body,
                  size_t depth, bool keep_drop_cap);
  void rpr(xml::W& w, const doc::CharProps& p);
  void rpr_change(xml::W& w, const doc::PropChange<doc::CharProps>& c);

  // ---- Objects and fields ----
  void object(xml::W& w, const doc::InlineObject& o, const doc::CharProps& props, PartRels& rels, size_t depth);
  void field_start(xml::W& w, std::string_view instr, bool locked, bool dirty, std::string_view data,
                   const doc::CharProps& props);
  // An enclosed-character field, split into the runs of an EQ field.
  void enclosure(xml::W& w, const doc::eq::Enclosure& enc, const doc::obj::Field& f, const doc::CharProps& p);
  // The children of one field-result run.
  void field_result(xml::W& w, bool deleted, std::string_view text);

  // ---- Revisions, moves, bookmarks ----
  std::tuple<std::string, std::string, std::optional<std::string>> rev_attrs(uint32_t rev);
  xml::Attrs change_attrs(uint32_t rev);
  void rev_open(xml::W& w, const doc::CharProps& p);
  void rev_close(xml::W& w, const doc::CharProps& p);
  std::vector<std::pair<uint32_t, bool>> moves_of(std::optional<uint32_t> ins, std::optional<uint32_t> del) const;
  void move_ranges(xml::W& w, const std::vector<std::pair<uint32_t, bool>>& wanted);
  std::string bookmark_id(const std::string& name);
  // Whether text of a run is a real deletion (not a move, not a format change).
  bool is_deleted(const doc::CharProps& p) const;

  // ---- Sections ----
  void sectpr(xml::W& w, const doc::SectionProps& s, PartRels& rels);

  // ---- Drawings ----
  // A model id the first time it is met, else the next counter id.
  uint32_t next_docpr(uint32_t model_id);
  // wp:inline or wp:anchor up to and including wp:docPr.
  void drawing_open(xml::W& w, const doc::Float& f, float width, float height, std::string_view id,
                    std::string_view name, std::string_view descr);
  void drawing_close(xml::W& w, const doc::Float& f);
  // A whole w:drawing around a ready a:graphic element.
  void graphic_frame(xml::W& w, const doc::Float& f, float width, float height, std::string_view id,
                     std::string_view name, std::string_view descr, const xml::El& graphic);
  void image(xml::W& w, const doc::obj::Image& img, const doc::CharProps& props, PartRels& rels);
  void pic(xml::W& w, const doc::obj::Image& img, const std::string& file, PartRels& rels, float x, float y);
  void shape(xml::W& w, const doc::obj::Shape& s, PartRels& rels, size_t depth);
  void wsp(xml::W& w, const doc::obj::Shape& s, std::optional<std::string> id, PartRels& rels, float x, float y,
           size_t depth);
  void group(xml::W& w, const doc::obj::Group& g, PartRels& rels, size_t depth);
  void graphic(xml::W& w, const doc::obj::Graphic& g, const doc::CharProps& props, PartRels& rels);
  // Kept markup rebuilt with its parts and relationships; none to leave it out.
  struct Resize {
    const doc::Float* float_;
    float w, h;
    std::string alt;
  };
  std::optional<xml::El> embedded_tree(const doc::Embedded& e, PartRels& rels, const std::optional<Resize>& resize);
  // The five diagram parts of a diagram model and the a:graphic naming them; empty when they cannot be made.
  std::string smart_art_graphic(const doc::SmartArtSpec& diagram, PartRels& rels, float w, float h);
  void resize_object(xml::El& el, const doc::Float& f, std::string_view alt, size_t depth, float w, float h);
  void ink_transform(xml::El& el, bool flip_h, bool flip_v, size_t depth, float old_w, float old_h, float new_w,
                     float new_h, float rot);
  // Shapes nest text boxes; the reader counts their depth from their own story.
  size_t box_depth = 0;
  void blocks_in_box(xml::W& w, const doc::Blocks& list, PartRels& rels);
  // Kept parts already copied for embedded objects, shared between them.
  std::map<std::string, std::string> embed_copied;

 private:
  const doc::Revision* revision(std::optional<uint32_t> idx) const;
  // The wrapper element a revision index opens, or empty for none.
  std::string_view wrapper(std::optional<uint32_t> idx, bool insert) const;
};

}  // namespace folimo::docx::write
