#pragma once
// The ready-made documents built in code: the handbook that shows off the
// document model, and the letter, report and résumé starting points.
#include "doc/document.h"

namespace folimo::engine::sample {

doc::Document sample_document();
doc::Document letter();
doc::Document report();
doc::Document resume();

// Today's date as "MMMM d, yyyy" in English ("March 4, 2026").
std::string today_long();

}  // namespace folimo::engine::sample
