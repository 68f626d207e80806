#include "doc/math.h"

namespace folimo::doc::math {

// Defined here, where MNode is complete.
bool Frac::operator==(const Frac&) const = default;
bool Script::operator==(const Script&) const = default;
bool Rad::operator==(const Rad&) const = default;
bool Nary::operator==(const Nary&) const = default;
bool Delim::operator==(const Delim&) const = default;
bool Func::operator==(const Func&) const = default;
bool Lim::operator==(const Lim&) const = default;
bool Acc::operator==(const Acc&) const = default;
bool Bar::operator==(const Bar&) const = default;
bool BorderBox::operator==(const BorderBox&) const = default;
bool Boxed::operator==(const Boxed&) const = default;
bool GroupChr::operator==(const GroupChr&) const = default;
bool EqArr::operator==(const EqArr&) const = default;
bool Matrix::operator==(const Matrix&) const = default;
bool Phant::operator==(const Phant&) const = default;

MRun MRun::make(std::string text) {
  MRun r;
  r.text = std::move(text);
  return r;
}

std::string_view MNode::tag() const {
  static constexpr std::string_view tags[] = {"run",      "frac",  "script", "rad",  "nary",      "delim",
                                              "func",     "lim",   "acc",    "bar",  "borderBox", "boxed",
                                              "groupChr", "eqArr", "matrix", "phant"};
  return tags[v.index()];
}

}  // namespace folimo::doc::math
