#pragma once
// The Word writer's entry point as the package layer uses it. Producing the
// parts of a document is the Word writer's work, still to come.

#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "doc/document.h"
#include "docx/error.h"
#include "docx/part_rels.h"

namespace folimo::docx::write {

using Parts = std::vector<std::pair<std::string, std::string>>;

// Every part of the Word package of a document, in the writer's order.
std::expected<Parts, DocxError> write_parts(const doc::Document& doc, Flavor flavor);

}  // namespace folimo::docx::write
