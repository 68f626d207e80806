#pragma once
// Office Math markup read into the equation tree of the model.

#include <optional>
#include <string>

#include "doc/math.h"
#include "docx/xml.h"

namespace folimo::docx::read::math {

inline constexpr size_t kMaxMathDepth = 64;

doc::math::Math read_omath(const xml::El& el, doc::math::MathJc jc);
void node(const xml::El& el, size_t depth, doc::math::MList& out);
doc::math::MList arg(const xml::El& el, size_t depth);
doc::math::MList sub_arg(const xml::El& el, std::string_view name, size_t depth);
std::string run_text(const xml::El& run);
bool on(const xml::El& el);
doc::math::MathJc para_jc(const xml::El& para);
doc::math::MathProps read_math_pr(const xml::El& el);
// The colour every run shares, taken off the runs; none otherwise.
std::optional<doc::Rgb> lift_color(doc::math::Math& m);
// Neighbouring plain runs of the same formatting become one, at every level.
void merge_runs(doc::math::MList& nodes);
// The linear-format text of an equation.
std::string to_linear(const doc::math::MList& nodes);
// One argument in linear-format text appended to `out`.
void lin_arg(const doc::math::MList& nodes, std::string& out);

}  // namespace folimo::docx::read::math
