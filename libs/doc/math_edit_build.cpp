// Build-up of text typed before the equation caret, and backslash autocorrect.
#include <algorithm>
#include <string>
#include <variant>

#include "base/utf8.h"
#include "doc/math_edit.h"
#include "doc/math_latex.h"
#include "doc/math_linear.h"
#include "doc/math_symbols.h"
#include "doc/math_tree.h"

namespace folimo::doc::math_edit {

using namespace math;

namespace {

// Runs that end the span on its left and are never rebuilt.
bool stop_node(const MNode& n) {
  if (std::holds_alternative<EqArr>(n.v) || std::holds_alternative<Matrix>(n.v)) return true;
  const auto* r = std::get_if<MRun>(&n.v);
  return r && (r->nor || r->lit || r->scr != MScr::roman || r->color || r->size || r->font);
}

bool build_char(char32_t c) {
  static constexpr std::u32string_view kSingles =
      U"(/[^_{|\u00A6\u00AF\u2016\u2044\u2061\u2215\u221A\u221B\u221C\u2308\u230A\u23DE\u23DF\u251C\u252C\u2534"
      U"\u2581\u2588\u2592\u25A0\u25A1\u25AD\u27E1\u27E8\u3016\u220F\u2210\u2211\u2A00\u2A01\u2A02\u2A04\u2A06\u2A0C";
  if (kSingles.find(c) != std::u32string_view::npos) return true;
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x20D0 && c <= 0x20FF) || (c >= 0x222B && c <= 0x2233) ||
         (c >= 0x22C0 && c <= 0x22C3);
}

bool worth_building(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    auto d = base::utf8::decode(text, i);
    if (d && build_char(d->cp)) return true;
    i += d ? d->len : 1;
  }
  auto names = math_latex::function_names();
  return std::any_of(names.begin(), names.end(),
                     [&](std::string_view f) { return text.find(f) != std::string_view::npos; });
}

bool closer(char32_t c) {
  return c == ')' || c == ']' || c == '}' || c == 0x27E9 || c == 0x3017 || c == 0x2524 || c == 0x2309 || c == 0x230B;
}
// Operators and relations that split a linear expression into parts the
// parser reads independently.
bool splits(char32_t c) {
  if (!math_linear::is_boundary(c) || closer(c)) return false;
  static constexpr std::u32string_view kBinding = U"#&/@\u00A6\u2044\u2061\u2215\u2502\u2592";
  return kBinding.find(c) == std::u32string_view::npos;
}
bool operand_end(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || closer(c) || c >= 0x370;
}

constexpr char32_t kObject = U'\uFFFC';        // a structure among the span's characters
constexpr char32_t kOpenOperator = U'\uFFFD';  // an n-ary operator without operand

// The characters that make LaTeX text build into structures.
bool latex_char(char32_t c) { return c == '\\' || c == '^' || c == '_' || c == '{' || c == '}' || c == '&'; }

// Where the rebuilt part of a span may start. Text in front of the first
// build-up character (function name, or LaTeX command or group) is plain and structures are
// already built, so cutting there, just after a splitting operator, reads
// only the tail typed since that operator instead of the whole expression on
// every space; the result is the same as rebuilding the whole span.
size_t span_cut(const MList& list, size_t s, size_t g, bool latex) {
  std::u32string chars;
  std::string utf8;  // the same characters, for the function-name search
  std::vector<size_t> char_at_byte;
  for (size_t k = s; k < g; ++k) {
    if (const auto* r = std::get_if<MRun>(&list[k].v)) {
      for (size_t i = 0; i < r->text.size();) {
        auto d = base::utf8::decode(r->text, i);
        char32_t c = d ? d->cp : U'\uFFFD';
        size_t len = d ? d->len : 1;
        char_at_byte.insert(char_at_byte.end(), len, chars.size());
        utf8.append(r->text, i, len);
        chars.push_back(c);
        i += len;
      }
    } else {
      char_at_byte.push_back(chars.size());
      utf8 += '\x01';
      // An operator still waiting for its operand takes what follows it.
      const auto* n = std::get_if<Nary>(&list[k].v);
      chars.push_back(n && n->e.empty() ? kOpenOperator : kObject);
    }
  }
  size_t first = chars.size();
  for (size_t i = 0; i < chars.size(); ++i)
    if (chars[i] == kOpenOperator || (latex ? latex_char(chars[i]) : build_char(chars[i]))) {
      first = i;
      break;
    }
  if (!latex)
    for (std::string_view f : math_latex::function_names())
      if (size_t b = utf8.find(f); b != std::string::npos) first = std::min(first, char_at_byte[b]);
  for (size_t i = std::min(first, chars.size()); i-- > 1;)
    if (splits(chars[i]) && (operand_end(chars[i - 1]) || chars[i - 1] == kObject)) return i + 1;
  return 0;
}

std::string span_text(const MList& span, bool latex) {
  std::string text;
  if (!latex) {
    math_linear::lin_arg(span, text, 0);
    return text;
  }
  // Runs as typed; structures built earlier in LaTeX form, which reads back
  // the same, so an unchanged span stays unchanged.
  for (const auto& n : span) {
    if (const auto* r = std::get_if<MRun>(&n.v))
      text += r->text;
    else
      math_latex::node(n, text, 1);
  }
  return text;
}

}  // namespace

std::optional<MathPos> build_up(MList& nodes, const MathPos& caret, bool latex) {
  MathPos c = clamp(nodes, caret);
  MList* l = resolve_mut(nodes, c.path);
  if (!l) return std::nullopt;
  size_t g = split_at(*l, c.off);
  size_t s = g;
  while (s > 0 && !stop_node((*l)[s - 1])) --s;
  auto nothing = [&]() -> std::optional<MathPos> {
    math::tidy(nodes);
    return std::nullopt;
  };
  if (s == g) return nothing();
  if (size_t cut = span_cut(*l, s, g, latex)) {
    s = split_at(*l, units_before(*l, s) + cut);
    g = split_at(*l, c.off);
    if (s == g) return nothing();
  }
  MList span(l->begin() + long(s), l->begin() + long(g));
  std::string text = span_text(span, latex);
  MList fresh;
  if (latex) {
    fresh = math_latex::parse_latex(text);
  } else {
    if (!worth_building(text)) return nothing();
    fresh = math_linear::parse(text);
  }
  if (fresh.size() == 1)
    if (auto* a = std::get_if<EqArr>(&fresh[0].v); a && a->rows.size() == 1 && math_linear::has_number_mark(a->rows[0]))
      fresh = std::move(a->rows[0]);
  fresh = math_linear::merge_runs(std::move(fresh));
  if (fresh == math_linear::merge_runs(span)) return nothing();
  if (latex) {
    if (std::count(text.begin(), text.end(), '{') != std::count(text.begin(), text.end(), '}')) return nothing();
  } else if (unbalanced(fresh)) {
    return nothing();
  }
  MList head(l->begin(), l->begin() + long(s));
  size_t off = units(head) + units(fresh);
  l->erase(l->begin() + long(s), l->begin() + long(g));
  l->insert(l->begin() + long(s), std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
  math::tidy(nodes);
  return clamp(nodes, MathPos{c.path, off});
}

std::optional<MathPos> autocorrect(MList& nodes, const MathPos& caret) {
  MathPos c = clamp(nodes, caret);
  MList* l = resolve_mut(nodes, c.path);
  if (!l || c.off == 0) return std::nullopt;
  // The node before the caret (or holding it) and the caret's offset in it.
  size_t u = 0;
  MRun* run = nullptr;
  size_t at = 0;
  for (auto& n : *l) {
    auto* r = std::get_if<MRun>(&n.v);
    size_t w = r ? base::utf8::char_count(r->text) : 1;
    if (c.off <= u + w) {
      run = r;
      at = c.off - u;
      break;
    }
    u += w;
  }
  if (!run || run->nor || run->lit) return std::nullopt;
  size_t end = byte_at(run->text, at);
  size_t slash = run->text.rfind('\\', end == 0 ? 0 : end - 1);
  if (slash == std::string::npos || slash >= end) return std::nullopt;
  std::string_view key(run->text.data() + slash + 1, end - slash - 1);
  if (key.empty() || !std::all_of(key.begin(), key.end(), [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
      }))
    return std::nullopt;
  auto sym = math_symbols::symbol(key);
  if (!sym) return std::nullopt;
  size_t keylen = key.size();
  std::string repl;
  base::utf8::append(repl, *sym);
  run->text.replace(slash, end - slash, repl);
  return MathPos{c.path, c.off - keylen};
}

}  // namespace folimo::doc::math_edit
