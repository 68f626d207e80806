// Plain text: encoding detection and import.
#include "formats/txt.h"
#include "target.h"

FOLIMO_FUZZ_TARGET(text) {
  std::string_view bytes = folimo::fuzz::text(data, size);
  (void)folimo::formats::txt::is_text(bytes);
  (void)folimo::formats::txt::import(bytes);
  return 0;
}
