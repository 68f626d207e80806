#pragma once
// Walking and rebuilding the equation tree: the one argument order every walk
// uses, visiting text runs, tidying runs after an edit, rebuilding a node from
// transformed arguments, and the restyling callback.

#include <cstddef>
#include <functional>
#include <optional>
#include <type_traits>
#include <variant>

#include "doc/math.h"

namespace folimo::doc::math {

// Recursive walks stop below this depth (the top-level list is depth 0).
inline constexpr size_t kMaxTreeDepth = 64;

// Calls `f` on every argument list of a node, in argument order: frac num,
// den; script base, sub, sup; rad deg, e; nary sub, sup, e; delim elements;
// func name, e; lim e, lim; eqArr rows; matrix cells row by row; others e.
template <class N, class F>
requires std::is_same_v<std::remove_const_t<N>, MNode>
void for_each_arg(N& node, F&& f) {
  std::visit(
      [&](auto& v) {
        using T = std::remove_cvref_t<decltype(v)>;
        if constexpr (std::is_same_v<T, MRun>) {
        } else if constexpr (std::is_same_v<T, Frac>) {
          f(v.num);
          f(v.den);
        } else if constexpr (std::is_same_v<T, Script>) {
          f(v.base);
          f(v.sub);
          f(v.sup);
        } else if constexpr (std::is_same_v<T, Rad>) {
          f(v.deg);
          f(v.e);
        } else if constexpr (std::is_same_v<T, Nary>) {
          f(v.sub);
          f(v.sup);
          f(v.e);
        } else if constexpr (std::is_same_v<T, Delim>) {
          for (auto& l : v.elems) f(l);
        } else if constexpr (std::is_same_v<T, Func>) {
          f(v.name);
          f(v.e);
        } else if constexpr (std::is_same_v<T, Lim>) {
          f(v.e);
          f(v.lim);
        } else if constexpr (std::is_same_v<T, EqArr>) {
          for (auto& l : v.rows) f(l);
        } else if constexpr (std::is_same_v<T, Matrix>) {
          for (auto& row : v.rows)
            for (auto& cell : row) f(cell);
        } else {
          f(v.e);
        }
      },
      node.v);
}

// The number of arguments of a node, and argument k in argument order
// (nullptr when there is no such argument).
size_t arg_count(const MNode& node);
const MList* arg_at(const MNode& node, size_t k);
MList* arg_at(MNode& node, size_t k);

// Calls `f` on every run of the list and its arguments, in document order;
// lists deeper than kMaxTreeDepth are not visited.
void each_run_mut(MList& nodes, const std::function<void(MRun&)>& f);

// Two runs merge when all their formatting (not their text or break) is equal.
bool same_format(const MRun& a, const MRun& b);

// Drops empty runs and merges neighbouring runs of the same formatting (a run
// with a break starts a new run), at every level down to kMaxTreeDepth.
void tidy(MList& nodes);

// A function from an argument list to its replacement; shared, read-only.
using ArgFn = std::function<MList(MList)>;

// The node with every argument replaced by `f` of it, in argument order; a
// run comes back unchanged. Not recursive by itself.
MNode map_args(MNode node, const ArgFn& f);

// The restyling callback: runs take the style (when given), the math font
// (when not roman) and become normal text (when `nor`); other nodes are
// rebuilt with the same callback, so a whole subtree is restyled.
ArgFn restyler(std::optional<MSty> sty, MScr scr, bool nor);

}  // namespace folimo::doc::math
