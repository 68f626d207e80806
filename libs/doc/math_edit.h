#pragma once
// Structural equation editing: the equation caret and its moves, typing and
// deleting, the actions on the structures around the caret, build-up of typed
// linear or LaTeX text, and backslash autocorrect. Free functions that never
// fail: a move or action that cannot happen gives an empty result.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/math.h"

namespace folimo::doc::math_edit {

using math::MList;
using math::MNode;

// Caret paths hold at most this many pairs; walks stop this deep.
inline constexpr size_t kMaxPath = 64;
// The placeholder search lists at most this many argument lists (plus one).
inline constexpr size_t kMaxArgPaths = 10000;
// Equation arrays and matrices grow to this many rows, matrices to this many columns.
inline constexpr size_t kMaxRows = 1000;
inline constexpr size_t kMaxCols = 64;

// A step from a node list into node `first`'s argument `second`.
using Step = std::pair<size_t, size_t>;
using Path = std::vector<Step>;

// The equation caret: the way down to a node list and an offset in caret
// units (a run character or a whole other node) within it.
struct MathPos {
  Path path;
  size_t off = 0;
  bool operator==(const MathPos&) const = default;
};

// --- The caret and its moves ---

size_t units(const MList& list);
// The units of the list's first k nodes (all of them when k is past the end).
size_t units_before(const MList& list, size_t k);
// A matrix cell index as (row, column), (0, 0) past the last cell; and back,
// the row limited to the number of rows.
std::pair<size_t, size_t> cell_rc(const math::Matrix& m, size_t a);
size_t cell_index(const math::Matrix& m, size_t r, size_t c);
// The byte offset where character n starts (the text's length past the end).
size_t byte_at(std::string_view text, size_t n);
const MList* child(const MNode& node, size_t a);
MList* child_mut(MNode& node, size_t a);
// The argument indices in the order the caret visits them.
std::vector<size_t> nav_children(const MNode& node);
// The list that `path` leads to, or nullptr.
const MList* resolve(const MList& nodes, const Path& path);
MList* resolve_mut(MList& nodes, const Path& path);

MathPos clamp(const MList& nodes, const MathPos& caret);
void arg_paths(const MList& list, Path& prefix, std::vector<Path>& out, size_t depth);
std::optional<Path> first_empty(const MNode& node, size_t depth);
bool all_empty(const MNode& node);
std::optional<MathPos> next_placeholder(const MList& nodes, const MathPos& caret, bool backward);
std::optional<MathPos> move_right(const MList& nodes, const MathPos& caret);
std::optional<MathPos> move_left(const MList& nodes, const MathPos& caret);
std::optional<MathPos> move_vertical(const MList& nodes, const MathPos& caret, bool up);
MathPos home_end(const MList& nodes, const MathPos& caret, bool end);

// --- Typing and deleting ---

// Cuts a run at a caret offset when it falls inside one; the node index there.
size_t split_at(MList& list, size_t off);
MathPos insert_text(MList& nodes, const MathPos& caret, std::string_view text, bool normal);
MathPos insert_nodes(MList& nodes, const MathPos& caret, MList fresh);
MathPos delete_back(MList& nodes, const MathPos& caret);
MathPos delete_forward(MList& nodes, const MathPos& caret);
// A structure's navigable contents, in navigation order.
MList dissolve(MNode node);
// Holds a backslash run or a bracket opened and not closed, at any depth.
bool unbalanced(const MList& list);

// --- Structure actions ---

struct StructureAction {
  std::string id;
  size_t level = 0;  // index of the caret-path pair that enters the structure
  std::string label;
  bool operator==(const StructureAction&) const = default;
};

std::vector<StructureAction> structure_actions(const MList& nodes, const MathPos& caret);
std::optional<MathPos> apply_structure(MList& nodes, const MathPos& caret, size_t level, std::string_view id);
// Wraps an equation carrying the number mark into a one-row equation array.
bool number_equation(MList& nodes);

// --- Build-up and autocorrect ---

std::optional<MathPos> build_up(MList& nodes, const MathPos& caret, bool latex);
std::optional<MathPos> autocorrect(MList& nodes, const MathPos& caret);

}  // namespace folimo::doc::math_edit
