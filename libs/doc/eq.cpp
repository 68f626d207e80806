#include "doc/eq.h"

namespace folimo::doc::eq {

std::optional<Enclosure> Enclosure::parse(std::string_view) { return std::nullopt; }

std::string Enclosure::word_instr() const { return {}; }

std::optional<EncloseShape> enclose_shape_from_symbol(std::string_view) { return std::nullopt; }

}  // namespace folimo::doc::eq
