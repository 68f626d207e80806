#pragma once
// Helpers of carrying embedded objects: the relationship ids an object's
// markup names, and its markup made standalone.

#include <optional>
#include <string>
#include <vector>

#include "docx/read/reader.h"

namespace folimo::docx::read::embed {

// Adds the relationship ids that attributes below `el` name; false at a limit.
bool rel_ids(const El& el, std::vector<std::string>& ids, size_t depth);
// The element's markup with the known prefixes declared on its root.
std::optional<std::string> standalone_xml(const El& el);

}  // namespace folimo::docx::read::embed
