#pragma once
// The text family: typing, the editing keys and the fixed characters.

#include <string_view>
#include <vector>

#include "engine/registry.h"

namespace folimo::engine::cmd::text {

// The 21 records of the family in registry order.
std::vector<CommandSpec> specs();

CmdResult insert(Session& s, const Json& params);
CmdResult new_paragraph(Session& s, const Json& params);
CmdResult backspace(Session& s, const Json& params);
CmdResult delete_(Session& s, const Json& params);
CmdResult delete_word_back(Session& s, const Json& params);
CmdResult delete_word_fwd(Session& s, const Json& params);
CmdResult tab(Session& s, const Json& params);
CmdResult back_tab(Session& s, const Json& params);

// The text of "=rand(…)" or "=lorem(…)" for a paragraph text, when it is one.
std::optional<std::string> generated_text(std::string_view para_text);

}  // namespace folimo::engine::cmd::text
