#pragma once
// Word 2003 XML import: one XML file becomes the parts of an equivalent
// Word package, which the Word reader then reads like any other.

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docx/error.h"
#include "docx/package.h"
#include "docx/part_rels.h"
#include "docx/xml.h"

namespace folimo::docx::wordml2003 {

inline constexpr size_t kMaxPictures = 4'096;
inline constexpr size_t kMaxPictureBase64 = 357'913'943;
inline constexpr uint64_t kMaxPictureBytes = 536'870'912;
inline constexpr size_t kMaxStories = 50'000;

using Nodes = std::vector<xml::Node>;

// The converter state of one import.
struct Conv {
  std::vector<write::PartRels> rels = std::vector<write::PartRels>(4);  // 0 main, 1-3 notes and comments
  std::vector<xml::El> footnotes, endnotes, comments;
  std::vector<std::pair<std::string, xml::El>> headers;
  std::map<std::string, std::string> media;  // 2003 picture name -> target
  package::Package::Map parts;
  int64_t next_note_id = 1;
  size_t stories = 0;

  Nodes kids(const xml::El& el, size_t story, size_t depth);
  Nodes node(const xml::El& el, size_t story, size_t depth);
  Nodes annotation(const xml::El& el, size_t story, size_t depth);
  Nodes hyperlink(const xml::El& el, size_t story, size_t depth);
  Nodes section(const xml::El& el, size_t story, size_t depth);
  std::expected<void, DocxError> collect_media(const xml::El& el, size_t depth, uint64_t& total);
  void put(const std::string& name, const xml::El& el);
  void put_rels(const std::string& file_name, size_t story);

 private:
  Nodes note(const xml::El& el, size_t story, size_t depth);
};

// The parts of the package equivalent to a Word 2003 XML document.
std::expected<package::Package::Map, DocxError> convert(std::string_view bytes);

bool keep(std::string_view name);
std::string rename(std::string_view name);
xml::Attrs attrs(const xml::El& el);
xml::El val_el(std::string_view name, std::string_view value);
xml::El list_pr(const xml::El& list_pr);
// The number format of a Word 2003 "w:nfc" code.
std::string_view nfc_format(std::optional<std::string_view> code);

// The three 2003 namespaces under their canonical prefixes.
const xml::NsTable& ns_table();
// "application/vnd.openxmlformats-officedocument.wordprocessingml.{kind}+xml".
std::string wml_type(std::string_view kind);
// A Transitional relationship type: the relationships namespace and the name.
std::string rel_type(std::string_view name);

}  // namespace folimo::docx::wordml2003
