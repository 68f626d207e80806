#include "json/value.h"

namespace folimo::json {

nlohmann::json value_from_text(std::string_view text) {
  try {
    return nlohmann::json::parse(text);
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::string text_of_value(const nlohmann::json& v) {
  try {
    return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } catch (const std::exception&) {
    return "null";
  }
}

}  // namespace folimo::json
