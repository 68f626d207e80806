// The JSON pull reader over any value, and JSON values as the commands read them.
#include "json/reader.h"
#include "json/value.h"
#include "target.h"

FOLIMO_FUZZ_TARGET(json_codec) {
  std::string_view text = folimo::fuzz::text(data, size);
  folimo::json::Reader r(text);
  if (r.skip_value()) (void)r.finish();
  (void)folimo::json::value_from_text(text);
  return 0;
}
