// The LaTeX reader: tokens first, then one forward pass over them.
#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "base/utf8.h"
#include "doc/math_latex.h"
#include "doc/math_linear.h"
#include "doc/math_symbols.h"
#include "doc/math_tree.h"

namespace folimo::doc::math_latex {

using namespace math;

namespace {

constexpr std::string_view kFunctionNames[] = {
    "arccos", "arccot", "arccsc", "arcsec", "arcsin", "arctan", "arg", "cos", "cosh", "cot",
    "coth",   "csc",    "csch",   "deg",    "det",    "dim",    "exp", "gcd", "hom",  "inf",
    "ker",    "lg",     "lim",    "liminf", "limsup", "ln",     "log", "max", "min",  "mod",
    "Pr",     "sec",    "sech",   "sin",    "sinh",   "sup",    "tan", "tanh"};

// Functions whose subscript sits under the name.
constexpr std::string_view kLimitFunctions[] = {"lim", "max", "min",    "sup",    "inf",
                                                "det", "gcd", "liminf", "limsup", "Pr"};

template <size_t N>
bool among(std::string_view s, const std::string_view (&list)[N]) {
  return std::find(std::begin(list), std::end(list), s) != std::end(list);
}

enum class K : uint8_t { Open, Close, Sup, Sub, Amp, Row, Char, Cmd };

struct Tok {
  K k;
  char32_t c = 0;
  std::string name;  // a command's name, without the backslash
};

Tok tok(K k, char32_t c = 0) { return Tok{k, c, {}}; }

bool ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool space(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string utf8_of(char32_t c) {
  std::string s;
  base::utf8::append(s, c);
  return s;
}

std::u32string decode_capped(std::string_view s) {
  std::u32string out;
  size_t i = 0;
  while (i < s.size() && out.size() < kMaxChars) {
    if (auto d = base::utf8::decode(s, i)) {
      out.push_back(d->cp);
      i += d->len;
    } else {
      out.push_back(U'\uFFFD');
      ++i;
    }
  }
  return out;
}

bool starts_text_group(std::string_view name) {
  return name == "text" || name == "mbox" || name == "textrm" || name == "textbf" || name == "textit" ||
         name == "textnormal";
}

std::vector<Tok> tokenize(std::u32string_view s) {
  std::vector<Tok> toks;
  bool text = false, pending = false;
  size_t braces = 0;
  size_t i = 0;
  while (i < s.size()) {
    char32_t c = s[i];
    if (c == '\\') {
      if (i + 1 >= s.size()) break;  // a trailing backslash is dropped
      char32_t d = s[i + 1];
      if (ascii_letter(d)) {
        size_t j = i + 1;
        std::string name;
        while (j < s.size() && ascii_letter(s[j])) name.push_back(char(s[j++]));
        pending = !text && starts_text_group(name);
        toks.push_back({K::Cmd, 0, std::move(name)});
        i = j;
      } else if (d == '\\') {
        toks.push_back(tok(K::Row));
        i += 2;
      } else {
        pending = false;
        toks.push_back({K::Cmd, 0, utf8_of(d)});
        i += 2;
      }
      continue;
    }
    ++i;
    if (text) {
      if (space(c)) {
        if (toks.empty() || toks.back().k != K::Char || toks.back().c != U' ') toks.push_back(tok(K::Char, U' '));
        continue;
      }
      if (c == '{') {
        toks.push_back(tok(K::Open));
        if (braces < SIZE_MAX) ++braces;
        continue;
      }
      if (c == '}') {
        toks.push_back(tok(K::Close));
        if (braces == 0)
          text = false;
        else
          --braces;
        continue;
      }
    } else {
      if (space(c)) continue;
      if (c == '{') {
        toks.push_back(tok(K::Open));
        if (pending) text = true, braces = 0;
        pending = false;
        continue;
      }
      if (c == '}') {
        toks.push_back(tok(K::Close));
        pending = false;
        continue;
      }
      pending = false;
    }
    switch (c) {
      case '^':
        toks.push_back(tok(K::Sup));
        break;
      case '_':
        toks.push_back(tok(K::Sub));
        break;
      case '&':
        toks.push_back(tok(K::Amp));
        break;
      case '~':
        toks.push_back(tok(K::Char, U'\u00A0'));
        break;
      default:
        toks.push_back(tok(K::Char, c));
    }
  }
  return toks;
}

MNode run(std::string text, std::optional<MSty> sty = std::nullopt) {
  MRun r = MRun::make(std::move(text));
  r.sty = sty;
  return MNode{std::move(r)};
}

bool is_nary_char(char32_t c) {
  return c == 0x220F || c == 0x2210 || c == 0x2211 || (c >= 0x222B && c <= 0x2233) || (c >= 0x22C0 && c <= 0x22C3) ||
         c == 0x2A00 || c == 0x2A01 || c == 0x2A02 || c == 0x2A04 || c == 0x2A06 || c == 0x2A0C;
}

// Characters that end an n-ary operator's operand: operators, relations, arrows.
bool ends_operand(char32_t c) {
  static constexpr std::pair<char32_t, char32_t> kRanges[] = {
      {'&', '&'},       {'*', '+'},       {',', '-'},       {':', ';'},       {'<', '>'},       {0xB1, 0xB1},
      {0xB7, 0xB7},     {0xD7, 0xD7},     {0xF7, 0xF7},     {0x2190, 0x2199}, {0x219C, 0x219E}, {0x21A0, 0x21A0},
      {0x21A2, 0x21A3}, {0x21A6, 0x21A6}, {0x21A9, 0x21AD}, {0x21B0, 0x21B1}, {0x21B6, 0x21B7}, {0x21BA, 0x21C4},
      {0x21C6, 0x21CC}, {0x21D0, 0x21D5}, {0x21DA, 0x21DB}, {0x21DD, 0x21DD}, {0x2208, 0x2209}, {0x220B, 0x220C},
      {0x2212, 0x2214}, {0x2216, 0x2219}, {0x221D, 0x221D}, {0x2223, 0x222A}, {0x2234, 0x2238}, {0x223A, 0x223C},
      {0x2240, 0x2241}, {0x2243, 0x2245}, {0x2247, 0x2249}, {0x224D, 0x2257}, {0x2259, 0x225A}, {0x225C, 0x2262},
      {0x2264, 0x226B}, {0x226D, 0x2273}, {0x2276, 0x2277}, {0x227A, 0x227D}, {0x2280, 0x228B}, {0x228E, 0x229B},
      {0x229E, 0x22A3}, {0x22A5, 0x22A5}, {0x22A8, 0x22AA}, {0x22AC, 0x22AF}, {0x22B2, 0x22B5}, {0x22B8, 0x22B8},
      {0x22BB, 0x22BD}, {0x22C4, 0x22C6}, {0x22C8, 0x22CC}, {0x22CE, 0x22D3}, {0x22D8, 0x22D9}, {0x22E0, 0x22E3},
      {0x22E6, 0x22ED}, {0x27F5, 0x27FA}, {0x27FC, 0x27FC}, {0x2A3F, 0x2A3F}, {0x2A7D, 0x2A7E}};
  for (auto [lo, hi] : kRanges)
    if (c >= lo && c <= hi) return true;
  return false;
}

bool stops_operand(const MNode& n) {
  const auto* r = std::get_if<MRun>(&n.v);
  if (!r || r->text.empty()) return false;
  auto d = base::utf8::decode(r->text, 0);
  return d && ends_operand(d->cp);
}

MList nary_operands(MList list, size_t level) {
  MList out;
  out.reserve(list.size());
  for (size_t i = 0; i < list.size();) {
    auto* op = std::get_if<Nary>(&list[i].v);
    if (!op || !op->e.empty() || level >= kMaxOperandLevel) {
      out.push_back(std::move(list[i++]));
      continue;
    }
    size_t j = i + 1;
    while (j < list.size() && !stops_operand(list[j])) ++j;
    MList taken(std::make_move_iterator(list.begin() + long(i) + 1), std::make_move_iterator(list.begin() + long(j)));
    taken = math_linear::merge_runs(nary_operands(std::move(taken), level + 1));
    MNode opn = std::move(list[i]);
    if (std::any_of(taken.begin(), taken.end(), math_linear::too_deep)) {
      out.push_back(std::move(opn));
      for (auto& t : taken) out.push_back(std::move(t));
    } else {
      std::get<Nary>(opn.v).e = std::move(taken);
      out.push_back(std::move(opn));
    }
    i = j;
  }
  return out;
}

MNode script(std::optional<MNode> base, bool sup, MList arg) {
  if (base) {
    if (auto* s = std::get_if<Script>(&base->v)) {
      if (s->kind == ScriptKind::sub && sup) {
        s->kind = ScriptKind::subSup;
        s->sup = std::move(arg);
        return std::move(*base);
      }
      if (s->kind == ScriptKind::sup && !sup) {
        s->kind = ScriptKind::subSup;
        s->sub = std::move(arg);
        return std::move(*base);
      }
    }
    if (auto* n = std::get_if<Nary>(&base->v); n && n->e.empty()) {
      (sup ? n->sup : n->sub) = std::move(arg);
      (sup ? n->sup_hide : n->sub_hide) = false;
      return std::move(*base);
    }
  }
  Script s;
  s.kind = sup ? ScriptKind::sup : ScriptKind::sub;
  if (base) s.base.push_back(std::move(*base));
  (sup ? s.sup : s.sub) = std::move(arg);
  return MNode{std::move(s)};
}

MList restyle(MList l, std::optional<MSty> sty, MScr scr) { return math::restyler(sty, scr, false)(std::move(l)); }

MList join_cells(std::vector<MList> cells) {
  MList row;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i) row.push_back(run("&"));
    for (auto& n : cells[i]) row.push_back(std::move(n));
  }
  return math_linear::merge_runs(std::move(row));
}

struct Lp {
  std::vector<Tok> toks;
  size_t pos = 0;
  size_t depth = 0;

  bool at_end() const { return pos >= toks.size(); }
  const Tok* peek() const { return at_end() ? nullptr : &toks[pos]; }
  bool next_is(K k) const { return !at_end() && toks[pos].k == k; }
  bool next_cmd(std::string_view name) const { return next_is(K::Cmd) && toks[pos].name == name; }
  void skip_close() {
    if (next_is(K::Close)) ++pos;
  }
  static bool ends_seq(const Tok& t) {
    return t.k == K::Close || t.k == K::Amp || t.k == K::Row ||
           (t.k == K::Cmd && (t.name == "end" || t.name == "right" || t.name == "middle"));
  }

  MList seq() {
    if (++depth > kMaxDepth) {
      pos = toks.size();
      --depth;
      return {};
    }
    size_t level = depth;
    MList out;
    while (!at_end() && !ends_seq(toks[pos])) {
      const Tok& t = toks[pos];
      if (t.k == K::Sup || t.k == K::Sub) {
        bool sup = t.k == K::Sup;
        ++pos;
        MList a = arg();
        if (!out.empty() && math_linear::too_deep(out.back())) {
          for (auto& n : a) out.push_back(std::move(n));
        } else {
          std::optional<MNode> base;
          if (!out.empty()) {
            base = std::move(out.back());
            out.pop_back();
          }
          out.push_back(script(std::move(base), sup, std::move(a)));
        }
      } else if (t.k == K::Cmd && (t.name == "limits" || t.name == "nolimits")) {
        bool limits = t.name == "limits";
        ++pos;
        if (!out.empty())
          if (auto* n = std::get_if<Nary>(&out.back().v)) n->lim_loc = limits ? LimLoc::undOvr : LimLoc::subSup;
      } else if (t.k == K::Cmd && (t.name == "textstyle" || t.name == "displaystyle")) {
        ++pos;
      } else if (prescript_ahead()) {
        out.push_back(prescript());
      } else {
        for (auto& n : atom()) out.push_back(std::move(n));
      }
    }
    --depth;
    return nary_operands(std::move(out), level);
  }

  // "{}_{a}^{b}{x}", the form the writer gives a prescript.
  bool prescript_ahead() const {
    if (pos + 3 >= toks.size() || toks[pos].k != K::Open || toks[pos + 1].k != K::Close || toks[pos + 2].k != K::Sub)
      return false;
    size_t q = after_arg(pos + 3);
    return q < toks.size() && toks[q].k == K::Sup;
  }
  // The token after a group or single-token argument starting at p.
  size_t after_arg(size_t p) const {
    if (p >= toks.size() || toks[p].k != K::Open) return p + 1;
    size_t level = 0;
    for (; p < toks.size(); ++p) {
      if (toks[p].k == K::Open) ++level;
      if (toks[p].k == K::Close && --level == 0) return p + 1;
    }
    return p;
  }
  MNode prescript() {
    pos += 3;  // "{", "}", "_"
    Script s;
    s.kind = ScriptKind::pre;
    s.sub = arg();
    if (next_is(K::Sup)) {
      ++pos;
      s.sup = arg();
    }
    s.base = arg();
    return MNode{std::move(s)};
  }

  MList atom() {
    if (++depth > kMaxDepth) {
      pos = toks.size();
      --depth;
      return {};
    }
    MList r = atom_inner();
    --depth;
    return r;
  }

  MList atom_inner() {
    if (at_end()) return {};
    Tok t = toks[pos++];
    switch (t.k) {
      case K::Open: {
        MList r = seq();
        skip_close();
        return r;
      }
      case K::Char:
        return {run(utf8_of(t.c))};
      case K::Cmd:
        return command(t.name);
      default:
        return {};
    }
  }

  MList arg() {
    if (at_end()) return {};
    if (next_is(K::Open)) {
      ++pos;
      MList r = seq();
      skip_close();
      return r;
    }
    return atom();
  }

  std::optional<MList> opt() {
    if (!(next_is(K::Char) && toks[pos].c == U'[')) return std::nullopt;
    ++pos;
    std::vector<Tok> inner;
    long level = 0;
    while (!at_end()) {
      const Tok& t = toks[pos];
      if (t.k == K::Char && t.c == U']' && level == 0) {
        ++pos;
        break;
      }
      if (t.k == K::Open) ++level;
      if (t.k == K::Close) --level;
      inner.push_back(t);
      ++pos;
    }
    Lp sub{std::move(inner), 0, depth};
    return sub.seq();
  }

  std::string raw_arg() {
    std::string out;
    if (next_is(K::Char)) {
      base::utf8::append(out, toks[pos++].c);
      return out;
    }
    if (!next_is(K::Open)) return out;
    ++pos;
    size_t level = 0;
    while (!at_end()) {
      const Tok& t = toks[pos++];
      switch (t.k) {
        case K::Open:
          ++level;
          out += '{';
          break;
        case K::Close:
          if (level == 0) return out;
          --level;
          out += '}';
          break;
        case K::Char:
          base::utf8::append(out, t.c);
          break;
        case K::Sup:
          out += '^';
          break;
        case K::Sub:
          out += '_';
          break;
        case K::Amp:
          out += '&';
          break;
        case K::Row:
          out += '\n';
          break;
        case K::Cmd: {
          bool letters = std::all_of(t.name.begin(), t.name.end(), [](char c) { return ascii_letter(char32_t(c)); });
          if (t.name == " ") {
            out += "  ";
          } else if (letters) {
            if (auto s = math_symbols::symbol(t.name))
              base::utf8::append(out, *s);
            else
              out += t.name;
            if (pos + 1 < toks.size() && toks[pos].k == K::Open && toks[pos + 1].k == K::Close) pos += 2;
          } else {
            out += t.name;
          }
          break;
        }
      }
    }
    return out;
  }

  std::optional<char32_t> delim() {
    if (at_end()) return std::nullopt;
    const Tok& t = toks[pos++];
    if (t.k == K::Char) return t.c == U'.' ? std::nullopt : std::optional<char32_t>(t.c);
    if (t.k != K::Cmd) return std::nullopt;
    if (t.name == "{") return U'{';
    if (t.name == "}") return U'}';
    if (t.name == "|") return U'\u2016';
    return math_symbols::symbol(t.name);
  }

  MList environment(std::string name) {
    std::vector<std::vector<MList>> rows(1);
    for (;;) {
      rows.back().push_back(seq());
      if (at_end()) break;
      const Tok& t = toks[pos];
      if (t.k == K::Row) {
        ++pos;
        rows.emplace_back();
      } else if (t.k == K::Cmd && t.name == "end") {
        ++pos;
        raw_arg();
        break;
      } else {
        ++pos;  // "&", a stray "}", \right or \middle: the next cell
      }
    }
    if (rows.size() > 1 &&
        std::all_of(rows.back().begin(), rows.back().end(), [](const MList& c) { return c.empty(); }))
      rows.pop_back();
    while (!name.empty() && name.back() == '*') name.pop_back();

    auto matrix = [&] {
      Matrix m;
      m.rows = std::move(rows);
      return MNode{std::move(m)};
    };
    auto eqarr = [&] {
      EqArr a;
      for (auto& r : rows) a.rows.push_back(join_cells(std::move(r)));
      return MNode{std::move(a)};
    };
    auto fenced = [](MNode inner, std::optional<char32_t> beg, std::optional<char32_t> end) {
      Delim d;
      d.beg = beg;
      d.end = end;
      d.grow = true;
      d.elems.push_back({std::move(inner)});
      return MNode{std::move(d)};
    };
    if (name == "matrix" || name == "smallmatrix" || name == "array") return {matrix()};
    static constexpr std::pair<std::string_view, std::pair<char32_t, char32_t>> kFenced[] = {
        {"pmatrix", {U'(', U')'}},
        {"bmatrix", {U'[', U']'}},
        {"Bmatrix", {U'{', U'}'}},
        {"vmatrix", {U'|', U'|'}},
        {"Vmatrix", {U'\u2016', U'\u2016'}}};
    for (auto [env, pair] : kFenced)
      if (name == env) return {fenced(matrix(), pair.first, pair.second)};
    if (name == "cases" || name == "dcases") return {fenced(eqarr(), U'{', std::nullopt)};
    if (name == "rcases") return {fenced(eqarr(), std::nullopt, U'}')};
    return {eqarr()};
  }

  MList apply(MList name) {
    MList a = atom();
    while (next_is(K::Sup) || next_is(K::Sub)) {
      bool sup = toks[pos++].k == K::Sup;
      MList s = arg();
      if (std::any_of(a.begin(), a.end(), math_linear::too_deep)) {
        for (auto& n : s) a.push_back(std::move(n));
        continue;
      }
      MNode base;
      if (a.size() == 1) {
        base = std::move(a[0]);
      } else {
        Delim d;
        d.grow = true;
        d.elems.push_back(std::move(a));
        base = MNode{std::move(d)};
      }
      a = MList{script(std::move(base), sup, std::move(s))};
    }
    if (a.empty()) return name;
    Func f;
    f.name = std::move(name);
    f.e = std::move(a);
    return {MNode{std::move(f)}};
  }

  MList command(const std::string& name);
};

constexpr std::pair<std::string_view, char32_t> kAccents[] = {{"hat", 0x0302},
                                                              {"widehat", 0x0302},
                                                              {"tilde", 0x0303},
                                                              {"widetilde", 0x0303},
                                                              {"dot", 0x0307},
                                                              {"ddot", 0x0308},
                                                              {"dddot", 0x20DB},
                                                              {"bar", 0x0305},
                                                              {"vec", 0x20D7},
                                                              {"overrightarrow", 0x20D7},
                                                              {"check", 0x030C},
                                                              {"breve", 0x0306},
                                                              {"acute", 0x0301},
                                                              {"grave", 0x0300},
                                                              {"mathring", 0x030A},
                                                              {"overleftarrow", 0x20D6},
                                                              {"overleftrightarrow", 0x20E1}};

constexpr std::pair<std::string_view, std::pair<char32_t, bool>> kGroups[] = {{"overbrace", {0x23DE, true}},
                                                                              {"overparen", {0x23DC, true}},
                                                                              {"underbrace", {0x23DF, false}},
                                                                              {"underparen", {0x23DD, false}}};

constexpr std::string_view kBigs[] = {"big",  "Big",  "bigl",  "Bigl",  "bigr",  "Bigr",
                                      "bigg", "Bigg", "biggl", "Biggl", "biggr", "Biggr"};

MList Lp::command(const std::string& name) {
  auto one = [](auto v) { return MList{MNode{std::move(v)}}; };
  if (name == "frac" || name == "dfrac" || name == "tfrac" || name == "cfrac" || name == "sfrac") {
    Frac f;
    f.kind = name == "sfrac" ? FracKind::skewed : FracKind::bar;
    f.num = arg();
    f.den = arg();
    return one(std::move(f));
  }
  if (name == "genfrac") {
    // \genfrac{left}{right}{thickness}{style}{num}{den}: a zero thickness has no bar.
    raw_arg();
    raw_arg();
    std::string thickness = raw_arg();
    raw_arg();
    Frac f;
    f.kind = thickness.starts_with('0') ? FracKind::noBar : FracKind::bar;
    f.num = arg();
    f.den = arg();
    return one(std::move(f));
  }
  if (name == "binom" || name == "dbinom" || name == "tbinom") {
    Frac f;
    f.kind = FracKind::noBar;
    f.num = arg();
    f.den = arg();
    Delim d;
    d.beg = U'(';
    d.end = U')';
    d.grow = true;
    d.elems.push_back({MNode{std::move(f)}});
    return one(std::move(d));
  }
  if (name == "sqrt") {
    Rad r;
    if (auto d = opt()) r.deg = std::move(*d);
    r.deg_hide = r.deg.empty();
    r.e = arg();
    return one(std::move(r));
  }
  if (name == "left") {
    Delim d;
    d.grow = true;
    d.beg = delim();
    d.elems.push_back(seq());
    while (next_cmd("middle")) {
      ++pos;
      d.sep = delim().value_or(U'|');
      d.elems.push_back(seq());
    }
    if (next_cmd("right")) {
      ++pos;
      d.end = delim();
    } else if (next_is(K::Cmd)) {
      ++pos;
    }
    return one(std::move(d));
  }
  if (among(name, kBigs)) {
    auto c = delim();
    if (!c) return {};
    return {run(utf8_of(*c))};
  }
  for (auto [n, chr] : kAccents)
    if (name == n) {
      Acc a;
      a.chr = chr;
      a.e = arg();
      return one(std::move(a));
    }
  if (name == "overline" || name == "underline") {
    Bar b;
    b.top = name == "overline";
    b.e = arg();
    return one(std::move(b));
  }
  for (auto [n, g] : kGroups)
    if (name == n) {
      GroupChr gc;
      gc.chr = g.first;
      gc.top = g.second;
      gc.e = arg();
      MNode node{std::move(gc)};
      if (next_is(g.second ? K::Sup : K::Sub)) {
        ++pos;
        Lim l;
        l.upper = g.second;
        l.e.push_back(std::move(node));
        l.lim = arg();
        return one(std::move(l));
      }
      return {std::move(node)};
    }
  if (name == "overset" || name == "stackrel" || name == "underset") {
    Lim l;
    l.upper = name != "underset";
    l.lim = arg();
    l.e = arg();
    return one(std::move(l));
  }
  if (name == "fbox" || name == "boxed") {
    BorderBox b;
    b.e = arg();
    return one(std::move(b));
  }
  if (name == "mathord") {
    // The writer's form of a grouping box.
    Boxed b;
    b.e = arg();
    return one(std::move(b));
  }
  if (name == "phantom") {
    Phant p;
    p.show = false;
    p.e = arg();
    return one(std::move(p));
  }
  if (name == "text" || name == "mbox" || name == "textrm" || name == "textnormal" || name == "textbf" ||
      name == "textit") {
    MRun r = MRun::make(raw_arg());
    r.nor = true;
    r.sty = name == "textbf" ? MSty::bold : name == "textit" ? MSty::italic : MSty::plain;
    return {MNode{std::move(r)}};
  }
  static constexpr std::pair<std::string_view, MSty> kStyles[] = {
      {"mathrm", MSty::plain}, {"rm", MSty::plain},      {"mathbf", MSty::bold},
      {"bf", MSty::bold},      {"mathit", MSty::italic}, {"boldsymbol", MSty::boldItalic},
      {"bm", MSty::boldItalic}};
  for (auto [n, sty] : kStyles)
    if (name == n) return restyle(arg(), sty, MScr::roman);
  static constexpr std::pair<std::string_view, MScr> kFonts[] = {
      {"mathcal", MScr::script},      {"mathscr", MScr::script},   {"mathfrak", MScr::fraktur},
      {"mathbb", MScr::doubleStruck}, {"mathsf", MScr::sansSerif}, {"mathtt", MScr::monospace}};
  for (auto [n, scr] : kFonts)
    if (name == n) return restyle(arg(), std::nullopt, scr);
  if (name == "operatorname") return apply({run(raw_arg(), MSty::plain)});
  if (name == "begin") {
    std::string env = raw_arg();
    auto b = env.find_first_not_of(" \t\r\n");
    auto e = env.find_last_not_of(" \t\r\n");
    return environment(b == std::string::npos ? std::string() : env.substr(b, e - b + 1));
  }
  static constexpr std::pair<std::string_view, std::string_view> kSpaces[] = {
      {" ", " "},      {",", "\u2009"},          {"thinspace", "\u2009"},
      {":", "\u205F"}, {">", "\u205F"},          {"medspace", "\u205F"},
      {";", "\u2005"}, {"thickspace", "\u2005"}, {"qquad", "\u2003\u2003"},
      {"|", "\u2016"}};
  for (auto [n, text] : kSpaces)
    if (name == n) return {run(std::string(text))};
  if (name == "!" || name == "negthinspace") return {};
  if (name == "#") {
    MRun r = MRun::make("#");
    r.lit = true;
    return {MNode{std::move(r)}};
  }
  if (name == "$" || name == "%" || name == "&" || name == "_" || name == "{" || name == "}") return {run(name)};

  if (is_function_name(name)) {
    MNode fname = run(name, MSty::plain);
    if (among(name, kLimitFunctions) && next_is(K::Sub)) {
      ++pos;
      Lim l;
      l.e.push_back(std::move(fname));
      l.lim = arg();
      fname = MNode{std::move(l)};
    } else if (next_is(K::Sup) || next_is(K::Sub)) {
      bool sup = toks[pos++].k == K::Sup;
      fname = script(std::move(fname), sup, arg());
    }
    return apply({std::move(fname)});
  }
  if (auto c = math_symbols::symbol(name)) {
    if (is_nary_char(*c)) {
      Nary n;
      n.chr = *c;
      n.sub_hide = n.sup_hide = true;
      return one(std::move(n));
    }
    return {run(utf8_of(*c))};
  }
  return {run("\\" + name)};
}

}  // namespace

bool is_function_name(std::string_view name) { return among(name, kFunctionNames); }

std::span<const std::string_view> function_names() { return kFunctionNames; }

MList parse_latex(std::string_view source) {
  Lp p{tokenize(decode_capped(source))};
  MList out;
  while (!p.at_end()) {
    for (auto& n : p.seq()) out.push_back(std::move(n));
    if (p.at_end()) break;
    if (p.toks[p.pos].k == K::Amp) out.push_back(run("&"));
    ++p.pos;  // the token that ended the sequence: a stray "}", row break, \end, \right or \middle
  }
  out = math_linear::merge_runs(std::move(out));
  if (math_linear::has_number_mark(out)) {
    EqArr a;
    a.rows.push_back(std::move(out));
    out = MList{MNode{std::move(a)}};
  }
  return out;
}

}  // namespace folimo::doc::math_latex
