#pragma once
// Shared set-up of the expat readers of the package layer: UTF-8 input
// whatever the declaration says, no entity declarations, nothing external.

#include <expat.h>

#include <memory>
#include <string>

namespace folimo::docx::detail {

struct ExpatFree {
  void operator()(XML_Parser p) const { XML_ParserFree(p); }
};
using Expat = std::unique_ptr<std::remove_pointer_t<XML_Parser>, ExpatFree>;

// A parser in non-namespace mode whose user data is `ud`. References to
// entities other than the predefined five expand to nothing; a document that
// declares entities calls `on_entity_decl` (which should stop the parser).
Expat make_expat(void* ud, XML_EntityDeclHandler on_entity_decl);

// "{reader's text} at line {}, column {}".
std::string expat_error(XML_Parser p);

}  // namespace folimo::docx::detail
