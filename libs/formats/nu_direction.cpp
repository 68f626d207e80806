#include "formats/nu_direction.h"

#include <unicode/uchar.h>

#include "base/utf8.h"
#include "doc/bidi.h"
#include "doc/document.h"

namespace folimo::formats::nu_direction {

namespace {

bool rtl_letter(char32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
         (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

}  // namespace

void count(const doc::Blocks& blocks, uint64_t& rtl, uint64_t& letters) {
  for (const auto& b : blocks) {
    if (const doc::Table* t = b->table()) {
      for (const auto& row : t->rows)
        for (const auto& c : row.cells) count(c.blocks, rtl, letters);
      continue;
    }
    const std::string& s = b->para()->text;
    for (size_t i = 0; i < s.size();) {
      auto d = base::utf8::decode(s, i);
      if (!d) {
        ++i;
        continue;
      }
      i += d->len;
      if (!u_hasBinaryProperty(static_cast<UChar32>(d->cp), UCHAR_ALPHABETIC)) continue;
      ++letters;
      if (rtl_letter(d->cp)) ++rtl;
    }
  }
}

void walk(doc::Blocks& blocks, bool force) {
  for (auto& slot : blocks) {
    if (slot->table()) {
      doc::Table* t = doc::block_mut(slot).table();
      for (auto& row : t->rows)
        for (auto& c : row.cells) walk(c.blocks, force);
      continue;
    }
    const doc::Paragraph* p = slot->para();
    if (p->props.bidi) continue;
    if (force || doc::bidi::first_strong_is_rtl(p->text)) doc::block_mut(slot).para()->props.bidi = true;
  }
}

}  // namespace folimo::formats::nu_direction
