#include "engine/nu_md_rtl.h"

namespace folimo::engine::nu_md_rtl {

void apply(std::string_view, std::string_view, doc::Document&) {}

}  // namespace folimo::engine::nu_md_rtl
