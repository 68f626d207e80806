#pragma once
// Adjustments of kept object markup: relationship ids, sizes, the VML style
// and single attributes.

#include <map>
#include <string>
#include <vector>

#include "doc/para.h"
#include "docx/xml.h"

namespace folimo::docx::write::embed {

using IdMap = std::map<std::string, std::string>;

std::vector<std::string> rel_attr_values(const xml::El& el);
void set_rel_ids(xml::El& el, const IdMap& ids);
std::string patch_rel_ids(std::string_view text, const IdMap& ids);
void set_size_attrs(xml::El& el, float w, float h);
void set_attr(xml::El& el, std::string_view name, std::string_view value);
std::string vml_style_with(std::string_view style, const doc::Float& f, float w, float h);
std::string pt(float v);

}  // namespace folimo::docx::write::embed
