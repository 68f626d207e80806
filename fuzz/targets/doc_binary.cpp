// Word 97-2003 binary documents, encrypted ones tried with a password.
#include "docbin/read.h"
#include "target.h"

FOLIMO_FUZZ_TARGET(doc_binary) {
  std::string_view bytes = folimo::fuzz::text(data, size);
  (void)folimo::docbin::read_with_password(
      bytes, folimo::docbin::is_encrypted(bytes) ? std::optional<std::string_view>("password") : std::nullopt);
  return 0;
}
