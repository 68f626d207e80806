#include "proof/proof.h"

namespace folimo::proof {

std::vector<Issue> check_text_with(std::string_view, const std::vector<LangRange>&, bool, bool, bool, bool) {
  return {};
}

namespace lex {
std::pair<std::vector<std::tuple<size_t, size_t, bool>>, std::vector<std::pair<size_t, size_t>>> split(
    std::vector<Issue> issues) {
  std::pair<std::vector<std::tuple<size_t, size_t, bool>>, std::vector<std::pair<size_t, size_t>>> out;
  for (const Issue& i : issues) {
    if (i.kind == kAmbiguous)
      out.second.emplace_back(i.start, i.end);
    else
      out.first.emplace_back(i.start, i.end, i.kind == kWithSuggestions);
  }
  return out;
}
}  // namespace lex

namespace hyphen {
std::vector<size_t> hyphen_points_in(std::string_view, const Options&, ProofLang) { return {}; }
}  // namespace hyphen

namespace vi {
bool looks_vietnamese(std::string_view) { return false; }
bool is_vietnamese_word(std::string_view) { return false; }
}  // namespace vi

}  // namespace folimo::proof
