// The equation caret, its moves, and typing and deleting at it.
#include "doc/math_edit.h"

#include <algorithm>
#include <type_traits>
#include <variant>

#include "base/utf8.h"
#include "doc/math_tree.h"

namespace folimo::doc::math_edit {

using namespace math;

namespace {

size_t node_units(const MNode& n) {
  if (const auto* r = std::get_if<MRun>(&n.v)) return base::utf8::char_count(r->text);
  return 1;
}

// The node holding unit `off` and the units before it; {size, total} past the end.
std::pair<size_t, size_t> locate(const MList& list, size_t off) {
  size_t u = 0;
  for (size_t k = 0; k < list.size(); ++k) {
    size_t w = node_units(list[k]);
    if (off < u + w) return {k, u};
    u += w;
  }
  return {list.size(), u};
}

Path with(Path p, Step s) {
  p.push_back(s);
  return p;
}

bool is_run(const MNode& n) { return std::holds_alternative<MRun>(n.v); }

// The structure that holds a nested caret: where it stands in its parent list
// and where the caret's argument stands in its navigation order.
struct Around {
  Path parent;
  size_t g = 0;
  size_t u = 0;  // the parent's units before the structure
  std::vector<size_t> nav;
  std::vector<size_t>::const_iterator at;  // nav.end() for an argument the caret does not visit
  bool first() const { return at == nav.begin(); }
  bool last() const { return at == nav.end() || at + 1 == nav.end(); }
};

std::optional<Around> around(const MList& nodes, const Path& path) {
  if (path.empty()) return std::nullopt;
  Around r;
  r.parent = Path(path.begin(), path.end() - 1);
  r.g = path.back().first;
  const MList* parent = resolve(nodes, r.parent);
  if (!parent || r.g >= parent->size()) return std::nullopt;
  r.u = units_before(*parent, r.g);
  r.nav = nav_children((*parent)[r.g]);
  r.at = std::find(r.nav.begin(), r.nav.end(), path.back().second);
  return r;
}

// The caret at the start or the end of argument `a` of node `g` of the list at `p`.
MathPos arg_start(const Path& p, size_t g, size_t a) { return MathPos{with(p, {g, a}), 0}; }
MathPos arg_end(const MList& nodes, const Path& p, size_t g, size_t a) {
  MathPos c{with(p, {g, a}), 0};
  if (const MList* l = resolve(nodes, c.path)) c.off = units(*l);
  return c;
}

void tidy_all(MList& nodes) { math::tidy(nodes); }

}  // namespace

size_t units_before(const MList& list, size_t k) {
  size_t u = 0;
  for (size_t i = 0; i < std::min(k, list.size()); ++i) u += node_units(list[i]);
  return u;
}

size_t units(const MList& list) { return units_before(list, list.size()); }

std::pair<size_t, size_t> cell_rc(const Matrix& m, size_t a) {
  size_t k = a;
  for (size_t r = 0; r < m.rows.size(); ++r) {
    if (k < m.rows[r].size()) return {r, k};
    k -= m.rows[r].size();
  }
  return {0, 0};
}

size_t cell_index(const Matrix& m, size_t r, size_t c) {
  size_t k = 0;
  for (size_t i = 0; i < std::min(r, m.rows.size()); ++i) k += m.rows[i].size();
  return k + c;
}

size_t byte_at(std::string_view text, size_t n) {
  size_t i = 0;
  for (; n > 0 && i < text.size(); --n) i = base::utf8::next_char_start(text, i);
  return i;
}

const MList* child(const MNode& node, size_t a) { return arg_at(node, a); }
MList* child_mut(MNode& node, size_t a) { return arg_at(node, a); }

std::vector<size_t> nav_children(const MNode& node) {
  return std::visit(
      [](const auto& v) -> std::vector<size_t> {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, MRun>) {
          return {};
        } else if constexpr (std::is_same_v<T, Frac> || std::is_same_v<T, Func> || std::is_same_v<T, Lim>) {
          return {0, 1};
        } else if constexpr (std::is_same_v<T, Script>) {
          switch (v.kind) {
            case ScriptKind::sup:
              return {0, 2};
            case ScriptKind::sub:
              return {0, 1};
            case ScriptKind::subSup:
              return {0, 1, 2};
            case ScriptKind::pre:
              return {1, 2, 0};
          }
          return {};
        } else if constexpr (std::is_same_v<T, Rad>) {
          if (v.deg_hide) return {1};
          return {0, 1};
        } else if constexpr (std::is_same_v<T, Nary>) {
          std::vector<size_t> r;
          if (!v.sub_hide) r.push_back(0);
          if (!v.sup_hide) r.push_back(1);
          r.push_back(2);
          return r;
        } else {
          size_t n = 1;
          if constexpr (std::is_same_v<T, Delim>) n = v.elems.size();
          if constexpr (std::is_same_v<T, EqArr>) n = v.rows.size();
          if constexpr (std::is_same_v<T, Matrix>) {
            n = 0;
            for (const auto& row : v.rows) n += row.size();
          }
          std::vector<size_t> r(n);
          for (size_t i = 0; i < n; ++i) r[i] = i;
          return r;
        }
      },
      node.v);
}

const MList* resolve(const MList& nodes, const Path& path) {
  const MList* l = &nodes;
  for (auto [i, a] : path) {
    if (i >= l->size()) return nullptr;
    l = child((*l)[i], a);
    if (!l) return nullptr;
  }
  return l;
}

MList* resolve_mut(MList& nodes, const Path& path) {
  MList* l = &nodes;
  for (auto [i, a] : path) {
    if (i >= l->size()) return nullptr;
    l = child_mut((*l)[i], a);
    if (!l) return nullptr;
  }
  return l;
}

MathPos clamp(const MList& nodes, const MathPos& caret) {
  const MList* l = &nodes;
  MathPos out;
  for (auto [i, a] : caret.path) {
    const MList* next = i < l->size() ? child((*l)[i], a) : nullptr;
    if (!next) {
      out.off = units_before(*l, i);
      return out;
    }
    out.path.push_back({i, a});
    l = next;
    if (out.path.size() == kMaxPath) break;
  }
  out.off = std::min(caret.off, units(*l));
  return out;
}

void arg_paths(const MList& list, Path& prefix, std::vector<Path>& out, size_t depth) {
  if (depth > kMaxPath || out.size() > kMaxArgPaths) return;
  out.push_back(prefix);
  for (size_t i = 0; i < list.size(); ++i)
    for (size_t a : nav_children(list[i])) {
      const MList* arg = child(list[i], a);
      if (!arg) continue;
      prefix.push_back({i, a});
      arg_paths(*arg, prefix, out, depth + 1);
      prefix.pop_back();
    }
}

std::optional<Path> first_empty(const MNode& node, size_t depth) {
  if (depth > kMaxPath) return std::nullopt;
  for (size_t b : nav_children(node)) {
    const MList* arg = child(node, b);
    if (!arg) return std::nullopt;
    if (arg->empty()) return Path{{0, b}};
    for (size_t k = 0; k < arg->size(); ++k)
      if (auto r = first_empty((*arg)[k], depth + 1)) {
        Path p{{0, b}, {k, (*r)[0].second}};
        p.insert(p.end(), r->begin() + 1, r->end());
        return p;
      }
  }
  return std::nullopt;
}

bool all_empty(const MNode& node) {
  for (size_t a : nav_children(node)) {
    const MList* arg = child(node, a);
    if (arg && !arg->empty()) return false;
  }
  return true;
}

std::optional<MathPos> next_placeholder(const MList& nodes, const MathPos& caret, bool backward) {
  std::vector<Path> paths;
  Path prefix;
  arg_paths(nodes, prefix, paths, 0);
  std::vector<size_t> empties;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (paths[i].empty()) continue;
    const MList* l = resolve(nodes, paths[i]);
    if (l && l->empty()) empties.push_back(i);
  }
  if (empties.empty()) return std::nullopt;
  size_t current = 0;
  for (size_t i = 0; i < paths.size(); ++i)
    if (paths[i] == caret.path) {
      current = i;
      break;
    }
  size_t pick;
  if (!backward) {
    auto it = std::find_if(empties.begin(), empties.end(), [&](size_t e) { return e > current; });
    pick = it == empties.end() ? empties.front() : *it;
  } else {
    auto it = std::find_if(empties.rbegin(), empties.rend(), [&](size_t e) { return e < current; });
    pick = it == empties.rend() ? empties.back() : *it;
  }
  return MathPos{paths[pick], 0};
}

std::optional<MathPos> move_right(const MList& nodes, const MathPos& caret) {
  MathPos c = clamp(nodes, caret);
  const MList* l = resolve(nodes, c.path);
  if (!l) return std::nullopt;
  size_t n = units(*l);
  if (c.off < n) {
    auto [k, before] = locate(*l, c.off);
    const MNode& node = (*l)[k];
    auto nav = nav_children(node);
    if (is_run(node) || nav.empty()) return MathPos{c.path, c.off + 1};
    return arg_start(c.path, k, nav.front());
  }
  auto ar = around(nodes, c.path);
  if (!ar) return std::nullopt;
  if (!ar->last()) return arg_start(ar->parent, ar->g, *(ar->at + 1));
  return MathPos{ar->parent, ar->u + 1};
}

std::optional<MathPos> move_left(const MList& nodes, const MathPos& caret) {
  MathPos c = clamp(nodes, caret);
  const MList* l = resolve(nodes, c.path);
  if (!l) return std::nullopt;
  if (c.off > 0) {
    auto [k, before] = locate(*l, c.off - 1);
    const MNode& node = (*l)[k];
    auto nav = nav_children(node);
    if (is_run(node) || nav.empty()) return MathPos{c.path, c.off - 1};
    return arg_end(nodes, c.path, k, nav.back());
  }
  auto ar = around(nodes, c.path);
  if (!ar) return std::nullopt;
  if (ar->at != ar->nav.end() && !ar->first()) return arg_end(nodes, ar->parent, ar->g, *(ar->at - 1));
  return MathPos{ar->parent, ar->u};
}

namespace {

// The argument a vertical move goes to from argument h of a node, if any.
std::optional<size_t> vertical_target(const MNode& node, size_t h, bool up) {
  using O = std::optional<size_t>;
  return std::visit(
      [&](const auto& v) -> O {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Frac>) {
          if (h == 0 && !up) return 1;
          if (h == 1 && up) return 0;
        } else if constexpr (std::is_same_v<T, Script>) {
          if (v.kind == ScriptKind::sup && h == 0 && up) return 2;
          if (v.kind == ScriptKind::sub && h == 0 && !up) return 1;
          if (v.kind == ScriptKind::subSup || v.kind == ScriptKind::pre) {
            if (h == 0) return up ? 2 : 1;
            if (h == 1 && up) return 2;
            if (h == 2 && !up) return 1;
          }
        } else if constexpr (std::is_same_v<T, Nary>) {
          if (h == 0 && up && !v.sup_hide) return 1;
          if (h == 1 && !up && !v.sub_hide) return 0;
        } else if constexpr (std::is_same_v<T, Lim>) {
          // The limit stands below the expression unless `upper`.
          bool lim_above = v.upper;
          if (h == 0 && up == lim_above) return 1;
          if (h == 1 && up != lim_above) return 0;
        } else if constexpr (std::is_same_v<T, EqArr>) {
          if (up && h > 0) return h - 1;
          if (!up && h + 1 < v.rows.size()) return h + 1;
        } else if constexpr (std::is_same_v<T, Matrix>) {
          auto [r, c] = cell_rc(v, h);
          if (up && r == 0) return std::nullopt;
          size_t tr = up ? r - 1 : r + 1;
          if (tr >= v.rows.size() || v.rows[tr].empty()) return std::nullopt;
          return cell_index(v, tr, std::min(c, v.rows[tr].size() - 1));
        }
        return std::nullopt;
      },
      node.v);
}

}  // namespace

std::optional<MathPos> move_vertical(const MList& nodes, const MathPos& caret, bool up) {
  MathPos c = clamp(nodes, caret);
  for (size_t level = c.path.size(); level-- > 0;) {
    Path before(c.path.begin(), c.path.begin() + long(level));
    const MList* parent = resolve(nodes, before);
    if (!parent) return std::nullopt;
    auto [g, h] = c.path[level];
    if (g >= parent->size()) continue;
    auto f = vertical_target((*parent)[g], h, up);
    if (!f) continue;
    const MList* target = child((*parent)[g], *f);
    if (!target) return std::nullopt;
    size_t off = level + 1 == c.path.size() ? std::min(c.off, units(*target)) : units(*target);
    return MathPos{with(before, {g, *f}), off};
  }
  return std::nullopt;
}

MathPos home_end(const MList& nodes, const MathPos& caret, bool end) {
  MathPos c = clamp(nodes, caret);
  const MList* l = resolve(nodes, c.path);
  size_t n = l ? units(*l) : 0;
  if (end) {
    if (c.off != n || c.path.empty()) return MathPos{c.path, n};
    return MathPos{{}, units(nodes)};
  }
  if (c.off != 0) return MathPos{c.path, 0};
  return MathPos{{}, 0};
}

// --- Typing and deleting ---

size_t split_at(MList& list, size_t off) {
  auto [k, before] = locate(list, off);
  if (k >= list.size()) return list.size();
  if (off == before) return k;
  auto& r = std::get<MRun>(list[k].v);  // only runs span several units
  size_t b = byte_at(r.text, off - before);
  MRun tail = r;
  tail.text = r.text.substr(b);
  r.text.resize(b);
  list.insert(list.begin() + long(k) + 1, MNode{std::move(tail)});
  return k + 1;
}

namespace {

bool matches(const MNode& n, bool normal) {
  const auto* r = std::get_if<MRun>(&n.v);
  return r && r->nor == normal && !r->lit;
}

MNode new_run(std::string_view text, bool normal) {
  MRun r = MRun::make(std::string(text));
  r.nor = normal;
  if (normal) r.sty = MSty::plain;
  return MNode{std::move(r)};
}

}  // namespace

MathPos insert_text(MList& nodes, const MathPos& caret, std::string_view text, bool normal) {
  MathPos c = clamp(nodes, caret);
  MList* l = resolve_mut(nodes, c.path);
  size_t count = base::utf8::char_count(text);
  if (count == 0 || !l) return c;
  auto [k, before] = locate(*l, c.off);
  if (k < l->size() && c.off > before) {
    if (matches((*l)[k], normal)) {
      auto& r = std::get<MRun>((*l)[k].v);
      r.text.insert(byte_at(r.text, c.off - before), text);
    } else {
      size_t at = split_at(*l, c.off);
      l->insert(l->begin() + long(at), new_run(text, normal));
    }
  } else {
    size_t b = k;
    if (b > 0 && matches((*l)[b - 1], normal))
      std::get<MRun>((*l)[b - 1].v).text += text;
    else if (b < l->size() && matches((*l)[b], normal))
      std::get<MRun>((*l)[b].v).text.insert(0, text);
    else
      l->insert(l->begin() + long(b), new_run(text, normal));
  }
  return MathPos{c.path, c.off + count};
}

MathPos insert_nodes(MList& nodes, const MathPos& caret, MList fresh) {
  MathPos c = clamp(nodes, caret);
  size_t w = units(fresh);
  MList* l = resolve_mut(nodes, c.path);
  if (!l) return c;
  size_t k = split_at(*l, c.off);
  size_t count = fresh.size();
  l->insert(l->begin() + long(k), std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
  for (size_t j = k; j < k + count; ++j)
    if (auto p = first_empty((*l)[j], 0)) {
      Path out = c.path;
      out.push_back({j, (*p)[0].second});
      out.insert(out.end(), p->begin() + 1, p->end());
      return MathPos{out, 0};
    }
  size_t u = units_before(*l, k);
  tidy_all(nodes);
  return clamp(nodes, MathPos{c.path, u + w});
}

namespace {

void remove_unit_char(MRun& r, size_t at) {
  size_t b = byte_at(r.text, at);
  r.text.erase(b, base::utf8::next_char_start(r.text, b) - b);
}

}  // namespace

namespace {

// Deletes the unit at `unit` of the caret's list when it is a character or an
// empty structure; otherwise gives the caret that enters the structure.
std::optional<MathPos> delete_unit(MList& nodes, const MathPos& c, size_t unit, bool back) {
  MList* l = resolve_mut(nodes, c.path);
  auto [k, before] = locate(*l, unit);
  MNode& node = (*l)[k];
  if (auto* r = std::get_if<MRun>(&node.v)) {
    remove_unit_char(*r, unit - before);
  } else if (all_empty(node)) {
    l->erase(l->begin() + long(k));
  } else {
    auto nav = nav_children(node);
    return back ? arg_end(nodes, c.path, k, nav.back()) : arg_start(c.path, k, nav.front());
  }
  return std::nullopt;
}

// Takes structure g out of the list at `parent`, leaving its contents there
// when it has any.
void dissolve_at(MList& nodes, const Path& parent, size_t g) {
  MList* l = resolve_mut(nodes, parent);
  MNode gone = std::move((*l)[g]);
  l->erase(l->begin() + long(g));
  if (all_empty(gone)) return;
  MList inner = dissolve(std::move(gone));
  l->insert(l->begin() + long(g), std::make_move_iterator(inner.begin()), std::make_move_iterator(inner.end()));
}

}  // namespace

MathPos delete_back(MList& nodes, const MathPos& caret) {
  MathPos c = clamp(nodes, caret);
  if (!resolve(nodes, c.path)) return c;
  if (c.off > 0) {
    if (auto enter = delete_unit(nodes, c, c.off - 1, true)) return *enter;
    tidy_all(nodes);
    return clamp(nodes, MathPos{c.path, c.off - 1});
  }
  auto ar = around(nodes, c.path);
  if (!ar) return c;
  if (ar->at == ar->nav.end()) return MathPos{ar->parent, ar->u};
  if (ar->first() || all_empty(resolve(nodes, ar->parent)->at(ar->g))) {
    dissolve_at(nodes, ar->parent, ar->g);
    tidy_all(nodes);
    return clamp(nodes, MathPos{ar->parent, ar->u});
  }
  return arg_end(nodes, ar->parent, ar->g, *(ar->at - 1));
}

MathPos delete_forward(MList& nodes, const MathPos& caret) {
  MathPos c = clamp(nodes, caret);
  const MList* l = resolve(nodes, c.path);
  if (!l) return c;
  if (c.off < units(*l)) {
    if (auto enter = delete_unit(nodes, c, c.off, false)) return *enter;
    tidy_all(nodes);
    return clamp(nodes, c);
  }
  auto ar = around(nodes, c.path);
  if (!ar) return c;
  if (all_empty(resolve(nodes, ar->parent)->at(ar->g))) {
    dissolve_at(nodes, ar->parent, ar->g);
    tidy_all(nodes);
    return clamp(nodes, MathPos{ar->parent, ar->u});
  }
  if (!ar->last()) return arg_start(ar->parent, ar->g, *(ar->at + 1));
  return MathPos{ar->parent, ar->u + 1};
}

MList dissolve(MNode node) {
  MList out;
  for (size_t a : nav_children(node))
    if (MList* arg = child_mut(node, a))
      for (auto& n : *arg) out.push_back(std::move(n));
  return out;
}

namespace {

bool unbalanced_node(const MNode& n, size_t depth) {
  if (const auto* r = std::get_if<MRun>(&n.v)) return r->text.find('\\') != std::string::npos;
  if (const auto* d = std::get_if<Delim>(&n.v); d && d->beg && !d->end) return true;
  if (depth + 1 > kMaxPath) return false;
  bool found = false;
  for_each_arg(n, [&](const MList& l) {
    for (const auto& m : l)
      if (!found && unbalanced_node(m, depth + 1)) found = true;
  });
  return found;
}

}  // namespace

bool unbalanced(const MList& list) {
  return std::any_of(list.begin(), list.end(), [](const MNode& n) { return unbalanced_node(n, 0); });
}

}  // namespace folimo::doc::math_edit
