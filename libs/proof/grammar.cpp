#include "proof/grammar.h"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <shared_mutex>

#include "base/text.h"
#include "proof/ar.h"
#include "proof/further.h"
#include "proof/generation.h"
#include "proof/grammar_en.h"
#include "proof/uni.h"

namespace folimo::proof {

namespace grammar {

namespace {
constexpr ProofLang kAr{ProofLang::Kind::Ar}, kEn{ProofLang::Kind::En};

struct Off {
  std::shared_mutex lock;
  std::set<std::string, std::less<>> ids;
};
Off& off() {
  static auto* o = new Off;
  return *o;
}
}  // namespace

const std::array<RuleInfo, 24> RULES{{
    {"ar.repeat", "Repeated word", "This word is written twice in a row.", kAr},
    {"ar.space-before", "Space before punctuation", "Remove the space before the punctuation mark.", kAr},
    {"ar.latin-punct", "Latin punctuation in Arabic text",
     "Use the Arabic comma, semicolon and question mark in Arabic text.", kAr},
    {"ar.double-space", "Extra space", "There is more than one space between these words.", kAr},
    {"ar.mixed-digits", "Mixed digit systems in one number",
     "This number mixes Arabic-Indic and Western digits; use one digit system.", kAr},
    {"ar.closed-typo", "Known misspelling", "This word is a known misspelling.", kAr},
    {"ar.ila", "Spelling of the preposition \"to\"",
     "The preposition meaning \"to\" is spelled with a hamza under the alif and a dotless final letter.", kAr},
    {"ar.demonstrative", "Demonstrative and noun gender",
     "The demonstrative does not agree in gender with the noun it points to.", kAr},
    {"ar.numeral-gender", "Numbers 3 to 10 and the counted noun",
     "With a feminine counted noun, the numbers 3 to 10 are written without the final ta marbuta.", kAr},
    {"ar.space-after", "Missing space after punctuation", "Add a space after the punctuation mark.", kAr},
    {"en.AnA", "A or an", "Use \"a\" before a consonant sound and \"an\" before a vowel sound.", kEn},
    {"en.ThenThan", "Than or then", "Use \"than\" to compare things and \"then\" for time or order.", kEn},
    {"en.PronounContraction", "Contraction used for a possessive",
     "A contraction (\"you're\", \"they're\") is used where the possessive (\"your\", \"their\") is meant.", kEn},
    {"en.PronounVerbAgreement", "Pronoun and verb agreement", "The verb does not agree with the pronoun.", kEn},
    {"en.YourPredicateAdjective", "Your or you're", "Use \"you're\" (you are) before an adjective, not \"your\".", kEn},
    {"en.TheirToTheyre", "Their or they're", "Use \"they're\" (they are) here, not \"their\".", kEn},
    {"en.TheirToThere", "Their or there", "Use \"there\" (a place, or \"there is\") here, not \"their\".", kEn},
    {"en.ThereToTheir", "There or their", "Use \"their\" (belonging to them) here, not \"there\".", kEn},
    {"en.ToLoseTooLoose", "Lose or loose", "Use \"to lose\" for failing to win and \"too loose\" for not tight enough.",
     kEn},
    {"en.ModalOf", "Could of, would of", "Use \"have\" after a modal verb (\"could have\"), not \"of\".", kEn},
    {"en.DoubleModal", "Two modal verbs in a row", "Two modal verbs in a row are rarely correct; remove one.", kEn},
    {"en.DoubleNegative", "Double negative", "Two negatives in one clause; use \"any\" instead of \"no\".", kEn},
    {"en.HaveNegNoAny", "No or any after a negative", "After a negated verb, use \"any\" instead of \"no\".", kEn},
    {"en.TheMy", "The with a possessive", "Do not combine \"the\" with a possessive word such as \"my\" or \"its\".",
     kEn},
}};

const RuleInfo* rule(std::string_view id) {
  for (const auto& r : RULES)
    if (r.id == id) return &r;
  return nullptr;
}

const RuleInfo* rule_for_message(std::string_view message) {
  for (const auto& r : RULES)
    if (r.explanation == message) return &r;
  return nullptr;
}

std::vector<const RuleInfo*> rules_for(ProofLang lang) {
  std::vector<const RuleInfo*> out;
  for (const auto& r : RULES)
    if (r.lang == lang) out.push_back(&r);
  return out;
}

bool rule_enabled(std::string_view id) {
  if (!rule(id)) return false;
  std::shared_lock lock(off().lock);
  return !off().ids.contains(id);
}

std::vector<std::string> normalize_off(const std::vector<std::string>& ids) {
  std::vector<std::string> out;
  for (const auto& r : RULES)
    if (std::find(ids.begin(), ids.end(), r.id) != ids.end()) out.emplace_back(r.id);
  return out;
}

bool configure(bool english, bool arabic, const std::vector<std::string>& off_ids) {
  auto n = normalize_off(off_ids);
  std::set<std::string, std::less<>> fresh(n.begin(), n.end());
  bool en_was = EN_ON.exchange(english), ar_was = AR_ON.exchange(arabic);
  bool switched = en_was != english || ar_was != arabic;
  bool changed;
  {
    std::unique_lock lock(off().lock);
    changed = fresh != off().ids;
    if (changed) off().ids = std::move(fresh);
  }
  if (changed || switched) DICTIONARY_GENERATION.fetch_add(1);
  return changed || switched;
}

}  // namespace grammar

namespace {

using K = ProofLang::Kind;
constexpr std::string_view kRepeated = "Repeated word: \"{}\"";
constexpr std::string_view kUseA = "Use \"a\" before a consonant sound";
constexpr std::string_view kUseAn = "Use \"an\" before a vowel sound";
constexpr std::string_view kSpaceBefore = "Remove the space before the punctuation";
constexpr std::string_view kExtraSpace = "Extra space";
constexpr std::string_view kCapital = "Capitalize the first word of a sentence";

bool all_letters(std::string_view w) {
  for (size_t i = 0; i < w.size();) {
    auto d = base::char_at(w, i);
    if (!uni::is_letter(d.cp)) return false;
    i += d.len;
  }
  return true;
}

bool all_upper(std::string_view w) {
  for (size_t i = 0; i < w.size();) {
    auto d = base::char_at(w, i);
    if (!((d.cp >= 'A' && d.cp <= 'Z') || (d.cp >= 0x80 && uni::is_upper(d.cp)))) return false;
    i += d.len;
  }
  return true;
}

Issue finding(std::string message, std::string suggestion, size_t s, size_t e) {
  return Issue{std::move(message), {std::move(suggestion)}, s, e, {K::En}, kWithSuggestions};
}

void pairs(std::string_view text, const std::vector<std::pair<size_t, size_t>>& ws, std::vector<Issue>& out) {
  for (size_t i = 0; i + 1 < ws.size(); ++i) {
    auto [s0, e0] = ws[i];
    auto [s1, e1] = ws[i + 1];
    std::string_view gap = text.substr(e0, s1 - e0);
    std::string_view w0 = text.substr(s0, e0 - s0), w1 = text.substr(s1, e1 - s1);
    if (base::trim_white(gap).empty() && w0.size() == w1.size() && base::eq_ignore_ascii_case(w0, w1) &&
        all_letters(w0)) {
      std::string low = base::ascii_lower(w0);
      if (low != "so" && low != "that" && low != "had" && low != "bye")
        out.push_back(finding(fmt::format(fmt::runtime(kRepeated), w1), std::string(w0), s0, e1));
    }
    if (gap != " " || w1.empty()) continue;
    char32_t c = base::char_at(w1, 0).cp;
    if (w0 == "an" || w0 == "An") {
      bool cand = (c < 0x80 && std::isalpha(int(c)) &&
                   std::string_view("aehiouAEHIOU").find(char(c)) == std::string_view::npos) ||
                  (c >= 0x80 && uni::is_alpha(c));
      if (cand && !all_upper(w1)) out.push_back(finding(std::string(kUseA), w0 == "An" ? "A" : "a", s0, e0));
    } else if (w0 == "a" || w0 == "A") {
      if (c >= 0x80 || std::string_view("aeiouAEIOU").find(char(c)) == std::string_view::npos) continue;
      std::string l = uni::lower(w1);
      bool exempt = l == "eu";
      for (std::string_view p : {"eu", "uni", "use", "usu", "one", "uti", "ure", "uro", "once", "ubiq"})
        exempt |= l.starts_with(p);
      if (!exempt) out.push_back(finding(std::string(kUseAn), w0 == "A" ? "An" : "an", s0, e0));
    }
  }
}

void space_before(std::string_view text, std::vector<Issue>& out) {
  for (std::string_view pat : {" ,", " .", " ;"}) {
    for (size_t u = text.find(pat); u != std::string_view::npos; u = text.find(pat, u + 2)) {
      if (u + 2 < text.size() && (text[u + 2] == '.' || text[u + 2] == ',')) continue;
      out.push_back(finding(std::string(kSpaceBefore), std::string(pat.substr(1)), u, u + 2));
    }
  }
}

void double_spaces(std::string_view text, std::vector<Issue>& out) {
  for (size_t p = text.find("  "); p != std::string_view::npos; p = text.find("  ", p + 2)) {
    if (p > 0 && text[p - 1] == ' ') continue;
    out.push_back(finding(std::string(kExtraSpace), " ", p, p + 2));
  }
}

bool closing(char32_t c) { return c == '"' || c == '\'' || c == ')' || c == 0x201D; }

// Whether the text after a word starts a new sentence.
bool sentence_follows(std::string_view rest) {
  size_t i = 0;
  while (i < rest.size() && closing(base::char_at(rest, i).cp)) i += base::char_at(rest, i).len;
  if (i >= rest.size()) return false;
  char c = rest[i];
  if (c != '!' && c != '.' && c != '?') return false;
  if (rest.substr(i).starts_with("..")) return false;
  while (i < rest.size()) {
    char32_t d = base::char_at(rest, i).cp;
    if (!(d == '!' || d == '"' || d == ')' || d == '.' || d == '?' || d == 0x201D)) break;
    i += base::char_at(rest, i).len;
  }
  return i < rest.size() && rest[i] == ' ';
}

void capitals(std::string_view text, const std::vector<std::pair<size_t, size_t>>& ws, std::vector<Issue>& out) {
  bool start = true;
  for (auto [s, e] : ws) {
    std::string_view w = text.substr(s, e - s);
    if (start && !w.empty()) {
      auto d = base::char_at(w, 0);
      if (((d.cp >= 'a' && d.cp <= 'z') || (d.cp >= 0x80 && uni::is_lower(d.cp))) && all_letters(w))
        out.push_back(finding(std::string(kCapital), uni::upper_char(d.cp) + std::string(w.substr(d.len)), s, e));
    }
    start = sentence_follows(text.substr(e));
  }
}

void sort_by_range(std::vector<Issue>& v) {
  std::stable_sort(v.begin(), v.end(),
                   [](const Issue& a, const Issue& b) { return std::tie(a.start, a.end) < std::tie(b.start, b.end); });
}

}  // namespace

std::vector<Issue> check_grammar(std::string_view text) {
  std::vector<Issue> out;
  auto ws = words(text);
  pairs(text, ws, out);
  space_before(text, out);
  double_spaces(text, out);
  capitals(text, ws, out);
  std::stable_sort(out.begin(), out.end(), [](const Issue& a, const Issue& b) { return a.start < b.start; });
  return out;
}

std::vector<Issue> check_grammar_in(std::string_view text, ProofLang lang) {
  switch (lang.kind) {
    case K::En: {
      if (!grammar::EN_ON.load()) return {};
      auto b = check_grammar(text);
      std::erase_if(b, [&](const Issue& i) { return grammar_en::suppress_builtin(text, i); });
      auto e = grammar_en::check_with(text, grammar::rule_enabled);
      std::erase_if(e, [&](const Issue& x) {
        return std::any_of(b.begin(), b.end(), [&](const Issue& y) { return y.start < x.end && y.end > x.start; });
      });
      b.insert(b.end(), std::make_move_iterator(e.begin()), std::make_move_iterator(e.end()));
      sort_by_range(b);
      return b;
    }
    case K::Ar: {
      if (!grammar::AR_ON.load()) return {};
      std::vector<Issue> out;
      for (auto& [id, issue] : grammar_ar::scan(text, grammar::rule_enabled)) out.push_back(std::move(issue));
      return out;
    }
    case K::Pl:
    case K::Pt:
    case K::It:
    case K::Hr:
    case K::Tr:
    case K::Ru:
    case K::Cs:
      return further::grammar_check(lang, text);
    default:
      return {};
  }
}

}  // namespace folimo::proof
