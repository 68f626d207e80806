#pragma once
// MathML in HTML pages: an element tree as the HTML reader collects it, read
// into an equation's linear format.

#include <optional>
#include <string>
#include <vector>

#include "formats/html/lexer.h"

namespace folimo::formats::mathml {

inline constexpr std::string_view kNotYet = "MathML equations are not supported yet";

// One element (name as written, lower-case with any prefix) or, with
// `is_text`, a text child.
struct Node {
  std::string name;
  html::Attrs attrs;
  std::vector<Node> children;
  std::string text;
  bool is_text = false;

  static Node of_text(std::string t) {
    Node n;
    n.text = std::move(t);
    n.is_text = true;
    return n;
  }
};

struct Equation {
  std::string linear;
  bool display = false;
};

// The equation of a math element. Until MathML reading lands this gives
// nothing, so the HTML reader leaves such an element out.
std::optional<Equation> read(const Node& math);

}  // namespace folimo::formats::mathml
