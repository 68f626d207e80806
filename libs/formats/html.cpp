#include "formats/html.h"

#include "base/utf8.h"
#include "formats/escape.h"
#include "formats/txt.h"

namespace folimo::formats::html {

namespace {
constexpr size_t kCharsetHead = 2048;
}  // namespace

std::string esc(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (put_entity(out, c, false)) continue;
    if (c != '\x0C' && c != '\x0E') out += c;
  }
  return out;
}

std::string decode(std::string_view bytes) {
  auto starts = [&](std::string_view m) { return bytes.starts_with(m); };
  if (starts("\xFF\xFE") || starts("\xFE\xFF") || starts("\xEF\xBB\xBF")) return txt::decode(bytes);
  // Only these declarations count; the text decoder finds the code page itself.
  std::string head = base::utf8::to_valid_lossy(bytes.substr(0, kCharsetHead));
  for (char& c : head)
    if (c >= 'A' && c <= 'Z') c = char(c | 0x20);
  for (std::string_view d : {"charset=windows-1252", "charset=iso-8859-1", "charset=\"windows-1252\""})
    if (head.find(d) != std::string::npos) return txt::decode(bytes);
  if (base::utf8::is_valid(bytes)) return std::string(bytes);
  return txt::decode(bytes);
}

}  // namespace folimo::formats::html
