#pragma once
// Links the interface hands to the desktop's browser or mail program.

#include <string_view>

namespace folimo::ui::links {

// Only web and mail links leave the program: "http:", "https:" and "mailto:"
// (scheme in any case), with no spaces or control characters that could
// reach the launcher as more than one argument.
bool may_open(std::string_view url);

}  // namespace folimo::ui::links
