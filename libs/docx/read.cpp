#include "docx/read.h"

#include "docx/crypt.h"
#include "docx/entry.h"

namespace folimo::docx::read {

std::expected<doc::Document, DocxError> read(std::string_view bytes) {
  if (crypt::is_encrypted(bytes)) return read_with_password(bytes, std::nullopt);
  auto pkg = package::Package::open(bytes);
  if (!pkg) return std::unexpected(pkg.error());
  return read_opened(std::move(*pkg));
}

}  // namespace folimo::docx::read
