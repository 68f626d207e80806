// The LaTeX writer: one line, read back by the reader beside it.
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "base/utf8.h"
#include "doc/math_latex.h"
#include "doc/math_linear.h"
#include "doc/math_symbols.h"

namespace folimo::doc::math_latex {

using namespace math;

namespace {

bool is_integral(char32_t c) { return (c >= 0x222B && c <= 0x2233) || c == 0x2A0C; }

// Symbol names that are linear-format keywords: written as commands they would
// read back as structure commands (\left, \end) or stand for nothing in LaTeX.
bool keyword_name(std::string_view n) {
  return n == "of" || n == "box" || n == "sqrt" || n == "rect" || n == "above" || n == "below" || n == "matrix" ||
         n == "left" || n == "right" || n == "begin" || n == "end";
}

void list(const MList& nodes, std::string& out, size_t depth) {
  if (depth > kMaxDepth) return;
  for (const auto& n : nodes) node(n, out, depth);
}

bool has_alpha(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    auto d = base::utf8::decode(s, i);
    if (!d) return false;
    char32_t c = d->cp;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c < 0x2000) ||
        (c >= 0x1D400 && c <= 0x1D7FF))
      return true;
    i += d->len;
  }
  return false;
}

void run_chars(const MRun& r, std::string& out) {
  for (size_t i = 0; i < r.text.size();) {
    auto d = base::utf8::decode(r.text, i);
    char32_t c = d ? d->cp : U'\uFFFD';
    i += d ? d->len : 1;
    bool special = c == '#' || c == '$' || c == '%' || c == '&' || c == '_' || c == '{' || c == '}';
    if (r.nor) {
      if (c == '\\')
        out += "\\backslash{}";
      else if (special || c == '~')
        out += '\\', out += char(c);
      else
        base::utf8::append(out, c);
      continue;
    }
    if (special) {
      out += '\\', out += char(c);
    } else if (c == '\\') {
      out += "\\backslash ";
    } else if (c == U'\u2212') {
      out += '-';
    } else if (c < 0x80) {
      out += char(c);
    } else if (auto name = math_symbols::name_of(c); name && !keyword_name(*name)) {
      out += '\\';
      out += *name;
      out += ' ';
    } else {
      base::utf8::append(out, c);
    }
  }
}

void write_run(const MRun& r, std::string& out) {
  std::string_view prefix;
  if (r.nor) {
    prefix = "\\text{";
  } else if (r.scr != MScr::roman) {
    static constexpr std::string_view kFonts[] = {"",          "\\mathcal{", "\\mathfrak{",
                                                  "\\mathbb{", "\\mathsf{",  "\\mathtt{"};
    prefix = kFonts[size_t(r.scr)];
  } else if (r.sty == MSty::bold) {
    prefix = "\\mathbf{";
  } else if (r.sty == MSty::boldItalic) {
    prefix = "\\boldsymbol{";
  } else if (r.sty == MSty::plain && has_alpha(r.text)) {
    if (is_function_name(r.text)) {
      out += '\\';
      out += r.text;
      out += ' ';
      return;
    }
    prefix = "\\mathrm{";
  }
  out += prefix;
  run_chars(r, out);
  if (!prefix.empty()) out += '}';
}

std::string_view accent_name(char32_t c) {
  switch (c) {
    case 0x00AF:
    case 0x0305:
      return "bar";
    case 0x0300:
      return "grave";
    case 0x0301:
      return "acute";
    case 0x0302:
      return "hat";
    case 0x0303:
      return "tilde";
    case 0x0306:
      return "breve";
    case 0x0307:
      return "dot";
    case 0x0308:
      return "ddot";
    case 0x030A:
      return "mathring";
    case 0x030C:
      return "check";
    case 0x20D6:
      return "overleftarrow";
    case 0x20DB:
      return "dddot";
    case 0x20E1:
      return "overleftrightarrow";
    default:
      return "vec";
  }
}

bool function_run(const MList& l) {
  if (l.size() != 1) return false;
  const auto* r = std::get_if<MRun>(&l[0].v);
  return r && r->sty == MSty::plain && !r->nor && r->scr == MScr::roman && is_function_name(r->text);
}

// An equation-array row: "&" inside runs becomes the column mark, each piece
// keeping its run's formatting.
void eqarr_row(const MList& row, std::string& out, size_t depth) {
  for (const auto& n : row) {
    const auto* r = std::get_if<MRun>(&n.v);
    if (!r || r->lit || r->text.find('&') == std::string::npos) {
      node(n, out, depth);
      continue;
    }
    size_t start = 0;
    for (;;) {
      size_t amp = r->text.find('&', start);
      MRun piece = *r;
      piece.text = r->text.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
      write_run(piece, out);
      if (amp == std::string::npos) break;
      out += '&';
      start = amp + 1;
    }
  }
}

}  // namespace

std::string delim_tex(std::optional<char32_t> c) {
  if (!c) return ".";
  if (*c == U'{') return "\\{";
  if (*c == U'}') return "\\}";
  if (*c == U'\u2016') return "\\|";
  std::string out;
  if (*c < 0x80) {
    out += char(*c);
  } else if (auto name = math_symbols::name_of(*c)) {
    out += '\\';
    out += *name;
    out += ' ';
  } else {
    base::utf8::append(out, *c);
  }
  return out;
}

void braced(const MList& nodes, std::string& out, size_t depth) {
  out += '{';
  list(nodes, out, depth + 1);
  out += '}';
}

void node(const MNode& n, std::string& out, size_t depth) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, MRun>) {
          write_run(v, out);
        } else if constexpr (std::is_same_v<T, Frac>) {
          // A skewed fraction takes \sfrac so that it reads back as one.
          if (v.kind == FracKind::bar || v.kind == FracKind::skewed) {
            out += v.kind == FracKind::bar ? "\\frac" : "\\sfrac";
            braced(v.num, out, depth);
            braced(v.den, out, depth);
          } else if (v.kind == FracKind::noBar) {
            out += "\\genfrac{}{}{0pt}{}";
            braced(v.num, out, depth);
            braced(v.den, out, depth);
          } else {
            braced(v.num, out, depth);
            out += '/';
            braced(v.den, out, depth);
          }
        } else if constexpr (std::is_same_v<T, Script>) {
          if (v.kind == ScriptKind::pre) {
            out += "{}_";
            braced(v.sub, out, depth);
            out += '^';
            braced(v.sup, out, depth);
            braced(v.base, out, depth);
            return;
          }
          braced(v.base, out, depth);
          if (v.kind != ScriptKind::sup) {
            out += '_';
            braced(v.sub, out, depth);
          }
          if (v.kind != ScriptKind::sub) {
            out += '^';
            braced(v.sup, out, depth);
          }
        } else if constexpr (std::is_same_v<T, Rad>) {
          out += "\\sqrt";
          if (!v.deg_hide && !v.deg.empty()) {
            out += '[';
            list(v.deg, out, depth + 1);
            out += ']';
          }
          braced(v.e, out, depth);
        } else if constexpr (std::is_same_v<T, Nary>) {
          if (auto name = math_symbols::name_of(v.chr)) {
            out += '\\';
            out += *name;
          } else {
            base::utf8::append(out, v.chr);
          }
          if (v.lim_loc == LimLoc::undOvr) out += "\\limits";
          if (v.lim_loc == LimLoc::subSup && !is_integral(v.chr)) out += "\\nolimits";
          if (!v.sub_hide && !v.sub.empty()) {
            out += '_';
            braced(v.sub, out, depth);
          }
          if (!v.sup_hide && !v.sup.empty()) {
            out += '^';
            braced(v.sup, out, depth);
          }
          out += ' ';
          braced(v.e, out, depth);
        } else if constexpr (std::is_same_v<T, Delim>) {
          out += "\\left" + delim_tex(v.beg);
          // The separator as it is; the reader takes a missing one for a bar.
          std::string middle = "\\middle" + (v.sep ? delim_tex(v.sep) : std::string("|"));
          for (size_t i = 0; i < v.elems.size(); ++i) {
            if (i) out += middle;
            list(v.elems[i], out, depth + 1);
          }
          out += "\\right" + delim_tex(v.end);
        } else if constexpr (std::is_same_v<T, Func>) {
          list(v.name, out, depth + 1);
          braced(v.e, out, depth);
        } else if constexpr (std::is_same_v<T, Lim>) {
          const GroupChr* g = v.e.size() == 1 ? std::get_if<GroupChr>(&v.e[0].v) : nullptr;
          if (g) {
            out += g->top ? "\\overbrace" : "\\underbrace";
            braced(g->e, out, depth);
            out += v.upper ? '^' : '_';
            braced(v.lim, out, depth);
          } else if (!v.upper && function_run(v.e)) {
            write_run(std::get<MRun>(v.e[0].v), out);
            out += '_';
            braced(v.lim, out, depth);
          } else {
            out += v.upper ? "\\overset" : "\\underset";
            braced(v.lim, out, depth);
            braced(v.e, out, depth);
          }
        } else if constexpr (std::is_same_v<T, Acc>) {
          out += '\\';
          out += accent_name(v.chr);
          braced(v.e, out, depth);
        } else if constexpr (std::is_same_v<T, Bar>) {
          out += v.top ? "\\overline" : "\\underline";
          braced(v.e, out, depth);
        } else if constexpr (std::is_same_v<T, BorderBox>) {
          out += "\\boxed";
          braced(v.e, out, depth);
        } else if constexpr (std::is_same_v<T, Boxed>) {
          // A grouping box: \mathord groups in LaTeX and reads back as a box.
          out += "\\mathord";
          braced(v.e, out, depth);
        } else if constexpr (std::is_same_v<T, GroupChr>) {
          out += v.top ? "\\overbrace" : "\\underbrace";
          braced(v.e, out, depth);
        } else if constexpr (std::is_same_v<T, EqArr>) {
          if (v.rows.size() == 1 && math_linear::has_number_mark(v.rows[0])) {
            list(v.rows[0], out, depth + 1);
            return;
          }
          out += "\\begin{aligned}";
          for (size_t i = 0; i < v.rows.size(); ++i) {
            if (i) out += "\\\\";
            if (depth + 1 <= kMaxDepth) eqarr_row(v.rows[i], out, depth + 1);
          }
          out += "\\end{aligned}";
        } else if constexpr (std::is_same_v<T, Matrix>) {
          out += "\\begin{matrix}";
          for (size_t i = 0; i < v.rows.size(); ++i) {
            if (i) out += "\\\\";
            for (size_t j = 0; j < v.rows[i].size(); ++j) {
              if (j) out += '&';
              list(v.rows[i][j], out, depth + 1);
            }
          }
          out += "\\end{matrix}";
        } else if constexpr (std::is_same_v<T, Phant>) {
          out += "\\phantom";
          braced(v.e, out, depth);
        }
      },
      n.v);
}

std::string to_latex(const MList& nodes) {
  std::string out;
  for (const auto& n : nodes) node(n, out, 1);
  // Trim white space (the writer emits only ASCII spaces and the runs' own text).
  auto is_ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  size_t b = 0, e = out.size();
  while (b < e && is_ws(out[b])) ++b;
  while (e > b && is_ws(out[e - 1])) --e;
  return out.substr(b, e - b);
}

}  // namespace folimo::doc::math_latex
