#include "formats/latex.h"

namespace folimo::formats::latex {

std::expected<doc::Document, std::string> import(std::string_view) { return std::unexpected(std::string(kNotYet)); }

std::expected<std::vector<uint8_t>, std::string> export_(const doc::Document&) {
  return std::unexpected(std::string(kNotYet));
}

}  // namespace folimo::formats::latex
