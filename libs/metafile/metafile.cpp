#include "metafile/metafile.h"

namespace folimo::metafile {

std::vector<Placed> Picture::place(double, double, double, double, std::array<float, 4>) const { return {}; }

std::expected<Picture, Error> parse(std::span<const uint8_t>) {
  return std::unexpected(Error{"metafile drawings are not available yet"});
}

}  // namespace folimo::metafile
