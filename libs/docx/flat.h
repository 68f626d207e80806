#pragma once
// Single-file XML forms of a Word document: telling Flat OPC and Word 2003
// XML apart, reading a Flat OPC file into the parts of a package, and
// writing package parts as a Flat OPC file.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docx/error.h"
#include "docx/package.h"

namespace folimo::docx::flat {

inline constexpr size_t kMaxDepth = 260;
inline constexpr size_t kMaxParts = 20'000;
inline constexpr size_t kMaxElementsPerPart = 8'000'002;
inline constexpr size_t kMaxDeclsPerElement = 256;
inline constexpr size_t kSniffEventLimit = 10'000;
inline constexpr size_t kBase64LineLength = 76;

enum class XmlKind { FlatOpc, WordMl2003 };

// Which single-file form the buffer holds, by its first element; never fails.
std::optional<XmlKind> sniff_xml(std::string_view bytes);

// The parts of a Flat OPC file, with a content-type part made when it has none.
std::expected<package::Package, DocxError> read_parts(std::string_view bytes);

// A Flat OPC file of the given parts (the Word writer's order).
std::string write_parts(const std::vector<std::pair<std::string, std::string>>& parts);

}  // namespace folimo::docx::flat
