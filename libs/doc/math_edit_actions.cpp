// Actions on the structures around the equation caret, and equation numbering.
#include <algorithm>
#include <type_traits>
#include <variant>

#include "doc/math_edit.h"
#include "doc/math_linear.h"
#include "doc/math_tree.h"

namespace folimo::doc::math_edit {

using namespace math;

namespace {

bool integral(char32_t c) { return (c >= 0x222B && c <= 0x2233) || c == 0x2A0C; }

bool limits_at_side(const Nary& n) {
  if (n.lim_loc) return *n.lim_loc == LimLoc::subSup;
  return integral(n.chr);
}

using Actions = std::vector<std::pair<std::string, std::string>>;

// The structure's own actions (id, label) and its "remove" label.
Actions own_actions(const MNode& node, std::string& remove_label) {
  Actions out;
  remove_label = "Remove Structure";
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Frac>) {
          remove_label = "Remove Fraction";
          static const std::tuple<FracKind, const char*, const char*> kinds[] = {
              {FracKind::bar, "frac.bar", "Change to Stacked Fraction"},
              {FracKind::skewed, "frac.skewed", "Change to Skewed Fraction"},
              {FracKind::linear, "frac.linear", "Change to Linear Fraction"},
              {FracKind::noBar, "frac.noBar", "Remove Fraction Bar"}};
          for (auto [k, id, label] : kinds)
            if (v.kind != k) out.push_back({id, label});
        } else if constexpr (std::is_same_v<T, Script>) {
          remove_label = "Remove Scripts";
          if (v.kind == ScriptKind::sup) out.push_back({"script.addSub", "Add Subscript"});
          if (v.kind == ScriptKind::sub) out.push_back({"script.addSup", "Add Superscript"});
          if (v.kind == ScriptKind::subSup) {
            out.push_back({"script.removeSub", "Remove Subscript"});
            out.push_back({"script.removeSup", "Remove Superscript"});
          }
        } else if constexpr (std::is_same_v<T, Rad>) {
          remove_label = "Remove Radical";
          out.push_back({"rad.toggleDegree", v.deg_hide ? "Show Degree" : "Hide Degree"});
        } else if constexpr (std::is_same_v<T, Nary>) {
          remove_label = "Remove Operator";
          if (limits_at_side(v))
            out.push_back({"nary.limitsUnder", "Change Limit Location to Under-Over"});
          else
            out.push_back({"nary.limitsSide", "Change Limit Location to Subscript-Superscript"});
          out.push_back({"nary.toggleLower", v.sub_hide ? "Show Lower Limit" : "Hide Lower Limit"});
          out.push_back({"nary.toggleUpper", v.sup_hide ? "Show Upper Limit" : "Hide Upper Limit"});
          out.push_back({"nary.toggleGrow", v.grow ? "Don't Grow with Argument" : "Grow with Argument"});
        } else if constexpr (std::is_same_v<T, Delim>) {
          remove_label = "Remove Brackets";
          out.push_back({"delim.addSeparator", "Insert Argument After"});
          if (v.elems.size() > 1) out.push_back({"delim.deleteArgument", "Delete Argument"});
          out.push_back({"delim.toggleGrow", v.grow ? "Don't Stretch Brackets" : "Stretch Brackets"});
        } else if constexpr (std::is_same_v<T, Acc>) {
          remove_label = "Remove Accent";
        } else if constexpr (std::is_same_v<T, Bar>) {
          out.push_back({"bar.flip", v.top ? "Change to Underbar" : "Change to Overbar"});
        } else if constexpr (std::is_same_v<T, GroupChr>) {
          out.push_back({"group.flip", v.top ? "Move Character Below" : "Move Character Above"});
        } else if constexpr (std::is_same_v<T, EqArr>) {
          out.push_back({"eqarr.rowAbove", "Insert Equation Before"});
          out.push_back({"eqarr.rowBelow", "Insert Equation After"});
          out.push_back({"eqarr.deleteRow", "Delete Equation"});
        } else if constexpr (std::is_same_v<T, Matrix>) {
          remove_label = "Remove Matrix";
          out.push_back({"matrix.rowAbove", "Insert Row Above"});
          out.push_back({"matrix.rowBelow", "Insert Row Below"});
          out.push_back({"matrix.colBefore", "Insert Column Before"});
          out.push_back({"matrix.colAfter", "Insert Column After"});
          out.push_back({"matrix.deleteRow", "Delete Row"});
          out.push_back({"matrix.deleteCol", "Delete Column"});
        }
      },
      node.v);
  return out;
}

char32_t flip_group(char32_t c) {
  static constexpr std::pair<char32_t, char32_t> kPairs[] = {{0x23B4, 0x23B5}, {0x23DC, 0x23DD}, {0x23DE, 0x23DF}};
  for (auto [a, b] : kPairs) {
    if (c == a) return b;
    if (c == b) return a;
  }
  return c;
}

// The matrix action's change; returns the caret cell (row, column), or nothing
// for an id the matrix does not know.
std::optional<std::pair<size_t, size_t>> matrix_action(Matrix& m, size_t a, std::string_view id) {
  size_t width = 1;
  for (const auto& row : m.rows) width = std::max(width, row.size());
  auto [r, c] = cell_rc(m, a);
  size_t rows = m.rows.size();
  if (id == "matrix.rowAbove") {
    if (rows >= kMaxRows) return std::pair{r, c};
    size_t at = std::min(rows, r);
    m.rows.insert(m.rows.begin() + long(at), std::vector<MList>(width));
    return std::pair{at, c};
  }
  if (id == "matrix.rowBelow") {
    if (rows >= kMaxRows) return std::pair{r, c};
    m.rows.insert(m.rows.begin() + long(std::min(rows, r + 1)), std::vector<MList>(width));
    return std::pair{r + 1, c};
  }
  if (id == "matrix.colBefore" || id == "matrix.colAfter") {
    bool after = id == "matrix.colAfter";
    if (width >= kMaxCols) return std::pair{r, c};
    for (auto& row : m.rows) row.insert(row.begin() + long(std::min(row.size(), after ? c + 1 : c)), MList{});
    return std::pair{r, after ? c + 1 : c};
  }
  if (id == "matrix.deleteRow") {
    if (rows < 2) return std::pair{r, c};
    size_t gone = std::min(rows - 1, r);
    m.rows.erase(m.rows.begin() + long(gone));
    return std::pair{std::min(m.rows.size() - 1, gone), c};
  }
  if (id == "matrix.deleteCol") {
    if (width < 2) return std::pair{r, c};
    for (auto& row : m.rows)
      if (c < row.size()) row.erase(row.begin() + long(c));
    return std::pair{r, std::min(width - 2, c)};
  }
  return std::nullopt;
}

}  // namespace

std::vector<StructureAction> structure_actions(const MList& nodes, const MathPos& caret) {
  MathPos c = clamp(nodes, caret);
  std::vector<StructureAction> out;
  for (size_t level = c.path.size(); level-- > 0;) {
    const MList* l = resolve(nodes, Path(c.path.begin(), c.path.begin() + long(level)));
    size_t g = c.path[level].first;
    if (!l || g >= l->size()) continue;
    std::string remove_label;
    for (auto& [id, label] : own_actions((*l)[g], remove_label)) out.push_back({id, level, label});
    out.push_back({"remove", level, remove_label});
  }
  return out;
}

std::optional<MathPos> apply_structure(MList& nodes, const MathPos& caret, size_t level, std::string_view id) {
  MathPos c = clamp(nodes, caret);
  if (level >= c.path.size()) return std::nullopt;
  Path P(c.path.begin(), c.path.begin() + long(level));
  MList* l = resolve_mut(nodes, P);
  auto [g, a] = c.path[level];
  if (!l || g >= l->size()) return std::nullopt;
  size_t u = units_before(*l, g);
  auto into = [&](size_t k) {
    return MathPos{[&] {
                     Path p = P;
                     p.push_back({g, k});
                     return p;
                   }(),
                   0};
  };
  auto finish = [&](MathPos out) {
    math::tidy(nodes);
    return clamp(nodes, out);
  };

  if (id == "remove") {
    MList inner = dissolve(std::move((*l)[g]));
    l->erase(l->begin() + long(g));
    l->insert(l->begin() + long(g), std::make_move_iterator(inner.begin()), std::make_move_iterator(inner.end()));
    return finish(MathPos{P, u});
  }

  // Each kind takes only its own ids: an id of another kind, or an unknown
  // one, does not apply (the caller reports it) rather than falling back.
  std::optional<MathPos> result = std::visit(
      [&](auto& v) -> std::optional<MathPos> {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Frac>) {
          static constexpr std::pair<std::string_view, FracKind> kKinds[] = {{"frac.bar", FracKind::bar},
                                                                             {"frac.skewed", FracKind::skewed},
                                                                             {"frac.linear", FracKind::linear},
                                                                             {"frac.noBar", FracKind::noBar}};
          for (auto [name, kind] : kKinds)
            if (id == name) {
              v.kind = kind;
              return c;
            }
        } else if constexpr (std::is_same_v<T, Script>) {
          if (v.kind == ScriptKind::pre) return std::nullopt;
          if (id == "script.addSup") {
            v.kind = ScriptKind::subSup;
            return into(2);
          }
          if (id == "script.addSub") {
            v.kind = ScriptKind::subSup;
            return into(1);
          }
          if (id == "script.removeSub") {
            v.kind = ScriptKind::sup;
            v.sub.clear();
            return into(2);
          }
          if (id == "script.removeSup") {
            v.kind = ScriptKind::sub;
            v.sup.clear();
            return into(1);
          }
        } else if constexpr (std::is_same_v<T, Rad>) {
          if (id == "rad.toggleDegree") {
            v.deg_hide = !v.deg_hide;
            if (v.deg_hide) v.deg.clear();
            return into(v.deg_hide ? 1 : 0);
          }
        } else if constexpr (std::is_same_v<T, Nary>) {
          if (id == "nary.limitsSide" || id == "nary.limitsUnder") {
            v.lim_loc = id == "nary.limitsSide" ? LimLoc::subSup : LimLoc::undOvr;
            return c;
          }
          if (id == "nary.toggleGrow") {
            v.grow = !v.grow;
            return c;
          }
          if (id == "nary.toggleLower" || id == "nary.toggleUpper") {
            bool lower = id == "nary.toggleLower";
            bool& hide = lower ? v.sub_hide : v.sup_hide;
            hide = !hide;
            if (hide) (lower ? v.sub : v.sup).clear();
            return into(hide ? 2 : (lower ? 0 : 1));
          }
        } else if constexpr (std::is_same_v<T, Delim>) {
          if (id == "delim.toggleGrow") {
            v.grow = !v.grow;
            return c;
          }
          if (id == "delim.addSeparator") {
            size_t at = std::min(v.elems.size(), a + 1);
            v.elems.insert(v.elems.begin() + long(at), MList{});
            if (!v.sep) v.sep = U'|';
            return into(at);
          }
          if (id == "delim.deleteArgument") {
            if (v.elems.size() < 2) return std::nullopt;
            size_t gone = std::min(v.elems.size() - 1, a);
            v.elems.erase(v.elems.begin() + long(gone));
            return into(std::min(v.elems.size() - 1, gone));
          }
        } else if constexpr (std::is_same_v<T, Bar>) {
          if (id == "bar.flip") {
            v.top = !v.top;
            return c;
          }
        } else if constexpr (std::is_same_v<T, GroupChr>) {
          if (id == "group.flip") {
            v.top = !v.top;
            v.chr = flip_group(v.chr);
            return c;
          }
        } else if constexpr (std::is_same_v<T, EqArr>) {
          size_t rows = v.rows.size();
          if (id == "eqarr.rowAbove" || id == "eqarr.rowBelow") {
            if (rows >= kMaxRows) return c;
            size_t at = std::min(rows, id == "eqarr.rowAbove" ? a : a + 1);
            v.rows.insert(v.rows.begin() + long(at), MList{});
            return into(at);
          }
          if (id == "eqarr.deleteRow") {
            if (rows < 2) return c;
            size_t gone = std::min(rows - 1, a);
            v.rows.erase(v.rows.begin() + long(gone));
            return into(std::min(v.rows.size() - 1, gone));
          }
        } else if constexpr (std::is_same_v<T, Matrix>) {
          auto rc = matrix_action(v, a, id);
          if (!rc) return std::nullopt;
          return into(cell_index(v, rc->first, rc->second));
        }
        return std::nullopt;
      },
      (*l)[g].v);
  if (!result) return std::nullopt;
  return finish(*result);
}

bool number_equation(MList& nodes) {
  if (!math_linear::has_number_mark(nodes)) return false;
  if (nodes.size() == 1 && std::holds_alternative<EqArr>(nodes[0].v)) return false;
  EqArr a;
  a.rows.push_back(std::move(nodes));
  nodes = MList{MNode{std::move(a)}};
  return true;
}

}  // namespace folimo::doc::math_edit
