#include "formats/markdown.h"

namespace folimo::formats::markdown {

std::string escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (std::string_view("\\`*_{}[]()#+-.!|<>~").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

std::expected<doc::Document, std::string> import(std::string_view) { return std::unexpected(std::string(kNotYet)); }

std::expected<doc::Document, std::string> import_on(std::string_view, const doc::SectionProps&) {
  return std::unexpected(std::string(kNotYet));
}

std::expected<std::vector<uint8_t>, std::string> export_(const doc::Document&) {
  return std::unexpected(std::string(kNotYet));
}

}  // namespace folimo::formats::markdown
