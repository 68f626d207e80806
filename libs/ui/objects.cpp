#include "ui/objects.h"

namespace folimo::ui::objects {

bool behind_draggable(const doc::Document&, const layout::hit::ObjectHit&) { return false; }

}  // namespace folimo::ui::objects
