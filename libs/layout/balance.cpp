#include "layout/balance.h"

#include "layout/model.h"

namespace folimo::layout {

// Columns are not balanced yet: the last page keeps its filled columns.
void balance_columns(Ctx&, PageBuilder&, const Snap&, size_t, size_t, float) {}

}  // namespace folimo::layout
