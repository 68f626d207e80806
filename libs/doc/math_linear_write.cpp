#include <unicode/uchar.h>

#include <utility>
#include <vector>

#include "base/utf8.h"
#include "doc/math_linear.h"
#include "doc/math_tree.h"

namespace folimo::doc::math_linear {

using namespace math;

namespace {

void put(std::string& out, char32_t c) { base::utf8::append(out, c); }

std::u32string chars_of(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    auto d = base::utf8::decode(s, i);
    if (!d) {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    out += d->cp;
    i += d->len;
  }
  return out;
}

bool single_char(const std::string& s) { return !s.empty() && base::utf8::next_char_start(s, 0) == s.size(); }

bool alnum_or_dot(char32_t c) {
  if (c == U'.') return true;
  if (u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC)) return true;
  auto t = u_charType(UChar32(c));
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

// Bracket pairs written as themselves.
bool plain_pair(char32_t b, char32_t e) {
  static constexpr std::pair<char32_t, char32_t> pairs[] = {
      {U'(', U')'},           {U'[', U']'},           {U'{', U'}'},
      {U'\u2308', U'\u2309'}, {U'\u230A', U'\u230B'}, {U'\u27E6', U'\u27E7'},
      {U'\u27E8', U'\u27E9'}, {U'\u3008', U'\u3009'}, {U'\u3016', U'\u3017'}};
  for (auto [x, y] : pairs)
    if (x == b && y == e) return true;
  return false;
}

char32_t frac_mark(FracKind k) {
  switch (k) {
    case FracKind::bar:
      return U'/';
    case FracKind::skewed:
      return U'\u2044';
    case FracKind::linear:
      return U'\u2215';
    case FracKind::noBar:
      return U'\u00A6';
  }
  return U'/';
}

bool plain_run_with_mark(const MNode& n) {
  const auto* r = std::get_if<MRun>(&n.v);
  return r && !r->nor && !r->lit && r->text.find('#') != std::string::npos;
}

void lin_delim(const Delim& v, std::string& out, size_t d) {
  bool none = !v.beg && !v.end;
  bool plain = v.beg && v.end && plain_pair(*v.beg, *v.end);
  if (none) {
    put(out, U'\u3016');
  } else if (plain) {
    put(out, *v.beg);
  } else {
    put(out, U'\u251C');
    if (v.beg) put(out, *v.beg);
  }
  for (size_t i = 0; i < v.elems.size(); ++i) {
    if (i) put(out, U'\u2502');
    lin_arg(v.elems[i], out, d);
  }
  if (none) {
    put(out, U'\u3017');
  } else if (plain) {
    put(out, *v.end);
  } else {
    if (v.end) put(out, *v.end);
    put(out, U'\u2524');
  }
}

void rows(const std::vector<MList>& rs, std::string& out, size_t d) {
  for (size_t i = 0; i < rs.size(); ++i) {
    if (i) out += '@';
    lin_arg(rs[i], out, d);
  }
}

}  // namespace

void lin_arg(const MList& nodes, std::string& out, size_t depth) {
  if (depth > kMaxWriteDepth) return;
  size_t d = depth + 1;
  for (const auto& n : nodes) {
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, MRun>) {
            out += v.text;
          } else if constexpr (std::is_same_v<T, Frac>) {
            lin_operand(v.num, out, d);
            put(out, frac_mark(v.kind));
            lin_operand(v.den, out, d);
          } else if constexpr (std::is_same_v<T, Script>) {
            switch (v.kind) {
              case ScriptKind::sup:
                lin_operand(v.base, out, d);
                out += '^';
                lin_script(v.sup, out, d);
                break;
              case ScriptKind::sub:
                lin_operand(v.base, out, d);
                out += '_';
                lin_script(v.sub, out, d);
                break;
              case ScriptKind::subSup:
                lin_operand(v.base, out, d);
                out += '_';
                lin_script(v.sub, out, d);
                out += '^';
                lin_script(v.sup, out, d);
                break;
              case ScriptKind::pre:
                out += '_';
                lin_script(v.sub, out, d);
                out += '^';
                lin_script(v.sup, out, d);
                put(out, U'\u2592');
                lin_operand(v.base, out, d);
                break;
            }
          } else if constexpr (std::is_same_v<T, Rad>) {
            put(out, U'\u221A');
            if (v.deg_hide || v.deg.empty()) {
              lin_operand(v.e, out, d);
            } else {
              out += '(';
              lin_arg(v.deg, out, d);
              out += '&';
              lin_arg(v.e, out, d);
              out += ')';
            }
          } else if constexpr (std::is_same_v<T, Nary>) {
            put(out, v.chr);
            if (!v.sub_hide && !v.sub.empty()) {
              out += '_';
              lin_script(v.sub, out, d);
            }
            if (!v.sup_hide && !v.sup.empty()) {
              out += '^';
              lin_script(v.sup, out, d);
            }
            put(out, U'\u2592');
            lin_operand(v.e, out, d);
          } else if constexpr (std::is_same_v<T, Delim>) {
            lin_delim(v, out, d);
          } else if constexpr (std::is_same_v<T, Func>) {
            lin_arg(v.name, out, d);
            put(out, kFuncApply);
            lin_operand(v.e, out, d);
          } else if constexpr (std::is_same_v<T, Lim>) {
            lin_operand(v.e, out, d);
            put(out, v.upper ? U'\u2534' : U'\u252C');
            lin_script(v.lim, out, d);
          } else if constexpr (std::is_same_v<T, Acc>) {
            lin_operand(v.e, out, d);
            put(out, v.chr);
          } else if constexpr (std::is_same_v<T, Bar>) {
            put(out, v.top ? U'\u00AF' : U'\u2581');
            lin_operand(v.e, out, d);
          } else if constexpr (std::is_same_v<T, BorderBox>) {
            put(out, U'\u25AD');
            lin_operand(v.e, out, d);
          } else if constexpr (std::is_same_v<T, Boxed>) {
            put(out, U'\u25A1');
            lin_operand(v.e, out, d);
          } else if constexpr (std::is_same_v<T, GroupChr>) {
            put(out, v.chr);
            lin_operand(v.e, out, d);
          } else if constexpr (std::is_same_v<T, EqArr>) {
            bool numbered = v.rows.size() == 1 && std::any_of(v.rows[0].begin(), v.rows[0].end(), plain_run_with_mark);
            if (numbered) {
              lin_arg(v.rows[0], out, d);
            } else {
              put(out, U'\u2588');
              out += '(';
              rows(v.rows, out, d);
              out += ')';
            }
          } else if constexpr (std::is_same_v<T, Matrix>) {
            put(out, U'\u25A0');
            out += '(';
            for (size_t i = 0; i < v.rows.size(); ++i) {
              if (i) out += '@';
              for (size_t j = 0; j < v.rows[i].size(); ++j) {
                if (j) out += '&';
                lin_arg(v.rows[i][j], out, d);
              }
            }
            out += ')';
          } else if constexpr (std::is_same_v<T, Phant>) {
            put(out, U'\u27E1');
            lin_operand(v.e, out, d);
          }
        },
        n.v);
  }
}

std::string to_linear(const MList& nodes) {
  std::string out;
  lin_arg(nodes, out, 0);
  return out;
}

void lin_operand(const MList& nodes, std::string& out, size_t depth) {
  std::string t;
  lin_arg(nodes, t, depth);
  bool bare = false;
  if (nodes.size() == 1 && !t.empty()) {
    if (std::holds_alternative<Delim>(nodes[0].v)) {
      bare = true;
    } else if (const auto* r = std::get_if<MRun>(&nodes[0].v)) {
      auto cs = chars_of(r->text);
      if (cs.size() == 1) {
        bare = std::u32string_view(U" +-/=^_\u2212").find(cs[0]) == std::u32string_view::npos;
      } else if (cs.size() >= 2) {
        bare = std::all_of(cs.begin(), cs.end(), alnum_or_dot);
      }
    }
  }
  if (bare) {
    out += t;
  } else {
    out += '(';
    out += t;
    out += ')';
  }
}

void lin_script(const MList& nodes, std::string& out, size_t depth) {
  if (nodes.size() == 1) {
    if (const auto* r = std::get_if<MRun>(&nodes[0].v); r && !single_char(r->text) && !r->text.empty()) {
      const std::string& s = r->text;
      bool number = s[0] >= '0' && s[0] <= '9' &&
                    std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
      if (number) {
        lin_operand(nodes, out, depth);
      } else {
        out += '(';
        out += s;
        out += ')';
      }
      return;
    }
  }
  lin_operand(nodes, out, depth);
}

MList merge_runs(MList nodes) {
  MList out;
  out.reserve(nodes.size());
  for (auto& n : nodes) {
    if (auto* r = std::get_if<MRun>(&n.v)) {
      if (!r->brk && !out.empty())
        if (auto* last = std::get_if<MRun>(&out.back().v); last && same_format(*last, *r)) {
          last->text += r->text;
          continue;
        }
      out.push_back(std::move(n));
    } else {
      out.push_back(map_args(std::move(n), merge_runs));
    }
  }
  return out;
}

namespace {

// First code points of the Mathematical Alphanumeric Symbols styles.
namespace latin {
enum : char32_t {
  kBold = 0x1D400,
  kItalic = 0x1D434,
  kBoldItalic = 0x1D468,
  kScript = 0x1D49C,
  kBoldScript = 0x1D4D0,
  kFraktur = 0x1D504,
  kDouble = 0x1D538,
  kBoldFraktur = 0x1D56C,
  kSans = 0x1D5A0,
  kSansBold = 0x1D5D4,
  kSansItalic = 0x1D608,
  kSansBoldItalic = 0x1D63C,
  kMono = 0x1D670,
};
}  // namespace latin
using namespace latin;

// Letters the block leaves out, taken from Letterlike Symbols.
char32_t latin_hole(char32_t base, char32_t c) {
  struct Hole {
    char32_t base, c, to;
  };
  static constexpr Hole holes[] = {
      {kItalic, U'h', 0x210E},  {kScript, U'B', 0x212C},  {kScript, U'E', 0x2130},  {kScript, U'F', 0x2131},
      {kScript, U'H', 0x210B},  {kScript, U'I', 0x2110},  {kScript, U'L', 0x2112},  {kScript, U'M', 0x2133},
      {kScript, U'R', 0x211B},  {kScript, U'e', 0x212F},  {kScript, U'g', 0x210A},  {kScript, U'o', 0x2134},
      {kFraktur, U'C', 0x212D}, {kFraktur, U'H', 0x210C}, {kFraktur, U'I', 0x2111}, {kFraktur, U'R', 0x211C},
      {kFraktur, U'Z', 0x2128}, {kDouble, U'C', 0x2102},  {kDouble, U'H', 0x210D},  {kDouble, U'N', 0x2115},
      {kDouble, U'P', 0x2119},  {kDouble, U'Q', 0x211A},  {kDouble, U'R', 0x211D},  {kDouble, U'Z', 0x2124}};
  for (const auto& h : holes)
    if (h.base == base && h.c == c) return h.to;
  return 0;
}

}  // namespace

char32_t math_alnum(char32_t c, bool bold, bool italic, MScr font) {
  bool upper = c >= U'A' && c <= U'Z', lower = c >= U'a' && c <= U'z';
  bool digit = c >= U'0' && c <= U'9';
  if (upper || lower) {
    char32_t base = 0;
    switch (font) {
      case MScr::roman:
        base = bold && italic ? kBoldItalic : bold ? kBold : italic ? char32_t(kItalic) : 0;
        break;
      case MScr::script:
        base = bold ? kBoldScript : kScript;
        break;
      case MScr::fraktur:
        base = bold ? kBoldFraktur : kFraktur;
        break;
      case MScr::doubleStruck:
        base = kDouble;
        break;
      case MScr::sansSerif:
        base = bold && italic ? kSansBoldItalic : bold ? kSansBold : italic ? kSansItalic : kSans;
        break;
      case MScr::monospace:
        base = kMono;
        break;
    }
    if (!base) return c;
    if (char32_t h = latin_hole(base, c)) return h;
    return base + (upper ? c - U'A' : 26 + c - U'a');
  }
  if (digit) {
    char32_t base = 0;
    switch (font) {
      case MScr::roman:
        base = bold ? 0x1D7CE : 0;
        break;
      case MScr::doubleStruck:
        base = 0x1D7D8;
        break;
      case MScr::sansSerif:
        base = bold ? 0x1D7EC : 0x1D7E2;
        break;
      case MScr::monospace:
        base = 0x1D7F6;
        break;
      default:
        break;
    }
    return base ? base + (c - U'0') : c;
  }
  if (font != MScr::roman || (!bold && !italic)) return c;
  char32_t base = bold && italic ? 0x1D71C : bold ? 0x1D6A8 : 0x1D6E2;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return base + (c - 0x391);
  if (c >= 0x3B1 && c <= 0x3C9) return base + 26 + (c - 0x3B1);
  // The seven Greek symbols have italic forms only.
  static constexpr char32_t symbols[] = {0x2202, 0x3F5, 0x3D1, 0x3F0, 0x3D5, 0x3F1, 0x3D6};
  if (!italic) return c;
  for (size_t i = 0; i < std::size(symbols); ++i)
    if (symbols[i] == c) return base + 51 + char32_t(i);
  return c;
}

bool has_number_mark(const MList& nodes) { return std::any_of(nodes.begin(), nodes.end(), plain_run_with_mark); }

bool too_deep(const MNode& node) {
  std::vector<std::pair<const MNode*, size_t>> work{{&node, 1}};
  while (!work.empty()) {
    auto [n, level] = work.back();
    work.pop_back();
    if (level >= kMaxNestLevels) return true;
    for_each_arg(*n, [&](const MList& l) {
      for (const auto& c : l) work.emplace_back(&c, level + 1);
    });
  }
  return false;
}

}  // namespace folimo::doc::math_linear
