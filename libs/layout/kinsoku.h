#pragma once
// East Asian line-breaking rules: characters a line may not start or end
// with, breaks between East Asian characters, and breaks inside Western words
// when word wrap is off.

#include <cstddef>
#include <string_view>
#include <vector>

namespace folimo::layout::kinsoku {

inline constexpr std::u32string_view kNoStart =
    U"、。，．・：；？！゛゜ヽヾゝゞ々〻〉》」』】〕〗〙〛〞〟）］｝｠｡｣､･ﾞﾟ％￠";
inline constexpr std::u32string_view kNoEnd = U"〈《「『【〔〖〘〚〝（［｛｟｢＄￡￥";

bool is_east_asian(char32_t c);

// Adjusts the break list (offsets where a line may begin) of a text.
void apply(std::string_view text, std::vector<size_t>& breaks, bool kinsoku, bool word_wrap);

}  // namespace folimo::layout::kinsoku
