#pragma once
// The clean (saved) baseline: whether a document has unsaved changes is
// decided against a stripped copy of it, compared at most once per edit.

#include "doc/document.h"

namespace folimo::engine {
class Session;
struct Baseline;
}  // namespace folimo::engine

namespace folimo::engine::nu_clean_state {

// A copy without the save-time core properties (last-modified-by, created,
// modified) and with revision 0, so that stamping a save is no change.
doc::Document stripped(const doc::Document& d);
// Whether the document (stripped here) has the baseline's contents.
bool same(const doc::Document& d, const Baseline& b);
// The baseline half of `touch`: the first change after a clean baseline
// marks it in use; a baseline taken over changes is dropped.
void apply_touch_rule(Session& s);
// The current time as ISO 8601 in UTC ("2024-05-01T10:20:30Z").
std::string now_iso();

}  // namespace folimo::engine::nu_clean_state
