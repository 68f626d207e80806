#pragma once
// Equations as Office Math markup, automatic equation numbers, and the
// document's math properties.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "doc/math.h"
#include "docx/xml.h"

namespace folimo::docx::write::math {

inline constexpr size_t kMaxDepth = 64;

void write_equation(xml::W& w, std::string_view linear, bool display, const doc::math::Math& m,
                    const std::optional<doc::Rgb>& color);
std::optional<doc::math::Math> resolve_numbers(const doc::math::Math& m, bool display, uint32_t& counter);
void math_pr(xml::W& w, const doc::math::MathProps& p);
void arg_inner(xml::W& w, const doc::math::MList& nodes, size_t depth);
void char_prop(xml::W& w, std::string_view name, std::optional<char32_t> c);
// "<w:x ...namespaces...>markup</w:x>".
std::string wrap_ns(std::string_view markup);
// Whether a markup fragment parses with the body namespaces in scope.
bool parses(std::string_view markup);

}  // namespace folimo::docx::write::math
