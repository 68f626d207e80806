#include "formats/odt.h"
namespace folimo::formats::odt {
std::expected<doc::Document, std::string> import(std::string_view) {
  return std::unexpected("ODT documents are not supported yet");
}
std::expected<std::vector<uint8_t>, std::string> export_(const doc::Document&) {
  return std::unexpected("ODT documents are not supported yet");
}
}  // namespace folimo::formats::odt
