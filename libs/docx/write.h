#pragma once
// The Word writer's entry points: a document written as the parts of a
// Word package, and zipped. The part and story writers live in docx/write/.

#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/document.h"
#include "docx/error.h"
#include "docx/part_rels.h"

namespace folimo::docx::write {

using Parts = std::vector<std::pair<std::string, std::string>>;
// Part names with a leading "/" and their content types, in filing order.
using Overrides = std::vector<std::pair<std::string, std::string>>;

// Every part of the Word package of a document, in the writer's order.
// What the writer had to leave out (a macro project in a package that cannot
// hold one, objects over a budget) is added to `warnings` when given.
std::expected<Parts, DocxError> write_parts(const doc::Document& doc, Flavor flavor,
                                            std::vector<std::string>* warnings = nullptr);

// The zipped package; the only error is the zip layer's.
std::expected<std::string, DocxError> write_as(const doc::Document& doc, Flavor flavor,
                                               std::vector<std::string>* warnings = nullptr);

// Files a part: its relationship part first (when it has relationships),
// then the part and its content-type override.
void push_part(Parts& parts, Overrides& overrides, std::string name, std::string bytes, std::string_view content_type,
               PartRels rels);

// The content type of a media file by its extension.
std::string_view content_type_for(std::string_view file_name);

}  // namespace folimo::docx::write
