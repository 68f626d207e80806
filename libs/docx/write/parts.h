#pragma once
// The part writers of the Word writer: notes, comments, styles, numbering,
// settings, theme, document properties, bibliography sources, the media
// names and the watermark run.

#include <optional>
#include <string>
#include <vector>

#include "doc/document.h"
#include "docx/part_rels.h"
#include "docx/write/writer.h"
#include "docx/xml.h"

namespace folimo::docx::write {

// One finished part with its content type and relationships.
struct PartOut {
  std::string name;
  std::string bytes;
  std::string content_type;
  PartRels rels;
};

// The unique file name under "word/media/" for every media item.
std::map<std::string, std::string> media_names(const doc::Document& d);
// The extension a media item's bytes call for.
std::string_view sniff_ext(std::string_view bytes);

// Gives each comment with a story its paragraph id (set-up step).
void give_comment_para_ids(Writer& wr);

// The notes parts, footnotes first; only those needed.
std::vector<PartOut> notes_parts(Writer& wr, PartRels& doc_rels);
// The four comment parts; empty without comments.
std::vector<PartOut> comments_parts(Writer& wr, PartRels& doc_rels);

std::string styles_xml(const doc::StyleSheet& s);
void write_level(xml::W& w, size_t level, const doc::Level& l);
std::string numbering_xml(const doc::Numbering& n);
// The settings part and its relationships (the attached template).
PartOut settings_part(const Writer& wr);
std::string theme_xml(const doc::Settings& s);
std::string core_xml(const doc::Document& d);
std::string app_xml(const doc::Document& d);
std::string sources_xml(const doc::Document& d);
std::string item_props_xml();
void write_name_list(xml::W& w, std::string_view persons);

namespace watermark {
// The run drawing a text watermark, none for blank text.
std::optional<std::string> run(const doc::Watermark& wm, uint32_t number, const doc::SectionProps& s);
}  // namespace watermark

}  // namespace folimo::docx::write
