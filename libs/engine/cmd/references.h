#pragma once
// Services of the reference and field commands that the file road uses.
#include "doc/document.h"

namespace folimo::engine::cmd::references {

// Shows the current date in the date and time fields of a just-opened
// document. Not built yet: the fields keep the results the file holds.
void refresh_date_fields(doc::Document& doc);

}  // namespace folimo::engine::cmd::references
