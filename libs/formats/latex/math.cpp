// LaTeX maths to the linear format (Unicode Technical Note 28) and back.
// Pure text conversions with bounded recursion.

#include <algorithm>
#include <array>

#include "base/text.h"
#include "formats/latex.h"
#include "formats/latex/lexer.h"

namespace folimo::formats::latex {
namespace {

struct Sym {
  std::string_view name;
  char32_t cp;
};

// Order matters: forward lookup takes the first name, reverse the first character.
constexpr auto kSymbols = std::to_array<Sym>({
    {"alpha", 0x3B1},
    {"beta", 0x3B2},
    {"gamma", 0x3B3},
    {"delta", 0x3B4},
    {"epsilon", 0x3F5},
    {"varepsilon", 0x3B5},
    {"zeta", 0x3B6},
    {"eta", 0x3B7},
    {"theta", 0x3B8},
    {"vartheta", 0x3D1},
    {"iota", 0x3B9},
    {"kappa", 0x3BA},
    {"lambda", 0x3BB},
    {"mu", 0x3BC},
    {"nu", 0x3BD},
    {"xi", 0x3BE},
    {"pi", 0x3C0},
    {"varpi", 0x3D6},
    {"rho", 0x3C1},
    {"varrho", 0x3F1},
    {"sigma", 0x3C3},
    {"varsigma", 0x3C2},
    {"tau", 0x3C4},
    {"upsilon", 0x3C5},
    {"phi", 0x3D5},
    {"varphi", 0x3C6},
    {"chi", 0x3C7},
    {"psi", 0x3C8},
    {"omega", 0x3C9},
    {"Gamma", 0x393},
    {"Delta", 0x394},
    {"Theta", 0x398},
    {"Lambda", 0x39B},
    {"Xi", 0x39E},
    {"Pi", 0x3A0},
    {"Sigma", 0x3A3},
    {"Upsilon", 0x3A5},
    {"Phi", 0x3A6},
    {"Psi", 0x3A8},
    {"Omega", 0x3A9},
    {"pm", 0xB1},
    {"mp", 0x2213},
    {"times", 0xD7},
    {"div", 0xF7},
    {"cdot", 0x22C5},
    {"cdot", 0xB7},
    {"circ", 0x2218},
    {"ast", 0x2217},
    {"leq", 0x2264},
    {"geq", 0x2265},
    {"neq", 0x2260},
    {"approx", 0x2248},
    {"equiv", 0x2261},
    {"sim", 0x223C},
    {"simeq", 0x2243},
    {"cong", 0x2245},
    {"propto", 0x221D},
    {"ll", 0x226A},
    {"gg", 0x226B},
    {"in", 0x2208},
    {"notin", 0x2209},
    {"ni", 0x220B},
    {"subset", 0x2282},
    {"supset", 0x2283},
    {"subseteq", 0x2286},
    {"supseteq", 0x2287},
    {"cup", 0x222A},
    {"cap", 0x2229},
    {"setminus", 0x2216},
    {"emptyset", 0x2205},
    {"forall", 0x2200},
    {"exists", 0x2203},
    {"neg", 0xAC},
    {"wedge", 0x2227},
    {"vee", 0x2228},
    {"oplus", 0x2295},
    {"otimes", 0x2297},
    {"to", 0x2192},
    {"leftarrow", 0x2190},
    {"leftrightarrow", 0x2194},
    {"Rightarrow", 0x21D2},
    {"Leftarrow", 0x21D0},
    {"Leftrightarrow", 0x21D4},
    {"mapsto", 0x21A6},
    {"uparrow", 0x2191},
    {"downarrow", 0x2193},
    {"sum", 0x2211},
    {"prod", 0x220F},
    {"coprod", 0x2210},
    {"int", 0x222B},
    {"iint", 0x222C},
    {"iiint", 0x222D},
    {"oint", 0x222E},
    {"bigcup", 0x22C3},
    {"bigcap", 0x22C2},
    {"infty", 0x221E},
    {"partial", 0x2202},
    {"nabla", 0x2207},
    {"hbar", 0x210F},
    {"ell", 0x2113},
    {"aleph", 0x2135},
    {"Re", 0x211C},
    {"Im", 0x2111},
    {"angle", 0x2220},
    {"perp", 0x22A5},
    {"parallel", 0x2225},
    {"prime", 0x2032},
    {"ldots", 0x2026},
    {"cdots", 0x22EF},
    {"vdots", 0x22EE},
    {"ddots", 0x22F1},
    {"langle", 0x27E8},
    {"rangle", 0x27E9},
    {"lfloor", 0x230A},
    {"rfloor", 0x230B},
    {"lceil", 0x2308},
    {"rceil", 0x2309},
    {"circ", 0xB0},
});

constexpr auto kAliases = std::to_array<Sym>({
    {"le", 0x2264},    {"ge", 0x2265},         {"ne", 0x2260},      {"rightarrow", 0x2192}, {"gets", 0x2190},
    {"land", 0x2227},  {"lor", 0x2228},        {"lnot", 0xAC},      {"dots", 0x2026},       {"dotsc", 0x2026},
    {"dotsb", 0x22EF}, {"varnothing", 0x2205}, {"implies", 0x21D2}, {"iff", 0x21D4},        {"degree", 0xB0},
    {"lbrace", '{'},   {"rbrace", '}'},        {"vert", '|'},       {"mid", '|'},           {"Vert", 0x2016},
    {"lvert", '|'},    {"rvert", '|'},
});

constexpr auto kFunctions = std::to_array<std::string_view>({
    "sin",  "cos",  "tan", "cot", "sec", "csc", "arcsin", "arccos", "arctan", "sinh", "cosh",
    "tanh", "coth", "log", "ln",  "lg",  "exp", "lim",    "liminf", "limsup", "min",  "max",
    "sup",  "inf",  "det", "dim", "gcd", "deg", "arg",    "ker",    "Pr",     "hom",
});

constexpr auto kWriterCommands = std::to_array<std::string_view>({
    "left",
    "right",
    "quad",
    "qquad",
    "not",
    "mathbb",
    "mathbf",
    "mathit",
    "mathrm",
    "mathsf",
    "mathtt",
    "mathcal",
    "mathfrak",
    "limits",
    "nolimits",
    "textstyle",
    "displaystyle",
    "boldsymbol",
});

template <class L>
bool listed(const L& list, std::string_view s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

std::optional<char32_t> math_symbol(std::string_view name) {
  for (const Sym& s : kSymbols)
    if (s.name == name) return s.cp;
  for (const Sym& s : kAliases)
    if (s.name == name) return s.cp;
  return std::nullopt;
}

struct MTok {
  enum class Kind : uint8_t { Begin, End, OpenB, CloseB, Char, Cmd } kind;
  char32_t ch = 0;
  std::string name;
};
using MK = MTok::Kind;

std::vector<MTok> math_tokens(std::string_view s) {
  std::vector<MTok> out;
  for (size_t i = 0; i < s.size();) {
    auto d = base::char_at(s, i);
    char32_t c = d.cp;
    i += d.len;
    if (c == '%') {
      size_t nl = s.find('\n', i);
      if (nl == std::string_view::npos) break;
      i = nl;
    } else if (c == '{') {
      out.push_back({MK::Begin, 0, {}});
    } else if (c == '}') {
      out.push_back({MK::End, 0, {}});
    } else if (c == '[') {
      out.push_back({MK::OpenB, 0, {}});
    } else if (c == ']') {
      out.push_back({MK::CloseB, 0, {}});
    } else if (c == '\\') {
      if (i >= s.size()) break;
      size_t e = i;
      while (e < s.size() && std::isalpha(static_cast<unsigned char>(s[e]))) ++e;
      if (e == i) e = i + base::char_at(s, i).len;
      out.push_back({MK::Cmd, 0, std::string(s.substr(i, e - i))});
      i = e;
    } else if (base::is_white_space(c)) {
      out.push_back({MK::Char, U' ', {}});
    } else {
      out.push_back({MK::Char, c, {}});
    }
  }
  return out;
}

std::string wrap_part(std::string_view text) {
  std::string_view t = base::trim_white(text);
  if (t.empty()) return "()";
  bool digits = std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (digits || base::char_at(t, 0).len == t.size()) return std::string(t);
  return "(" + std::string(t) + ")";
}

class MathReader {
 public:
  explicit MathReader(const std::vector<MTok>& t) : t_(t) {}

  std::string seq(size_t& pos, size_t depth, bool stop_at_bracket) {
    std::string out;
    while (pos < t_.size()) {
      const MTok& k = t_[pos];
      if (k.kind == MK::End) break;
      if (k.kind == MK::CloseB && stop_at_bracket) break;
      ++pos;
      switch (k.kind) {
        case MK::Begin:
          if (depth >= kMaxDepth) break;
          out += seq(pos, depth + 1, false);
          if (pos < t_.size() && t_[pos].kind == MK::End) ++pos;
          break;
        case MK::OpenB:
          out += '[';
          break;
        case MK::CloseB:
          out += ']';
          break;
        case MK::Char:
          if (k.ch == '^' || k.ch == '_') {
            base::utf8::append(out, k.ch);
            out += wrap_part(depth >= kMaxDepth ? std::string() : arg(pos, depth));
          } else if (k.ch == '&' || k.ch == '~') {
            out += ' ';
          } else {
            base::utf8::append(out, k.ch);
          }
          break;
        case MK::Cmd:
          if (depth < kMaxDepth) out += command(k.name, pos, depth);
          break;
        case MK::End:
          break;
      }
    }
    return out;
  }

  std::string arg(size_t& pos, size_t depth) {
    while (pos < t_.size() && t_[pos].kind == MK::Char && t_[pos].ch == ' ') ++pos;
    if (pos >= t_.size() || t_[pos].kind == MK::End) return {};
    if (t_[pos].kind == MK::Begin) {
      ++pos;
      std::string s = seq(pos, depth + 1, false);
      if (pos < t_.size() && t_[pos].kind == MK::End) ++pos;
      return s;
    }
    // One token alone.
    std::vector<MTok> one{t_[pos++]};
    // A command argument may itself read arguments from what follows, so
    // convert it in place instead.
    if (one[0].kind == MK::Cmd) {
      --pos;
      size_t p = pos + 1;
      std::string s = depth + 1 < kMaxDepth ? command(t_[pos].name, p, depth + 1) : std::string();
      pos = p;
      return s;
    }
    size_t p = 0;
    return MathReader(one).seq(p, depth + 1, false);
  }

 private:
  bool next_is(size_t pos, MK kind, char32_t ch = 0) const {
    return pos < t_.size() && t_[pos].kind == kind && (kind != MK::Char || t_[pos].ch == ch);
  }

  std::string command(const std::string& n, size_t& pos, size_t depth) {
    auto one = [&] { return arg(pos, depth); };
    if (n == " " || n == "," || n == ":" || n == ";" || n == "\\" || n == "cr" || n == "quad" || n == "qquad" ||
        n == "enspace" || n == "thinspace")
      return " ";
    if (n == "!" || n == "limits" || n == "nolimits" || n == "nonumber" || n == "notag") return {};
    if (n.size() == 1 && std::string_view("#$%&_{}").find(n[0]) != std::string_view::npos) return n;
    if (n == "frac" || n == "dfrac" || n == "tfrac" || n == "cfrac") {
      std::string a = one(), b = one();
      return wrap_part(a) + "/" + wrap_part(b);
    }
    if (n == "sqrt") {
      if (next_is(pos, MK::OpenB)) {
        ++pos;
        std::string index = seq(pos, depth + 1, true);
        if (next_is(pos, MK::CloseB)) ++pos;
        return "√(" + index + "&" + one() + ")";
      }
      return "√(" + one() + ")";
    }
    if (n == "binom" || n == "dbinom" || n == "tbinom") {
      std::string a = one(), b = one();
      return "(" + a + "¦" + b + ")";
    }
    if (n == "hat" || n == "widehat") return one() + "\u0302";
    if (n == "tilde" || n == "widetilde") return one() + "\u0303";
    if (n == "dot") return one() + "\u0307";
    if (n == "ddot") return one() + "\u0308";
    if (n == "vec") return one() + "\u20D7";
    if (n == "bar" || n == "overline") return wrap_part(one()) + "¯";
    if (listed(std::to_array<std::string_view>(
                   {"left", "right", "middle", "big", "Big", "bigl", "bigr", "Bigl", "Bigr", "bigg", "Bigg"}),
               n)) {
      if (next_is(pos, MK::Char, '.')) ++pos;
      return {};
    }
    if (listed(std::to_array<std::string_view>({"text", "mbox", "hbox", "textrm", "textit", "textbf", "mathrm",
                                                "mathit", "mathbf", "mathsf", "mathtt", "mathbb", "mathcal", "mathfrak",
                                                "boldsymbol", "operatorname"}),
               n))
      return one();
    if (n == "displaystyle" || n == "textstyle" || n == "scriptstyle") return next_is(pos, MK::Begin) ? one() : "";
    if (n == "begin") {
      one();
      if (next_is(pos, MK::OpenB)) {
        ++pos;
        seq(pos, depth + 1, true);
        if (next_is(pos, MK::CloseB)) ++pos;
      }
      return {};
    }
    if (n == "end" || n == "tag" || n == "label") {
      one();
      return {};
    }
    if (listed(kFunctions, n)) return n + " ";
    if (auto c = math_symbol(n)) {
      std::string s;
      base::utf8::append(s, *c);
      return s;
    }
    return "\\" + n + " ";
  }

  const std::vector<MTok>& t_;
};

bool control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

std::string escape_math_text(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) {
    if (std::u32string_view(U"#$%&\\{}").find(c) != std::u32string_view::npos || control(c)) continue;
    if (c == '^' && out.ends_with('^')) continue;
    base::utf8::append(out, c);
  }
  return out;
}

std::string to_latex(std::u32string_view s, size_t depth) {
  auto conv = [&](std::u32string_view part) {
    return depth + 1 > kMaxDepth - 1 ? escape_math_text(part) : to_latex(part, depth + 1);
  };
  auto match = closers(s, U'(', U')');
  auto ascii_letter = [](char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c == '#' || c == '$' || c == '%' || c == '&') {
      out += '\\';
      base::utf8::append(out, c);
    } else if (c == '(' && match[i] && *match[i] + 2 < s.size() && s[*match[i] + 1] == '/' && s[*match[i] + 2] == '(' &&
               match[*match[i] + 2]) {
      size_t a = *match[i], b = *match[a + 2];
      out += "\\frac{" + conv(s.substr(i + 1, a - i - 1)) + "}{" + conv(s.substr(a + 3, b - a - 3)) + "}";
      i = b;
    } else if (c == '\\') {
      size_t e = i + 1;
      while (e < s.size() && ascii_letter(s[e])) ++e;
      std::string name;
      for (size_t k = i + 1; k < e; ++k) name += static_cast<char>(s[k]);
      if (name.empty()) {
        out += "\\backslash ";
        continue;
      }
      if (math_symbol(name) || listed(kFunctions, name) || listed(kWriterCommands, name)) {
        out += "\\" + name;
        if (e < s.size() && ascii_letter(s[e])) out += ' ';
      } else {
        out += "\\backslash " + name;
      }
      i = e - 1;
    } else if (c == '^' || c == '_') {
      if (c == '^' && out.ends_with('^')) out += "{}";
      base::utf8::append(out, c);
      if (i + 1 < s.size() && s[i + 1] == '(' && match[i + 1]) {
        size_t b = *match[i + 1];
        out += "{" + conv(s.substr(i + 2, b - i - 2)) + "}";
        i = b;
      }
    } else if (c == '{') {
      out += "\\{";
    } else if (c == '}') {
      out += "\\}";
    } else if (c == '~') {
      out += "\\sim ";
    } else if (c == U'√') {
      if (i + 1 < s.size() && s[i + 1] == '(' && match[i + 1]) {
        size_t b = *match[i + 1];
        std::u32string_view inner = s.substr(i + 2, b - i - 2);
        size_t amp = inner.find(U'&');
        if (amp != std::u32string_view::npos)
          out += "\\sqrt[" + conv(inner.substr(0, amp)) + "]{" + conv(inner.substr(amp + 1)) + "}";
        else
          out += "\\sqrt{" + conv(inner) + "}";
        i = b;
      } else {
        out += "\\surd ";
      }
    } else if (control(c)) {
    } else {
      auto sym = std::find_if(kSymbols.begin(), kSymbols.end(), [&](const Sym& x) { return x.cp == c; });
      if (sym != kSymbols.end()) {
        out += "\\" + std::string(sym->name);
        if (i + 1 < s.size() && ascii_letter(s[i + 1])) out += ' ';
      } else {
        base::utf8::append(out, c);
      }
    }
  }
  return std::string(base::trim_white(out));
}

}  // namespace

std::string latex_to_linear(std::string_view source) {
  auto toks = math_tokens(source);
  size_t pos = 0;
  std::string s = MathReader(toks).seq(pos, 0, false);
  std::string out;
  for (std::string_view w : base::split_white(s)) {
    if (!out.empty()) out += ' ';
    out += w;
  }
  return out;
}

std::string linear_to_latex_at(std::string_view linear, size_t depth) {
  std::u32string s;
  for (size_t i = 0; i < linear.size();) {
    auto d = base::char_at(linear, i);
    s += d.cp;
    i += d.len;
  }
  return to_latex(s, depth);
}

}  // namespace folimo::formats::latex
