#include "docx/read/math.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "base/text.h"
#include "base/utf8.h"
#include "doc/math_linear.h"
#include "doc/math_tree.h"
#include "docx/units.h"

namespace folimo::docx::read::math {

using namespace doc::math;
using xml::El;

namespace {

bool off_text(std::string_view v) {
  v = base::trim_white(v);
  return v == "0" || v == "off" || v == "false" || v == "False" || v == "FALSE";
}

std::optional<std::string_view> mval(const El* el) {
  if (!el) return std::nullopt;
  return el->attr("m:val");
}

std::optional<std::string_view> val(const El* pr, std::string_view name) {
  return pr ? mval(pr->child(name)) : std::nullopt;
}

bool prop(const El* pr, std::string_view name) {
  const El* c = pr ? pr->child(name) : nullptr;
  return c ? on(*c) : false;
}

// The character of an m:chr: none when empty or missing, the default without the child.
std::optional<char32_t> chr(const El* pr, char32_t def) {
  const El* c = pr ? pr->child("m:chr") : nullptr;
  if (!c) return def;
  auto v = c->attr("m:val");
  if (!v || v->empty()) return std::nullopt;
  auto d = base::utf8::decode(*v, 0);
  return d ? std::optional(d->cp) : std::nullopt;
}

void wrpr(const El* rpr, MRun& r) {
  if (!rpr) return;
  if (const El* sz = rpr->child("w:sz"))
    if (auto v = sz->attr("w:val")) {
      auto n = units::measure(*v, 1);
      if (n) {
        float s = *n * 0.5f;
        if (std::isfinite(s) && s >= 1 && s <= 1638) r.size = s;
      }
    }
  if (const El* c = rpr->child("w:color"))
    if (auto v = c->attr("w:val"))
      if (auto rgb = doc::Rgb::parse(*v)) r.color = rgb;
  if (r.nor) {
    if (const El* f = rpr->child("w:rFonts")) {
      auto a = f->attr("w:ascii");
      if (!a) a = f->attr("w:hAnsi");
      if (a) r.font = std::string(*a);
    }
    const El* b = rpr->child("w:b");
    const El* i = rpr->child("w:i");
    bool bo = b && units::on_off(*b), io = i && units::on_off(*i);
    if (bo && io)
      r.sty = MSty::boldItalic;
    else if (bo)
      r.sty = MSty::bold;
    else if (io)
      r.sty = MSty::italic;
  }
}

MNode mk(auto v) { return MNode{std::move(v)}; }

}  // namespace

bool on(const El& el) {
  auto v = el.attr("m:val");
  return !v || !off_text(*v);
}

std::string run_text(const El& run) {
  std::string out;
  for (const El* c : run.els()) {
    if (c->name == "m:t" || c->name == "w:t")
      out += c->text();
    else if (c->name == "w:tab")
      out += '\t';
  }
  return out;
}

MList arg(const El& el, size_t depth) {
  MList out;
  if (depth >= kMaxMathDepth) return out;
  for (const El* c : el.els()) node(*c, depth, out);
  return out;
}

MList sub_arg(const El& el, std::string_view name, size_t depth) {
  const El* c = el.child(name);
  return c ? arg(*c, depth) : MList{};
}

void node(const El& el, size_t depth, MList& out) {
  const std::string& n = el.name;
  size_t d2 = depth + 2, d1 = depth + 1;
  if (n == "m:r" || n == "w:r") {
    MRun r;
    if (n == "w:r") {
      r.nor = true;
      r.sty = MSty::plain;
    } else if (const El* pr = el.child("m:rPr")) {
      auto sty = val(pr, "m:sty");
      if (sty == std::optional<std::string_view>("p")) r.sty = MSty::plain;
      if (sty == std::optional<std::string_view>("b")) r.sty = MSty::bold;
      if (sty == std::optional<std::string_view>("i")) r.sty = MSty::italic;
      if (sty == std::optional<std::string_view>("bi")) r.sty = MSty::boldItalic;
      auto scr = val(pr, "m:scr").value_or("");
      r.scr = scr == "script"          ? MScr::script
              : scr == "fraktur"       ? MScr::fraktur
              : scr == "double-struck" ? MScr::doubleStruck
              : scr == "sans-serif"    ? MScr::sansSerif
              : scr == "monospace"     ? MScr::monospace
                                       : MScr::roman;
      r.nor = prop(pr, "m:nor");
      r.lit = prop(pr, "m:lit");
      if (const El* brk = pr->child("m:brk")) {
        uint8_t at = 0;
        if (auto a = brk->attr("m:alnAt"))
          if (auto v = units::int_(*a)) at = static_cast<uint8_t>(std::clamp<int64_t>(*v, 0, 255));
        r.brk = at;
      }
    }
    wrpr(el.child("w:rPr"), r);
    r.text = run_text(el);
    if (!r.text.empty()) out.push_back(mk(std::move(r)));
  } else if (n == "m:f") {
    Frac f;
    auto t = val(el.child("m:fPr"), "m:type").value_or("");
    f.kind = t == "skw"     ? FracKind::skewed
             : t == "lin"   ? FracKind::linear
             : t == "noBar" ? FracKind::noBar
                            : FracKind::bar;
    f.num = sub_arg(el, "m:num", d2);
    f.den = sub_arg(el, "m:den", d2);
    out.push_back(mk(std::move(f)));
  } else if (n == "m:sSup" || n == "m:sSub" || n == "m:sSubSup" || n == "m:sPre") {
    Script s;
    s.kind = n == "m:sSup"      ? ScriptKind::sup
             : n == "m:sSub"    ? ScriptKind::sub
             : n == "m:sSubSup" ? ScriptKind::subSup
                                : ScriptKind::pre;
    s.base = sub_arg(el, "m:e", d2);
    if (s.kind != ScriptKind::sup) s.sub = sub_arg(el, "m:sub", d2);
    if (s.kind != ScriptKind::sub) s.sup = sub_arg(el, "m:sup", d2);
    out.push_back(mk(std::move(s)));
  } else if (n == "m:rad") {
    Rad r;
    r.deg_hide = prop(el.child("m:radPr"), "m:degHide");
    r.deg = sub_arg(el, "m:deg", d2);
    r.e = sub_arg(el, "m:e", d2);
    out.push_back(mk(std::move(r)));
  } else if (n == "m:nary") {
    Nary a;
    const El* pr = el.child("m:naryPr");
    a.chr = chr(pr, U'\u222B').value_or(U'\u222B');
    auto loc = val(pr, "m:limLoc").value_or("");
    if (loc == "undOvr") a.lim_loc = LimLoc::undOvr;
    if (loc == "subSup") a.lim_loc = LimLoc::subSup;
    a.grow = prop(pr, "m:grow");
    a.sub_hide = prop(pr, "m:subHide");
    a.sup_hide = prop(pr, "m:supHide");
    a.sub = sub_arg(el, "m:sub", d2);
    a.sup = sub_arg(el, "m:sup", d2);
    a.e = sub_arg(el, "m:e", d2);
    out.push_back(mk(std::move(a)));
  } else if (n == "m:d") {
    Delim dl;
    const El* pr = el.child("m:dPr");
    auto ch = [&](std::string_view name, char32_t def) -> std::optional<char32_t> {
      const El* c = pr ? pr->child(name) : nullptr;
      if (!c) return def;
      auto v = c->attr("m:val");
      if (!v || v->empty()) return std::nullopt;
      auto d = base::utf8::decode(*v, 0);
      return d ? std::optional(d->cp) : std::nullopt;
    };
    dl.beg = ch("m:begChr", U'(');
    dl.end = ch("m:endChr", U')');
    dl.sep = ch("m:sepChr", U'|');
    const El* g = pr ? pr->child("m:grow") : nullptr;
    dl.grow = g ? on(*g) : true;
    dl.shp_match = val(pr, "m:shp") == std::optional<std::string_view>("match");
    for (const El* e : el.children_named("m:e")) dl.elems.push_back(d1 < kMaxMathDepth ? arg(*e, d1) : MList{});
    if (dl.elems.empty()) dl.elems.emplace_back();
    out.push_back(mk(std::move(dl)));
  } else if (n == "m:func") {
    out.push_back(mk(Func{sub_arg(el, "m:fName", d2), sub_arg(el, "m:e", d2)}));
  } else if (n == "m:limLow" || n == "m:limUpp") {
    out.push_back(mk(Lim{n == "m:limUpp", sub_arg(el, "m:e", d2), sub_arg(el, "m:lim", d2)}));
  } else if (n == "m:acc") {
    out.push_back(mk(Acc{chr(el.child("m:accPr"), U'\u0302').value_or(U'\u0302'), sub_arg(el, "m:e", d2)}));
  } else if (n == "m:bar") {
    bool top = val(el.child("m:barPr"), "m:pos") == std::optional<std::string_view>("top");
    out.push_back(mk(Bar{top, sub_arg(el, "m:e", d2)}));
  } else if (n == "m:borderBox") {
    BorderBox b;
    const El* pr = el.child("m:borderBoxPr");
    b.hide = {prop(pr, "m:hideTop"), prop(pr, "m:hideBot"), prop(pr, "m:hideLeft"), prop(pr, "m:hideRight")};
    b.strike = {prop(pr, "m:strikeH"), prop(pr, "m:strikeV"), prop(pr, "m:strikeBLTR"), prop(pr, "m:strikeTLBR")};
    b.e = sub_arg(el, "m:e", d2);
    out.push_back(mk(std::move(b)));
  } else if (n == "m:box") {
    out.push_back(mk(Boxed{sub_arg(el, "m:e", d2)}));
  } else if (n == "m:groupChr") {
    const El* pr = el.child("m:groupChrPr");
    GroupChr g;
    g.chr = chr(pr, U'\u23DF').value_or(U'\u23DF');
    g.top = val(pr, "m:pos") == std::optional<std::string_view>("top");
    g.e = sub_arg(el, "m:e", d2);
    out.push_back(mk(std::move(g)));
  } else if (n == "m:eqArr") {
    EqArr a;
    for (const El* e : el.children_named("m:e")) a.rows.push_back(d1 < kMaxMathDepth ? arg(*e, d1) : MList{});
    out.push_back(mk(std::move(a)));
  } else if (n == "m:m") {
    Matrix m;
    if (const El* pr = el.child("m:mPr"))
      if (const El* mcs = pr->child("m:mcs"))
        for (const El* mc : mcs->children_named("m:mc")) {
          const El* mcpr = mc->child("m:mcPr");
          auto jc = val(mcpr, "m:mcJc").value_or("");
          ColJc c = jc == "left" ? ColJc::left : jc == "right" ? ColJc::right : ColJc::center;
          int64_t count = 1;
          if (auto cv = val(mcpr, "m:count"))
            if (auto v = units::int_(*cv); v && *v > 0) count = std::min<int64_t>(*v, 64);
          for (int64_t i = 0; i < count && m.col_jc.size() < 64; ++i) m.col_jc.push_back(c);
        }
    for (const El* mr : el.children_named("m:mr")) {
      if (m.rows.size() >= 1000) break;
      std::vector<MList> row;
      for (const El* e : mr->children_named("m:e")) {
        if (row.size() >= 64) break;
        row.push_back(d1 < kMaxMathDepth ? arg(*e, d1) : MList{});
      }
      m.rows.push_back(std::move(row));
    }
    out.push_back(mk(std::move(m)));
  } else if (n == "m:phant") {
    const El* pr = el.child("m:phantPr");
    Phant p;
    const El* show = pr ? pr->child("m:show") : nullptr;
    p.show = show ? on(*show) : true;
    p.zero_wid = prop(pr, "m:zeroWid");
    p.zero_asc = prop(pr, "m:zeroAsc");
    p.zero_desc = prop(pr, "m:zeroDesc");
    p.e = sub_arg(el, "m:e", d2);
    out.push_back(mk(std::move(p)));
  } else if (n == "m:oMath" || n == "w:ins" || n == "w:moveTo" || n == "w:smartTag" || n == "w:customXml") {
    if (d1 < kMaxMathDepth)
      for (const El* c : el.els()) node(*c, d1, out);
  } else if (n == "w:sdt") {
    if (const El* content = el.child("w:sdtContent"); content && d1 < kMaxMathDepth)
      for (const El* c : content->els()) node(*c, d1, out);
  }
}

Math read_omath(const El& el, MathJc jc) {
  Math m;
  for (const El* c : el.els()) node(*c, 0, m.nodes);
  merge_runs(m.nodes);
  m.omml = el.to_xml();
  m.jc = jc;
  m.linear = false;
  return m;
}

MathJc para_jc(const El& para) {
  const El* pr = para.child("m:oMathParaPr");
  auto v = val(pr, "m:jc").value_or("");
  if (v == "left") return MathJc::left;
  if (v == "right") return MathJc::right;
  if (v == "center") return MathJc::center;
  return MathJc::centerGroup;
}

MathProps read_math_pr(const El& el) {
  MathProps p;
  auto b = val(&el, "m:brkBin").value_or("");
  p.brkBin = b == "after" ? BrkBin::after : b == "repeat" ? BrkBin::repeat : BrkBin::before;
  auto s = val(&el, "m:brkBinSub").value_or("");
  p.brkBinSub = s == "-+" ? BrkBinSub::minusPlus : s == "+-" ? BrkBinSub::plusMinus : BrkBinSub::minusMinus;
  p.wrapIndent = 72;
  if (auto w = val(&el, "m:wrapIndent"))
    if (auto v = units::measure(*w, 20); v && *v >= 0) p.wrapIndent = std::min(*v, 1584.0f);
  const El* wr = el.child("m:wrapRight");
  p.wrapRight = wr ? on(*wr) : false;
  return p;
}

namespace {

void merge_at(MList& nodes, size_t depth) {
  if (depth > kMaxMathDepth) return;
  MList out;
  for (auto& n : nodes) {
    auto* r = std::get_if<MRun>(&n.v);
    if (r && !out.empty() && !r->brk)
      if (auto* prev = std::get_if<MRun>(&out.back().v)) {
        MRun a = *prev, b = *r;
        a.text.clear();
        b.text.clear();
        if (a == b) {
          prev->text += r->text;
          continue;
        }
      }
    if (!r) doc::math::for_each_arg(n, [&](MList& l) { merge_at(l, depth + 1); });
    out.push_back(std::move(n));
  }
  nodes = std::move(out);
}

}  // namespace

void merge_runs(MList& nodes) { merge_at(nodes, 0); }

std::string to_linear(const MList& nodes) { return doc::math_linear::to_linear(nodes); }

void lin_arg(const MList& nodes, std::string& out) { doc::math_linear::lin_arg(nodes, out, 0); }

std::optional<doc::Rgb> lift_color(Math& m) {
  std::optional<doc::Rgb> first;
  bool any = false, same = true;
  doc::math::each_run_mut(m.nodes, [&](MRun& r) {
    if (!any) {
      any = true;
      first = r.color;
    } else if (r.color != first) {
      same = false;
    }
  });
  if (!any || !first || !same) return std::nullopt;
  doc::math::each_run_mut(m.nodes, [](MRun& r) { r.color.reset(); });
  return first;
}

}  // namespace folimo::docx::read::math
