#include "doc/vocab.h"

#include "base/text.h"

namespace folimo::doc {

bool id_equals(std::string_view given, std::string_view name) {
  return base::eq_ignore_ascii_case(base::trim_white(given), name);
}

}  // namespace folimo::doc
