#include "docx/expat_reader.h"

#include <fmt/core.h>

#include <algorithm>

namespace folimo::docx::detail {
namespace {
void ignore(void*, const XML_Char*, int) {}
}  // namespace

Expat make_expat(void* ud, XML_EntityDeclHandler on_entity_decl) {
  Expat p(XML_ParserCreate("UTF-8"));
  if (!p) return p;
  XML_SetUserData(p.get(), ud);
  // A default handler turns off the expansion of internal entities.
  XML_SetDefaultHandler(p.get(), &ignore);
  XML_SetEntityDeclHandler(p.get(), on_entity_decl);
  XML_SetParamEntityParsing(p.get(), XML_PARAM_ENTITY_PARSING_NEVER);
  return p;
}

XML_Status feed(XML_Parser p, std::string_view input) {
  constexpr size_t kChunk = size_t{1} << 20;
  size_t off = 0;
  do {
    size_t n = std::min(kChunk, input.size() - off);
    XML_Status st = XML_Parse(p, input.data() + off, static_cast<int>(n), XML_FALSE);
    off += n;
    if (st != XML_STATUS_OK) return st;
  } while (off < input.size());
  return XML_STATUS_OK;
}

std::string expat_error(XML_Parser p) {
  return fmt::format("{} at line {}, column {}", XML_ErrorString(XML_GetErrorCode(p)), XML_GetCurrentLineNumber(p),
                     XML_GetCurrentColumnNumber(p) + 1);
}

}  // namespace folimo::docx::detail
