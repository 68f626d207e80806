// Compound files: open, list every stream and read each within a cap.
#include "docx/cfb.h"
#include "target.h"

FOLIMO_FUZZ_TARGET(cfb) {
  auto file = folimo::docx::cfb::Reader::open(folimo::fuzz::text(data, size));
  if (!file) return 0;
  for (const std::string& path : file->streams()) (void)file->read(path, 1 << 20);
  return 0;
}
