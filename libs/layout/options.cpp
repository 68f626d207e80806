#include "layout/options.h"

#include <string>

#include "base/text.h"

namespace folimo::layout {

bool is_continuous(ViewMode v) { return v == ViewMode::read || v == ViewMode::outline || v == ViewMode::plain; }

bool is_endless(ViewMode v) { return v == ViewMode::outline || v == ViewMode::plain; }

namespace numeral_mode {

std::optional<NumeralMode> parse(std::string_view text) {
  return doc::enum_parse<NumeralMode>(base::ascii_lower(text));
}

NumeralMode resolve(NumeralMode mode, std::optional<std::string_view> locale) {
  if (mode != NumeralMode::system) return mode;
  if (!locale) return NumeralMode::arabic;
  auto lang = locale->substr(0, locale->find_first_of("-_.@"));
  if (lang.empty()) return NumeralMode::arabic;
  std::string l = base::ascii_lower(lang);
  for (std::string_view a : {"ar", "fa", "ur", "ps", "sd", "ku", "ckb"})
    if (l == a) return NumeralMode::hindi;
  return NumeralMode::arabic;
}

}  // namespace numeral_mode
}  // namespace folimo::layout
