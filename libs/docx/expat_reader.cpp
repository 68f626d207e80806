#include "docx/expat_reader.h"

#include <fmt/core.h>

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

std::string expat_error(XML_Parser p) {
  return fmt::format("{} at line {}, column {}", XML_ErrorString(XML_GetErrorCode(p)), XML_GetCurrentLineNumber(p),
                     XML_GetCurrentColumnNumber(p) + 1);
}

}  // namespace folimo::docx::detail
