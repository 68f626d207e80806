#include "engine/cmd/references.h"

namespace folimo::engine::cmd::references {

void refresh_date_fields(doc::Document&) {}

}  // namespace folimo::engine::cmd::references
