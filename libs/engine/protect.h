#pragma once
// Document protection as the command road asks it. The review family owns
// the full rules; until it lands these answer conservatively: a protected
// document refuses every change but the ones protection always lets pass.

#include <expected>
#include <string_view>

#include "doc/document.h"
#include "engine/error.h"

namespace folimo::engine {
class Session;
}

namespace folimo::engine::protect {

// Permission (true when only the editable ranges may change) or a refusal.
std::expected<bool, CmdError> check_before(const Session& s, std::string_view name, const Json& params);
// Whether nothing outside the ranges `user` may edit changed.
bool outside_unchanged(const doc::Document& before, const doc::Document& after, std::string_view user);

}  // namespace folimo::engine::protect
