#include "formats/html.h"

#include "formats/escape.h"
#include "formats/txt.h"

namespace folimo::formats::html {

std::string esc(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (put_entity(out, c, false)) continue;
    if (c != '\x0C' && c != '\x0E') out += c;
  }
  return out;
}

// Until the HTML format lands: the text as any text file decodes.
std::string decode(std::string_view bytes) { return txt::decode(bytes); }

std::expected<doc::Document, std::string> import(std::string_view) { return std::unexpected(std::string(kNotYet)); }

std::expected<doc::Document, std::string> import_on(std::string_view, const PictureLoader&, const doc::SectionProps&) {
  return std::unexpected(std::string(kNotYet));
}

std::expected<std::vector<uint8_t>, std::string> export_(const doc::Document&) {
  return std::unexpected(std::string(kNotYet));
}

}  // namespace folimo::formats::html
