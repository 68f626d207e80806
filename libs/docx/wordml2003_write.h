#pragma once
// Word 2003 XML export: the parts of a Word package, as the Word writer
// makes them, converted into one Word 2003 XML document.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/document.h"
#include "docx/error.h"
#include "docx/package.h"
#include "docx/xml.h"

namespace folimo::docx::wordml2003_write {

inline constexpr size_t kMaxPictures = 4'096;
inline constexpr size_t kMaxExpansions = 50'000;
inline constexpr double kMaxPicturePoints = 31'680;

using Nodes = std::vector<xml::Node>;

// The core properties written as "o:DocumentProperties".
using Core = doc::CoreProps;

class Conv {
 public:
  Conv(const package::Package& pkg, package::Rels main_rels);

  Nodes node(const xml::El& el, const package::Rels& rels, std::string_view parent, size_t depth);
  Nodes kids(const xml::El& el, const package::Rels& rels, std::string_view parent, size_t depth);
  xml::El annotation(std::string_view type, int64_t number, xml::Attrs attrs, std::optional<Nodes> content);
  int64_t ann_id(char kind, std::string_view id);
  std::optional<std::string> bin_for(const std::string& part);
  Nodes comment(const xml::El& el, size_t depth);
  Nodes picture(const xml::El& el, const package::Rels& rels);
  xml::El section(const xml::El& el, const package::Rels& rels, size_t depth);
  std::optional<xml::El> lists();
  xml::El styles();
  const std::optional<xml::El>& styles_root() const { return styles_; }
  const package::Rels& main_rels() const { return main_rels_; }

 private:
  struct Notes {
    std::unordered_map<std::string, xml::El> by_id;
    package::Rels rels;
  };
  Notes collect(std::string_view type, std::string_view child);
  std::optional<xml::El> root_of(std::string_view type);
  Nodes note(const xml::El& el, size_t depth, bool foot);
  Nodes take_pending();

  package::Rels main_rels_;
  Notes foot_, end_, com_;
  std::vector<xml::El> pending_;
  std::optional<xml::El> styles_, numbering_;
  const package::Package& pkg_;
  std::unordered_map<std::string, std::string> pictures_;
  std::map<std::pair<char, std::string>, int64_t> ann_;
  int64_t next_ann_ = 0;
  int64_t next_shape_ = 1025;
  size_t expansions_ = 0;
  bool nested_ = false;
};

// The text of the Word 2003 XML document made from the parts of a package.
std::expected<std::string, DocxError> write_parts(const std::vector<std::pair<std::string, std::string>>& parts,
                                                  const Core& core);

// A document as one Word 2003 XML document.
std::expected<std::string, DocxError> write(const doc::Document& doc);

std::string rename(std::string_view name);
xml::Attrs attrs(const xml::El& el);
xml::El attr_el(std::string_view name, xml::Attrs attrs);
xml::El list_pr(const xml::El& num_pr);
void fold(xml::El& parent, std::string_view name, const std::vector<xml::El>& items);
std::string trim_num(double v);
xml::El nfc(const xml::El& num_fmt);

}  // namespace folimo::docx::wordml2003_write
