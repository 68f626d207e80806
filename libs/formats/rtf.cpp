#include "formats/rtf.h"

namespace folimo::formats::rtf {

std::expected<std::vector<uint8_t>, std::string> export_(const doc::Document&) {
  return std::unexpected(std::string("RTF documents are not supported yet"));
}

}  // namespace folimo::formats::rtf
