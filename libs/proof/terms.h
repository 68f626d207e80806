#pragma once
// The built-in English word lists beside the main English word list.

#include <functional>
#include <string_view>

#include "proof/proof.h"

namespace folimo::proof {

bool in_supplement(std::string_view lower_word);
void each_supplement_word(const std::function<void(std::string_view)>& f);
bool is_stop_word(std::string_view lower_word);
bool is_technical_word(std::string_view lower_word);

}  // namespace folimo::proof
