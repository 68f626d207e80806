#include "docx/write.h"

namespace folimo::docx::write {

std::expected<Parts, DocxError> write_parts(const doc::Document&, Flavor) {
  return std::unexpected(DocxError::not_docx("the Word writer is not available yet"));
}

}  // namespace folimo::docx::write
