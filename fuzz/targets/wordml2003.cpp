// Word 2003 XML documents converted to parts and read.
#include "docx/wordml2003.h"
#include "docx/read.h"
#include "target.h"

FOLIMO_FUZZ_TARGET(wordml2003) {
  auto parts = folimo::docx::wordml2003::convert(folimo::fuzz::text(data, size));
  if (parts) (void)folimo::docx::read::read_opened(folimo::docx::package::Package(std::move(*parts)));
  return 0;
}
