// Encrypted Word packages: the encryption info and the package decrypted.
#include "docx/crypt.h"
#include "target.h"

FOLIMO_FUZZ_TARGET(decrypt) {
  std::string_view bytes = folimo::fuzz::text(data, size);
  if (!folimo::docx::crypt::is_encrypted(bytes)) return 0;
  (void)folimo::docx::crypt::decrypt(bytes, std::string_view("password"));
  return 0;
}
