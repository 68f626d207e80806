// The linear-format parser: a recursive descent over the text's characters,
// bounded in length, steps and depth, that keeps as text what it cannot build.

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "base/text.h"
#include "base/utf8.h"
#include "doc/math_linear.h"
#include "doc/math_tree.h"

namespace folimo::doc::math_linear {

using namespace math;

namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;
using Stops = std::u32string_view;

bool in(std::u32string_view set, char32_t c) { return set.find(c) != std::u32string_view::npos; }

constexpr std::u32string_view kClosing = U")]}\u2309\u230B\u2524\u27E7\u27E9\u3009\u3017";
constexpr std::u32string_view kOpenPairs = U"([{\u2308\u230A\u27E6\u27E8\u3008\u3016";
constexpr std::u32string_view kClosePairs = U")]}\u2309\u230B\u27E7\u27E9\u3009\u3017";
constexpr std::u32string_view kRoots = U"\u221A\u221B\u221C";
constexpr std::u32string_view kOverUnder = U"\u23B4\u23B5\u23DC\u23DD\u23DE\u23DF";
constexpr std::u32string_view kSigns = U"+-\u00B1\u2212\u2213";
constexpr std::u32string_view kFracMarks = U"/\u00A6\u2044\u2215";
// Fence characters an explicit group takes as its brackets.
constexpr std::u32string_view kFences = U"()[]{|}\u2016\u2308\u2309\u230A\u230B\u27E6\u27E7\u27E8\u27E9";

bool is_nary(char32_t c) {
  return (c >= 0x220F && c <= 0x2211) || (c >= 0x222B && c <= 0x2233) || (c >= 0x22C0 && c <= 0x22C3) || c == 0x2A00 ||
         c == 0x2A01 || c == 0x2A02 || c == 0x2A04 || c == 0x2A06 || c == 0x2A0C;
}
bool is_combining(char32_t c) { return (c >= 0x300 && c <= 0x36F) || (c >= 0x20D0 && c <= 0x20FF); }
bool is_letter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
char32_t partner(char32_t open) { return kClosePairs[kOpenPairs.find(open)]; }

constexpr std::string_view kFunctions[] = {"arccos", "arccot", "arccsc", "arcsec", "arcsin", "arctan", "arg", "cos",
                                           "cosh",   "cot",    "coth",   "csc",    "csch",   "deg",    "det", "dim",
                                           "exp",    "gcd",    "hom",    "inf",    "ker",    "lg",     "lim", "liminf",
                                           "limsup", "ln",     "log",    "max",    "min",    "mod",    "Pr",  "sec",
                                           "sech",   "sin",    "sinh",   "sup",    "tan",    "tanh"};
constexpr std::string_view kLimitNames[] = {"lim", "max", "min", "sup", "inf", "det", "gcd", "Pr", "liminf", "limsup"};

template <size_t N>
bool listed(const std::string_view (&names)[N], std::string_view w) {
  return std::find(std::begin(names), std::end(names), w) != std::end(names);
}

MNode run_of(std::u32string_view cs) {
  std::string s;
  for (char32_t c : cs) base::utf8::append(s, c);
  return MNode{MRun::make(std::move(s))};
}

bool boundary_run(const MNode& n, bool allow_hash) {
  const auto* r = std::get_if<MRun>(&n.v);
  if (!r) return false;
  for (size_t i = 0; i < r->text.size();) {
    auto d = base::char_at(r->text, i);
    if (!is_boundary(d.cp) || (!allow_hash && d.cp == U'#')) return false;
    i += std::max<size_t>(d.len, 1);
  }
  return true;
}

// Parentheses or an invisible group of one element give way to the element.
MList unwrap(MNode n) {
  if (auto* d = std::get_if<Delim>(&n.v); d && d->elems.size() == 1) {
    bool parens = d->beg == U'(' && d->end == U')';
    bool none = !d->beg && !d->end;
    if (parens || none) return std::move(d->elems[0]);
  }
  MList out;
  out.push_back(std::move(n));
  return out;
}

void append(MList& to, MList from) {
  for (auto& n : from) to.push_back(std::move(n));
}

Delim make_delim(std::optional<char32_t> beg, std::optional<char32_t> end, std::vector<MList> elems) {
  Delim d;
  d.beg = beg;
  d.end = end;
  d.grow = true;
  if (elems.size() >= 2) d.sep = U'|';
  d.elems = std::move(elems);
  return d;
}

// The text with the look-ahead tables computed once: the next occurrence of
// "|" and "‖", and the "┤" that closes each "├".
struct Input {
  std::u32string cs;
  std::vector<uint32_t> next_same;
  std::vector<uint32_t> match;

  explicit Input(std::string_view text) {
    for (size_t i = 0; i < text.size() && cs.size() < kMaxParseChars;) {
      auto d = base::char_at(text, i);
      cs += d.cp;
      i += std::max<size_t>(d.len, 1);
    }
    next_same.assign(cs.size(), kNone);
    match.assign(cs.size(), kNone);
    uint32_t last_bar = kNone, last_dbar = kNone;
    for (size_t i = cs.size(); i-- > 0;) {
      if (cs[i] == U'|') {
        next_same[i] = last_bar;
        last_bar = uint32_t(i);
      } else if (cs[i] == U'\u2016') {
        next_same[i] = last_dbar;
        last_dbar = uint32_t(i);
      }
    }
    std::vector<uint32_t> open;
    for (size_t i = 0; i < cs.size(); ++i) {
      if (cs[i] == U'\u251C') {
        open.push_back(uint32_t(i));
      } else if (cs[i] == U'\u2524' && !open.empty()) {
        match[open.back()] = uint32_t(i);
        open.pop_back();
      }
    }
  }
};

struct P {
  const Input& input;
  size_t pos, end;
  size_t depth = 0;
  size_t& steps;
  size_t ou = 0;

  struct Deeper {
    size_t& d;
    explicit Deeper(size_t& d) : d(++d) {}
    ~Deeper() { --d; }
  };

  bool more() const { return pos < end; }
  char32_t peek() const { return input.cs[pos]; }
  char32_t peek_at(size_t k) const { return k < end ? input.cs[k] : 0; }
  bool over() const { return steps > kMaxParseSteps || depth > kMaxParseDepth; }
  static bool ends(char32_t c, Stops stops) { return in(stops, c) || (!stops.empty() && in(kClosing, c)); }

  MList rest() {
    MList out;
    if (pos < end) out.push_back(run_of(std::u32string_view(input.cs).substr(pos, end - pos)));
    pos = end;
    return out;
  }

  MList expr(Stops stops) {
    if (depth + 1 > kMaxParseDepth || steps + 1 > kMaxParseSteps) return rest();
    Deeper deeper(depth);
    ++steps;
    MList out;
    while (more()) {
      char32_t c = peek();
      if (ends(c, stops)) return out;
      ++steps;
      if (over()) {
        append(out, rest());
        return out;
      }
      if (in(kFracMarks, c)) {
        ++pos;
        size_t from = 0;
        for (size_t i = out.size(); i-- > 0;)
          if (boundary_run(out[i], true)) {
            from = i + 1;
            break;
          }
        bool deep = std::any_of(out.begin() + long(from), out.end(), [](const MNode& n) { return too_deep(n); });
        if (deep) {
          out.push_back(text(c));
          continue;
        }
        MList num(std::make_move_iterator(out.begin() + long(from)), std::make_move_iterator(out.end()));
        out.erase(out.begin() + long(from), out.end());
        if (num.size() == 1) num = unwrap(std::move(num[0]));
        Frac f;
        f.kind = c == U'/'        ? FracKind::bar
                 : c == U'\u00A6' ? FracKind::noBar
                 : c == U'\u2044' ? FracKind::skewed
                                  : FracKind::linear;
        f.num = std::move(num);
        f.den = operand(stops);
        out.push_back(MNode{std::move(f)});
      } else if (c == U'^' || c == U'_') {
        bool pre = out.empty();
        if (!pre)
          if (const auto* r = std::get_if<MRun>(&out.back().v)) pre = r->text == " " || boundary_run(out.back(), false);
        if (pre) {
          out.push_back(prescript(stops));
          continue;
        }
        ++pos;
        MList s = script_operand(stops);
        if (too_deep(out.back())) {
          out.push_back(text(c));
          append(out, std::move(s));
          continue;
        }
        MNode base = std::move(out.back());
        out.pop_back();
        out.push_back(attach_script(std::move(base), c == U'^', std::move(s)));
      } else if (c == U'\u252C' || c == U'\u2534') {
        ++pos;
        MList lim = script_operand(stops);
        MList base;
        if (!out.empty()) {
          if (too_deep(out.back())) {
            out.push_back(text(c));
            append(out, std::move(lim));
            continue;
          }
          base = unwrap(std::move(out.back()));
          out.pop_back();
        }
        out.push_back(MNode{Lim{c == U'\u2534', std::move(base), std::move(lim)}});
      } else if (is_combining(c)) {
        ++pos;
        if (!out.empty() && too_deep(out.back())) {
          out.push_back(text(c));
          continue;
        }
        MList base;
        if (!out.empty()) {
          base = unwrap(std::move(out.back()));
          out.pop_back();
        }
        out.push_back(MNode{Acc{c, std::move(base)}});
      } else if (c == U' ') {
        ++pos;
        out.push_back(text(U' '));
      } else if (c == kFuncApply || c == U'\u2592') {
        ++pos;
      } else {
        append(out, atom(stops));
      }
    }
    return out;
  }

  MNode prescript(Stops stops) {
    Script s;
    s.kind = ScriptKind::pre;
    while (more() && (peek() == U'^' || peek() == U'_')) {
      bool sup = peek() == U'^';
      ++pos;
      (sup ? s.sup : s.sub) = script_operand(stops);
    }
    if (more() && peek() == U'\u2592') ++pos;
    s.base = operand(stops);
    return MNode{std::move(s)};
  }

  static MNode attach_script(std::optional<MNode> base, bool sup, MList script) {
    Script s;
    if (base) {
      if (auto* b = std::get_if<Script>(&base->v)) {
        if (b->kind == ScriptKind::sub && sup) {
          b->kind = ScriptKind::subSup;
          b->sup = std::move(script);
          return std::move(*base);
        }
        if (b->kind == ScriptKind::sup && !sup) {
          b->kind = ScriptKind::subSup;
          b->sub = std::move(script);
          return std::move(*base);
        }
      }
      s.base.push_back(std::move(*base));
    }
    s.kind = sup ? ScriptKind::sup : ScriptKind::sub;
    (sup ? s.sup : s.sub) = std::move(script);
    return MNode{std::move(s)};
  }

  MList atom(Stops stops) {
    MList out;
    if (!more()) return out;
    char32_t c = peek();
    if (is_letter(c)) return word(stops);
    if (in(kOpenPairs, c)) {
      ++pos;
      char32_t close[] = {partner(c), 0};
      out.push_back(MNode{group(c, std::u32string_view(close, 1))});
      return out;
    }
    if (c == U'|' || c == U'\u2016') {
      uint32_t nx = input.next_same[pos];
      ++pos;
      if (nx != kNone && nx < end) {
        char32_t close[] = {c, 0};
        out.push_back(MNode{group(c, std::u32string_view(close, 1))});
      } else {
        out.push_back(text(c));
      }
      return out;
    }
    if (c == U'\u251C') {
      ++pos;
      if (auto g = explicit_group())
        out.push_back(MNode{std::move(*g)});
      else
        out.push_back(MNode{group(std::nullopt, U")]}\u27E9\u2309\u230B|\u2016")});
      return out;
    }
    if (c == U'\u2581' || c == U'\u00AF') {
      ++pos;
      out.push_back(MNode{Bar{c == U'\u00AF', operand(stops)}});
      return out;
    }
    if (c == U'\u2588' || c == U'\u25A0') {
      ++pos;
      if (more() && peek() == U'(') {
        ++pos;
        MList nodes = expr(U")");
        if (more() && peek() == U')') ++pos;
        out.push_back(grid(c == U'\u25A0', std::move(nodes)));
      } else {
        out.push_back(text(c));
      }
      return out;
    }
    if (c == U'\u25A1') {
      ++pos;
      out.push_back(MNode{Boxed{operand(stops)}});
      return out;
    }
    if (c == U'\u25AD') {
      ++pos;
      BorderBox b;
      b.e = operand(stops);
      out.push_back(MNode{std::move(b)});
      return out;
    }
    if (c == U'\u27E1') {
      ++pos;
      Phant p;
      p.show = false;
      p.e = operand(stops);
      out.push_back(MNode{std::move(p)});
      return out;
    }
    if (in(kOverUnder, c)) {
      ++pos;
      ++ou;
      MList e = operand(stops);
      --ou;
      bool top = c == U'\u23B4' || c == U'\u23DC' || c == U'\u23DE';
      out.push_back(MNode{GroupChr{c, top, std::move(e)}});
      return out;
    }
    if (in(kRoots, c)) {
      ++pos;
      Rad r;
      if (c == U'\u221B') r.deg.push_back(text(U'3'));
      if (c == U'\u221C') r.deg.push_back(text(U'4'));
      MList e = operand(stops);
      auto amp = std::find_if(e.begin(), e.end(), [](const MNode& n) {
        const auto* run = std::get_if<MRun>(&n.v);
        return run && run->text == "&";
      });
      if (amp != e.end()) {
        r.deg.assign(std::make_move_iterator(e.begin()), std::make_move_iterator(amp));
        r.e.assign(std::make_move_iterator(amp + 1), std::make_move_iterator(e.end()));
      } else {
        r.e = std::move(e);
      }
      r.deg_hide = r.deg.empty();
      out.push_back(MNode{std::move(r)});
      return out;
    }
    if (is_nary(c)) {
      ++pos;
      Nary n;
      n.chr = c;
      bool sub = false, sup = false;
      while (more()) {
        char32_t m = peek();
        if (m == U'^' || m == U'_') {
          ++pos;
          MList s = script_operand(stops);
          if (m == U'^') {
            n.sup = std::move(s);
            sup = true;
          } else {
            n.sub = std::move(s);
            sub = true;
          }
        } else {
          if (m == U'\u2592') ++pos;
          break;
        }
      }
      if (!(more() && peek() == U' ')) n.e = operand(stops);
      n.sub_hide = !sub;
      n.sup_hide = !sup;
      out.push_back(MNode{std::move(n)});
      return out;
    }
    ++pos;
    out.push_back(text(c));
    return out;
  }

  MList word(Stops stops) {
    size_t q = pos;
    std::string w;
    while (q < end && is_letter(input.cs[q])) w += char(input.cs[q++]);
    MList out;
    if (!listed(kFunctions, w)) {
      out.push_back(text(input.cs[pos++]));
      return out;
    }
    pos = q;
    MRun name_run = MRun::make(w);
    name_run.sty = MSty::plain;
    MNode name{std::move(name_run)};
    if (more()) {
      char32_t c = peek();
      bool limit = listed(kLimitNames, w);
      if ((c == U'_' && limit) || c == U'\u252C' || c == U'\u2534') {
        ++pos;
        MList l = script_operand(stops);
        MList e;
        e.push_back(std::move(name));
        name = MNode{Lim{c == U'\u2534', std::move(e), std::move(l)}};
      } else if (c == U'^' || c == U'_') {
        while (more() && (peek() == U'^' || peek() == U'_')) {
          bool sup = peek() == U'^';
          ++pos;
          name = attach_script(std::move(name), sup, script_operand(stops));
        }
      }
    }
    if (more() && (peek() == U' ' || peek() == kFuncApply || peek() == U'\u2592')) ++pos;
    if (more()) {
      char32_t c = peek();
      bool operand_follows = !ends(c, stops) && !in(kClosing, c) && (!is_boundary(c) || in(U"+-\u2212", c));
      if (operand_follows) {
        MList e = operand(stops);
        if (!e.empty()) {
          Func f;
          f.name.push_back(std::move(name));
          f.e = std::move(e);
          out.push_back(MNode{std::move(f)});
          return out;
        }
      }
    }
    out.push_back(std::move(name));
    return out;
  }

  MList operand(Stops stops) {
    ++steps;
    if (over()) return rest();
    Deeper deeper(depth);
    MList out;
    if (more() && (peek() == U'(' || peek() == U'\u3016')) {
      char32_t open = peek();
      ++pos;
      Delim g = group(open, open == U'(' ? U")" : U"\u3017");
      bool give_way = g.elems.size() == 1 && (open == U'\u3016' || g.end == U')');
      if (give_way)
        out = std::move(g.elems[0]);
      else
        out.push_back(MNode{std::move(g)});
      postfix(out, stops, true);
      return out;
    }
    if (more() && in(kSigns, peek()) && pos + 1 < end && !is_boundary(peek_at(pos + 1))) {
      out.push_back(text(peek()));
      ++pos;
    }
    while (more()) {
      char32_t c = peek();
      if (ends(c, stops) || is_boundary(c)) break;
      ++steps;
      if (over()) break;
      MList a = atom(stops);
      if (a.empty()) break;
      append(out, std::move(a));
      postfix(out, stops, false);
    }
    if (out.empty() && more()) {
      char32_t c = peek();
      if (c != U' ' && !ends(c, stops) &&
          !in(U"#&)/@]}\u00A6\u2044\u2215\u2309\u230B\u2502\u2524\u2592\u27E7\u27E9\u3009\u3017", c)) {
        ++pos;
        out.push_back(text(c));
      }
    }
    return out;
  }

  void postfix(MList& operand, Stops stops, bool whole) {
    while (more()) {
      char32_t c = peek();
      ++steps;
      if (over()) return;
      bool script = c == U'^' || c == U'_';
      bool lim = c == U'\u252C' || c == U'\u2534';
      if (!script && !lim && !is_combining(c)) return;
      if (lim && ou > 0) return;
      bool deep = whole ? std::any_of(operand.begin(), operand.end(), [](const MNode& n) { return too_deep(n); })
                        : !operand.empty() && too_deep(operand.back());
      if (deep) {
        ++pos;
        operand.push_back(text(c));
        if (script || lim) append(operand, script_operand(stops));
        continue;
      }
      std::optional<MNode> base;
      if (whole) {
        if (operand.size() == 1) {
          base = std::move(operand[0]);
        } else if (operand.size() >= 2) {
          std::vector<MList> one;
          one.push_back(std::move(operand));
          base = MNode{make_delim(std::nullopt, std::nullopt, std::move(one))};
          std::get<Delim>(base->v).sep.reset();
        }
        operand.clear();
      } else if (!operand.empty()) {
        base = std::move(operand.back());
        operand.pop_back();
      }
      ++pos;
      if (script) {
        operand.push_back(attach_script(std::move(base), c == U'^', script_operand(stops)));
      } else if (lim) {
        MList e;
        if (base) e.push_back(std::move(*base));
        MList l = script_operand(stops);
        operand.push_back(MNode{Lim{c == U'\u2534', std::move(e), std::move(l)}});
      } else {
        MList e;
        if (base) e = unwrap(std::move(*base));
        operand.push_back(MNode{Acc{c, std::move(e)}});
      }
    }
  }

  MList script_operand(Stops stops) {
    ++steps;
    if (over()) return rest();
    Deeper deeper(depth);
    MList out;
    if (!more()) return out;
    char32_t c = peek();
    if (c == U'(' || c == U'\u3016') {
      ++pos;
      Delim g = group(c, c == U'(' ? U")" : U"\u3017");
      if (g.elems.size() == 1 && (c == U'\u3016' || g.end == U')'))
        out = std::move(g.elems[0]);
      else
        out.push_back(MNode{std::move(g)});
      return out;
    }
    if (in(U"[{\u00AF\u3008\u2308\u230A\u27E6\u27E8\u27E1\u2581\u2588\u25A0\u25A1\u25AD", c) || is_nary(c) ||
        in(kRoots, c) || in(kOverUnder, c))
      return atom(stops);
    if (in(kSigns, c) && pos + 1 < end && !is_boundary(peek_at(pos + 1))) {
      ++pos;
      out.push_back(text(c));
      append(out, script_operand(stops));
      return out;
    }
    if (is_digit(c)) {
      size_t q = pos;
      while (q < end && (is_digit(input.cs[q]) || input.cs[q] == U'.')) ++q;
      out.push_back(run_of(std::u32string_view(input.cs).substr(pos, q - pos)));
      pos = q;
      return out;
    }
    if (is_letter(c)) {
      out.push_back(text(c));
      ++pos;
      return out;
    }
    if (c == U' ' || ends(c, stops) || in(kClosing, c)) return out;
    ++pos;
    out.push_back(text(c));
    return out;
  }

  Delim group(std::optional<char32_t> open, Stops closes) {
    std::u32string stops(closes);
    stops += U"\u2524\u2502";
    std::vector<MList> elems;
    std::optional<char32_t> close;
    for (;;) {
      elems.push_back(expr(stops));
      if (!more()) break;
      char32_t c = peek();
      if (c == U'\u2502') {
        ++pos;
        ++steps;
        if (over()) break;
        continue;
      }
      if (c == U'\u2524') {
        ++pos;
        break;
      }
      if (in(closes, c)) {
        ++pos;
        close = c;
      }
      break;
    }
    std::optional<char32_t> beg = open == U'\u3016' ? std::nullopt : open;
    if (close == U'\u3017') close.reset();
    return make_delim(beg, close, std::move(elems));
  }

  std::optional<Delim> explicit_group() {
    size_t at = pos - 1;
    uint32_t m = input.match[at];
    if (m == kNone || m >= end) return std::nullopt;
    size_t b = pos, e = m;
    pos = m + 1;
    std::optional<char32_t> beg, close;
    if (b < e && in(kFences, input.cs[b])) beg = input.cs[b++];
    if (b < e && in(kFences, input.cs[e - 1])) {
      char32_t last = input.cs[e - 1];
      bool keep = false;
      if (size_t k = kClosePairs.find(last); k != std::u32string_view::npos && last != U'\u3009' && last != U'\u3017') {
        char32_t opener = kOpenPairs[k];
        long bal = 0;
        for (size_t i = b; i < e - 1; ++i) bal += input.cs[i] == opener ? 1 : input.cs[i] == last ? -1 : 0;
        keep = bal > 0;
      }
      if (!keep) {
        close = last;
        --e;
      }
    }
    P sub{input, b, e, depth + 1, steps, 0};
    std::vector<MList> elems(1);
    while (sub.more() && !sub.over()) {
      append(elems.back(), sub.expr(U"\u2502"));
      if (!sub.more()) break;
      char32_t c = sub.peek();
      ++sub.pos;
      if (c == U'\u2502')
        elems.emplace_back();
      else
        elems.back().push_back(text(c));
    }
    return make_delim(beg, close, std::move(elems));
  }

  static MNode grid(bool matrix, MList nodes) {
    std::vector<std::vector<MList>> rows(1, std::vector<MList>(1));
    for (auto& n : nodes) {
      const auto* r = std::get_if<MRun>(&n.v);
      if (r && r->text == "@") {
        rows.emplace_back(1);
      } else if (r && matrix && r->text == "&") {
        rows.back().emplace_back();
      } else {
        rows.back().back().push_back(std::move(n));
      }
    }
    if (matrix) {
      Matrix m;
      m.rows = std::move(rows);
      return MNode{std::move(m)};
    }
    EqArr a;
    for (auto& row : rows) a.rows.push_back(std::move(row[0]));
    return MNode{std::move(a)};
  }
};

}  // namespace

bool is_boundary(char32_t c) {
  static constexpr std::u32string_view singles =
      U" #&)*+,-/:;<=>@]}\u00A6\u00B1\u00B7\u00D7\u00F7\u2044\u2061\u2215\u2309\u230B\u2502\u2524\u2592\u27E7\u27E9"
      U"\u3009\u3017\u21A0\u21A6\u21DD\u22A5\u22B8\u27FC\u2A3F\u2A7D\u2A7E";
  static constexpr std::pair<char32_t, char32_t> ranges[] = {
      {0x2190, 0x2199}, {0x219C, 0x219E}, {0x21A2, 0x21A3}, {0x21A9, 0x21AD}, {0x21B0, 0x21B1}, {0x21B6, 0x21B7},
      {0x21BA, 0x21C4}, {0x21C6, 0x21CC}, {0x21D0, 0x21D5}, {0x21DA, 0x21DB}, {0x2208, 0x2209}, {0x220B, 0x220C},
      {0x2212, 0x2214}, {0x2216, 0x2219}, {0x221D, 0x221D}, {0x2223, 0x222A}, {0x2234, 0x2238}, {0x223A, 0x223C},
      {0x2240, 0x2241}, {0x2243, 0x2245}, {0x2247, 0x2249}, {0x224D, 0x2257}, {0x2259, 0x225A}, {0x225C, 0x2262},
      {0x2264, 0x226B}, {0x226D, 0x2273}, {0x2276, 0x2277}, {0x227A, 0x227D}, {0x2280, 0x228B}, {0x228E, 0x229B},
      {0x229E, 0x22A3}, {0x22A8, 0x22AA}, {0x22AC, 0x22AF}, {0x22B2, 0x22B5}, {0x22BB, 0x22BD}, {0x22C4, 0x22C6},
      {0x22C8, 0x22CC}, {0x22CE, 0x22D3}, {0x22D8, 0x22D9}, {0x22E0, 0x22E3}, {0x22E6, 0x22ED}, {0x27F5, 0x27FA}};
  if (in(singles, c)) return true;
  for (auto [a, b] : ranges)
    if (c >= a && c <= b) return true;
  return false;
}

MNode text(char32_t c) { return run_of(std::u32string_view(&c, 1)); }

MList clean(MList nodes) {
  MList out;
  out.reserve(nodes.size());
  for (auto& n : nodes) {
    if (const auto* r = std::get_if<MRun>(&n.v)) {
      bool placeholder = true;
      for (size_t i = 0; i < r->text.size() && placeholder; i += 3) placeholder = r->text.compare(i, 3, "\u2B1A") == 0;
      if (r->text == " " || placeholder) continue;
      out.push_back(std::move(n));
    } else {
      out.push_back(map_args(std::move(n), clean));
    }
  }
  return merge_runs(std::move(out));
}

MList parse(std::string_view text_in) {
  Input input(text_in);
  size_t steps = 0;
  P p{input, 0, input.cs.size(), 0, steps, 0};
  MList out;
  if (p.more()) {
    append(out, p.expr({}));
    while (p.more()) {
      out.push_back(text(p.peek()));
      ++p.pos;
      append(out, p.expr({}));
    }
  }
  out = clean(std::move(out));
  if (has_number_mark(out) || std::any_of(out.begin(), out.end(), [](const MNode& n) {
        const auto* r = std::get_if<MRun>(&n.v);
        return r && r->text.find('#') != std::string::npos;
      })) {
    EqArr a;
    a.rows.push_back(std::move(out));
    MList one;
    one.push_back(MNode{std::move(a)});
    return one;
  }
  return out;
}

}  // namespace folimo::doc::math_linear
