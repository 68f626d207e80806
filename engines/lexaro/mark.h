#pragma once
// The Arabic combining marks: harakat, tanween, shadda, sukun, superscript
// alef and the Quranic annotation signs. Every function that removes, counts
// or compares marks uses this one test.

namespace lexaro {

bool is_mark(char32_t c);

}  // namespace lexaro
