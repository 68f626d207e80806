#include "docx/write/math.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "base/utf8.h"
#include "docx/read/math.h"
#include "docx/write/props.h"

namespace folimo::docx::write::math {

namespace m = doc::math;

namespace {

constexpr std::string_view kCtrlPr =
    "<m:ctrlPr><w:rPr><w:rFonts w:ascii=\"Cambria Math\" w:hAnsi=\"Cambria Math\"/><w:i/></w:rPr></m:ctrlPr>";

std::string utf8_of(char32_t c) {
  std::string s;
  base::utf8::append(s, c);
  return s;
}

void flag(xml::W& w, std::string_view name, bool on) {
  if (on) w.empty(name, {{"m:val", "1"}});
}

void arg(xml::W& w, std::string_view name, const m::MList& nodes, size_t depth) {
  if (nodes.empty() || depth + 1 > kMaxDepth) {
    w.empty(name);
    return;
  }
  w.open(name);
  arg_inner(w, nodes, depth + 1);
  w.close(name);
}

// A properties element holding `inner` and the ctrlPr block.
template <class F>
void pr(xml::W& w, std::string_view name, F&& inner) {
  w.open(name);
  inner();
  w.raw(kCtrlPr);
  w.close(name);
}

void run(xml::W& w, const m::MRun& r) {
  w.open("m:r");
  bool rpr = r.sty || (r.scr != m::MScr::roman) || r.nor || r.lit || r.brk;
  if (rpr) {
    w.open("m:rPr");
    if (r.lit) w.empty("m:lit");
    if (r.nor) w.empty("m:nor");
    static constexpr std::string_view kScr[] = {"roman",         "script",     "fraktur",
                                                "double-struck", "sans-serif", "monospace"};
    if (r.scr != m::MScr::roman) w.empty("m:scr", {{"m:val", std::string(kScr[static_cast<size_t>(r.scr)])}});
    static constexpr std::string_view kSty[] = {"p", "b", "i", "bi"};
    if (r.sty) w.empty("m:sty", {{"m:val", std::string(kSty[static_cast<size_t>(*r.sty)])}});
    if (r.brk) {
      if (*r.brk != 0)
        w.empty("m:brk", {{"m:alnAt", std::to_string(*r.brk)}});
      else
        w.empty("m:brk");
    }
    w.close("m:rPr");
  }
  w.open("w:rPr");
  std::string font = r.nor && r.font ? *r.font : "Cambria Math";
  w.empty("w:rFonts", {{"w:ascii", font}, {"w:hAnsi", font}});
  if (r.color) w.val("w:color", r.color->hex());
  if (r.size) {
    std::string hp = std::to_string(props::scaled(*r.size, 1, 1638, 2));
    w.val("w:sz", hp);
    w.val("w:szCs", hp);
  }
  w.close("w:rPr");
  w.leaf("m:t", {{"xml:space", "preserve"}}, r.text);
  w.close("m:r");
}

bool row_has_mark(const m::MList& row) {
  for (const auto& n : row)
    if (const auto* r = std::get_if<m::MRun>(&n.v); r && !r->nor && !r->lit && r->text.find('#') != std::string::npos)
      return true;
  return false;
}

void node(xml::W& w, const m::MNode& n, size_t depth) {
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, m::MRun>) {
          run(w, x);
        } else if constexpr (std::is_same_v<T, m::Frac>) {
          w.open("m:f");
          pr(w, "m:fPr", [&] {
            static constexpr std::string_view kType[] = {"", "skw", "lin", "noBar"};
            if (x.kind != m::FracKind::bar)
              w.empty("m:type", {{"m:val", std::string(kType[static_cast<size_t>(x.kind)])}});
          });
          arg(w, "m:num", x.num, depth);
          arg(w, "m:den", x.den, depth);
          w.close("m:f");
        } else if constexpr (std::is_same_v<T, m::Script>) {
          static constexpr std::string_view kEl[] = {"m:sSup", "m:sSub", "m:sSubSup", "m:sPre"};
          std::string el(kEl[static_cast<size_t>(x.kind)]);
          w.open(el);
          pr(w, el + "Pr", [] {});
          switch (x.kind) {
            case m::ScriptKind::sup:
              arg(w, "m:e", x.base, depth);
              arg(w, "m:sup", x.sup, depth);
              break;
            case m::ScriptKind::sub:
              arg(w, "m:e", x.base, depth);
              arg(w, "m:sub", x.sub, depth);
              break;
            case m::ScriptKind::subSup:
              arg(w, "m:e", x.base, depth);
              arg(w, "m:sub", x.sub, depth);
              arg(w, "m:sup", x.sup, depth);
              break;
            case m::ScriptKind::pre:
              arg(w, "m:sub", x.sub, depth);
              arg(w, "m:sup", x.sup, depth);
              arg(w, "m:e", x.base, depth);
              break;
          }
          w.close(el);
        } else if constexpr (std::is_same_v<T, m::Rad>) {
          w.open("m:rad");
          pr(w, "m:radPr", [&] { flag(w, "m:degHide", x.deg_hide); });
          arg(w, "m:deg", x.deg, depth);
          arg(w, "m:e", x.e, depth);
          w.close("m:rad");
        } else if constexpr (std::is_same_v<T, m::Nary>) {
          w.open("m:nary");
          pr(w, "m:naryPr", [&] {
            if (x.chr != U'\u222B') char_prop(w, "m:chr", x.chr);
            if (x.lim_loc) w.empty("m:limLoc", {{"m:val", x.lim_loc == m::LimLoc::undOvr ? "undOvr" : "subSup"}});
            flag(w, "m:grow", x.grow);
            flag(w, "m:subHide", x.sub_hide);
            flag(w, "m:supHide", x.sup_hide);
          });
          arg(w, "m:sub", x.sub, depth);
          arg(w, "m:sup", x.sup, depth);
          arg(w, "m:e", x.e, depth);
          w.close("m:nary");
        } else if constexpr (std::is_same_v<T, m::Delim>) {
          w.open("m:d");
          pr(w, "m:dPr", [&] {
            if (x.beg != U'(') char_prop(w, "m:begChr", x.beg);
            if (x.sep != U'|') char_prop(w, "m:sepChr", x.sep);
            if (x.end != U')') char_prop(w, "m:endChr", x.end);
            if (!x.grow) w.empty("m:grow", {{"m:val", "0"}});
            if (x.shp_match) w.empty("m:shp", {{"m:val", "match"}});
          });
          for (const auto& e : x.elems) arg(w, "m:e", e, depth);
          w.close("m:d");
        } else if constexpr (std::is_same_v<T, m::Func>) {
          w.open("m:func");
          pr(w, "m:funcPr", [] {});
          arg(w, "m:fName", x.name, depth);
          arg(w, "m:e", x.e, depth);
          w.close("m:func");
        } else if constexpr (std::is_same_v<T, m::Lim>) {
          std::string el = x.upper ? "m:limUpp" : "m:limLow";
          w.open(el);
          pr(w, el + "Pr", [] {});
          arg(w, "m:e", x.e, depth);
          arg(w, "m:lim", x.lim, depth);
          w.close(el);
        } else if constexpr (std::is_same_v<T, m::Acc>) {
          w.open("m:acc");
          pr(w, "m:accPr", [&] { char_prop(w, "m:chr", x.chr); });
          arg(w, "m:e", x.e, depth);
          w.close("m:acc");
        } else if constexpr (std::is_same_v<T, m::Bar>) {
          w.open("m:bar");
          pr(w, "m:barPr", [&] { w.empty("m:pos", {{"m:val", x.top ? "top" : "bot"}}); });
          arg(w, "m:e", x.e, depth);
          w.close("m:bar");
        } else if constexpr (std::is_same_v<T, m::BorderBox>) {
          w.open("m:borderBox");
          pr(w, "m:borderBoxPr", [&] {
            static constexpr std::string_view kHide[] = {"m:hideTop", "m:hideBot", "m:hideLeft", "m:hideRight"};
            static constexpr std::string_view kStrike[] = {"m:strikeH", "m:strikeV", "m:strikeBLTR", "m:strikeTLBR"};
            for (size_t i = 0; i < 4; ++i) flag(w, kHide[i], x.hide[i]);
            for (size_t i = 0; i < 4; ++i) flag(w, kStrike[i], x.strike[i]);
          });
          arg(w, "m:e", x.e, depth);
          w.close("m:borderBox");
        } else if constexpr (std::is_same_v<T, m::Boxed>) {
          w.open("m:box");
          pr(w, "m:boxPr", [] {});
          arg(w, "m:e", x.e, depth);
          w.close("m:box");
        } else if constexpr (std::is_same_v<T, m::GroupChr>) {
          w.open("m:groupChr");
          pr(w, "m:groupChrPr", [&] {
            char_prop(w, "m:chr", x.chr);
            w.empty("m:pos", {{"m:val", x.top ? "top" : "bot"}});
            w.empty("m:vertJc", {{"m:val", x.top ? "bot" : "top"}});
          });
          arg(w, "m:e", x.e, depth);
          w.close("m:groupChr");
        } else if constexpr (std::is_same_v<T, m::EqArr>) {
          w.open("m:eqArr");
          bool marks = std::any_of(x.rows.begin(), x.rows.end(), row_has_mark);
          pr(w, "m:eqArrPr", [&] { flag(w, "m:maxDist", marks); });
          for (const auto& r : x.rows) arg(w, "m:e", r, depth);
          w.close("m:eqArr");
        } else if constexpr (std::is_same_v<T, m::Matrix>) {
          size_t cols = 1;
          for (const auto& r : x.rows) cols = std::max(cols, r.size());
          w.open("m:m");
          pr(w, "m:mPr", [&] {
            w.open("m:mcs");
            static constexpr std::string_view kJc[] = {"center", "left", "right"};
            for (size_t i = 0; i < cols; ++i) {
              std::string jc(i < x.col_jc.size() ? kJc[static_cast<size_t>(x.col_jc[i])] : "center");
              w.raw("<m:mc><m:mcPr><m:count m:val=\"1\"/>");
              w.empty("m:mcJc", {{"m:val", jc}});
              w.raw("</m:mcPr></m:mc>");
            }
            w.close("m:mcs");
          });
          for (const auto& r : x.rows) {
            w.open("m:mr");
            for (size_t i = 0; i < cols; ++i) arg(w, "m:e", i < r.size() ? r[i] : m::MList{}, depth);
            w.close("m:mr");
          }
          w.close("m:m");
        } else if constexpr (std::is_same_v<T, m::Phant>) {
          w.open("m:phant");
          pr(w, "m:phantPr", [&] {
            w.empty("m:show", {{"m:val", x.show ? "1" : "0"}});
            flag(w, "m:zeroWid", x.zero_wid);
            flag(w, "m:zeroAsc", x.zero_asc);
            flag(w, "m:zeroDesc", x.zero_desc);
          });
          arg(w, "m:e", x.e, depth);
          w.close("m:phant");
        }
      },
      n.v);
}

void each_run(m::MList& nodes, size_t depth, const std::function<void(m::MRun&)>& f);

void each_in(m::MNode& n, size_t depth, const std::function<void(m::MRun&)>& f) {
  std::visit(
      [&](auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, m::MRun>) {
          f(x);
        } else if constexpr (std::is_same_v<T, m::Frac>) {
          each_run(x.num, depth + 1, f), each_run(x.den, depth + 1, f);
        } else if constexpr (std::is_same_v<T, m::Script>) {
          each_run(x.base, depth + 1, f), each_run(x.sub, depth + 1, f), each_run(x.sup, depth + 1, f);
        } else if constexpr (std::is_same_v<T, m::Rad>) {
          each_run(x.deg, depth + 1, f), each_run(x.e, depth + 1, f);
        } else if constexpr (std::is_same_v<T, m::Nary>) {
          each_run(x.sub, depth + 1, f), each_run(x.sup, depth + 1, f), each_run(x.e, depth + 1, f);
        } else if constexpr (std::is_same_v<T, m::Delim>) {
          for (auto& e : x.elems) each_run(e, depth + 1, f);
        } else if constexpr (std::is_same_v<T, m::Func>) {
          each_run(x.name, depth + 1, f), each_run(x.e, depth + 1, f);
        } else if constexpr (std::is_same_v<T, m::Lim>) {
          each_run(x.e, depth + 1, f), each_run(x.lim, depth + 1, f);
        } else if constexpr (std::is_same_v<T, m::EqArr>) {
          for (auto& r : x.rows) each_run(r, depth + 1, f);
        } else if constexpr (std::is_same_v<T, m::Matrix>) {
          for (auto& r : x.rows)
            for (auto& c : r) each_run(c, depth + 1, f);
        } else {
          each_run(x.e, depth + 1, f);
        }
      },
      n.v);
}

void each_run(m::MList& nodes, size_t depth, const std::function<void(m::MRun&)>& f) {
  if (depth > kMaxDepth) return;
  for (auto& n : nodes) each_in(n, depth, f);
}

const xml::El* omath_of(const xml::El& wrapper) { return wrapper.child("m:oMath"); }

// The colour every run of the kept markup shares; none for a mixture.
std::optional<doc::Rgb> kept_color(std::string_view omml) {
  auto el = xml::parse_ns(wrap_ns(omml));
  if (!el) return std::nullopt;
  const xml::El* om = omath_of(*el);
  if (!om) return std::nullopt;
  m::Math back = read::math::read_omath(*om, m::MathJc::centerGroup);
  std::optional<std::optional<doc::Rgb>> common;
  bool mixed = false;
  each_run(back.nodes, 0, [&](m::MRun& r) {
    if (!common)
      common = r.color;
    else if (*common != r.color)
      mixed = true;
  });
  if (!common || mixed) return std::nullopt;
  return *common;
}

m::MList nodes_or_linear(const m::Math& eq, std::string_view linear) {
  if (!eq.nodes.empty() || linear.empty()) return eq.nodes;
  // Without a linear-format parser, the linear text stands as one plain run.
  m::MRun r;
  r.text = std::string(linear);
  return {m::MNode{r}};
}

}  // namespace

void char_prop(xml::W& w, std::string_view name, std::optional<char32_t> c) {
  w.empty(name, {{"m:val", c ? utf8_of(*c) : std::string()}});
}

void arg_inner(xml::W& w, const m::MList& nodes, size_t depth) {
  if (depth > kMaxDepth || nodes.empty()) return;
  for (const auto& n : nodes) node(w, n, depth);
}

std::string wrap_ns(std::string_view markup) {
  std::string out = "<w:x";
  for (const auto& [name, value] : xml::body_ns()) {
    if (name.size() <= 5 || !name.starts_with("xmlns:")) continue;
    out += ' ';
    out += name;
    out += "=\"";
    out += value;
    out += '"';
  }
  out += '>';
  out += markup;
  out += "</w:x>";
  return out;
}

bool parses(std::string_view markup) { return xml::parse_ns(wrap_ns(markup)).has_value(); }

void write_equation(xml::W& w, std::string_view linear, bool display, const m::Math& eq,
                    const std::optional<doc::Rgb>& color) {
  const m::Math* chosen = &eq;
  m::Math copy;
  std::optional<doc::Rgb> common = eq.omml.empty() ? std::nullopt : kept_color(eq.omml);
  if (common != color) {
    copy = eq;
    copy.omml.clear();
    copy.nodes = nodes_or_linear(copy, linear);
    if (color)
      each_run(copy.nodes, 0, [&](m::MRun& r) {
        if (!r.color) r.color = color;
      });
    chosen = &copy;
  }
  if (display) {
    w.open("m:oMathPara");
    static constexpr std::string_view kJc[] = {"", "center", "left", "right"};
    if (eq.jc != m::MathJc::centerGroup) {
      w.open("m:oMathParaPr");
      w.empty("m:jc", {{"m:val", std::string(kJc[static_cast<size_t>(eq.jc)])}});
      w.close("m:oMathParaPr");
    }
  }
  if (chosen->omml.size() >= 8 && chosen->omml.starts_with("<m:oMath") && parses(chosen->omml)) {
    w.raw(chosen->omml);
  } else {
    w.open("m:oMath");
    arg_inner(w, nodes_or_linear(*chosen, linear), 0);
    w.close("m:oMath");
  }
  if (display) w.close("m:oMathPara");
}

std::optional<m::Math> resolve_numbers(const m::Math& eq, bool display, uint32_t& counter) {
  if (!display || eq.nodes.size() != 1) return std::nullopt;
  const auto* arr = std::get_if<m::EqArr>(&eq.nodes[0].v);
  if (!arr) return std::nullopt;
  m::EqArr rows = *arr;
  bool appended = false;
  for (auto& row : rows.rows) {
    if (!row_has_mark(row)) continue;
    if (counter < UINT32_MAX) ++counter;
    for (size_t i = 0; i < row.size(); ++i) {
      const auto* r = std::get_if<m::MRun>(&row[i].v);
      if (!r || r->text.find('#') == std::string::npos) continue;
      if (r->text.back() == '#' && r->text.find('#') == r->text.size() - 1 && i + 1 == row.size()) {
        m::Delim d;
        d.beg = U'(';
        d.end = U')';
        d.grow = true;
        m::MRun n;
        n.text = std::to_string(counter);
        d.elems.push_back({m::MNode{n}});
        row.push_back(m::MNode{d});
        appended = true;
      }
      break;
    }
  }
  if (!appended) return std::nullopt;
  m::Math out = eq;
  out.nodes[0] = m::MNode{rows};
  out.omml.clear();
  return out;
}

void math_pr(xml::W& w, const m::MathProps& p) {
  static constexpr std::string_view kBin[] = {"before", "after", "repeat"};
  static constexpr std::string_view kSub[] = {"--", "-+", "+-"};
  w.open("m:mathPr");
  w.empty("m:brkBin", {{"m:val", std::string(kBin[static_cast<size_t>(p.brkBin)])}});
  w.empty("m:brkBinSub", {{"m:val", std::string(kSub[static_cast<size_t>(p.brkBinSub)])}});
  if (p.wrapRight) {
    w.empty("m:wrapRight");
  } else {
    float v = std::isfinite(p.wrapIndent) ? p.wrapIndent : 72;
    w.empty("m:wrapIndent", {{"m:val", std::to_string(props::scaled(v, 0, 1584, 20))}});
  }
  w.close("m:mathPr");
}

}  // namespace folimo::docx::write::math
