// Our English grammar checker and its wrapper. The checker tags words from a
// lexicon (closed classes typed in here, open classes from the flags of
// Debian's en_US Hunspell word list), groups noun phrases, and runs fourteen
// rules, each with its own replacements.

#include "proof/grammar_en.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "base/text.h"
#include "proof/generation.h"
#include "proof/grammar.h"
#include "proof/hunspell.h"
#include "proof/uni.h"

namespace folimo::proof::grammar_en {

namespace {

enum Tag : uint32_t {
  kDet = 1 << 0,
  kPoss = 1 << 1,
  kSubj = 1 << 2,
  kModal = 1 << 3,
  kBe = 1 << 4,
  kHave = 1 << 5,
  kDo = 1 << 6,
  kPrep = 1 << 7,
  kConj = 1 << 8,
  kNeg = 1 << 9,
  kNoun = 1 << 10,
  kVerb = 1 << 11,
  kAdj = 1 << 12,
  kAdv = 1 << 13,
  kPunct = 1 << 14,
  kNum = 1 << 15,
  kObj = 1 << 16,
  kCompar = 1 << 17,
  kPossessable = 1 << 18,  // takes a possessive "'s": a noun even when also a verb
  kClosed = kDet | kPoss | kSubj | kModal | kBe | kHave | kDo | kPrep | kConj | kNeg | kObj,
};

struct Closed {
  std::string_view words;
  uint32_t tag;
};
constexpr Closed kClosedClasses[] = {
    {"a an the this that these those each every some any no another either neither all both", kDet},
    {"my your his her its our their whose", kPoss},
    {"i you he she it we they", kSubj},
    {"me him her us them", kObj},
    {"can could will would shall should may might must", kModal},
    {"be am is are was were been being 's 're 'm", kBe},
    {"have has had having 've 'd", kHave},
    {"do does did", kDo},
    {"of in on at by for with from to into onto upon about above below between through during before after "
     "until under over without within against among across behind beyond near toward towards via per",
     kPrep},
    {"and or but nor so yet because although though while if unless whereas since when whether", kConj},
    {"not never don't doesn't didn't can't cannot couldn't won't wouldn't shouldn't isn't aren't wasn't weren't "
     "haven't hasn't hadn't mustn't ain't",
     kNeg},
};

struct Lexicon {
  std::unordered_map<std::string, uint32_t> tags;
  uint32_t of(std::string_view w) const {
    auto it = tags.find(std::string(w));
    return it == tags.end() ? 0 : it->second;
  }
};

// Open classes from the en_US word list's affix flags: G/D (-ing, -ed) make
// verbs, M (possessive) and S make nouns, T (-est), P (-ness) and Y (-ly)
// adjectives. Words without flags stay untagged.
void add_open_classes(Lexicon& lex) {
  auto pair = hunspell::find({"en_US", "en-US", "en"});
  if (!pair) return;
  std::ifstream in(pair->dic);
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (first) {
      first = false;
      continue;
    }
    size_t slash = line.find('/');
    std::string word = line.substr(0, slash);
    std::string_view flags = slash == std::string::npos ? std::string_view() : std::string_view(line).substr(slash + 1);
    flags = flags.substr(0, flags.find_first_of(" \t"));
    if (word.empty() || std::isupper(uint8_t(word[0]))) continue;
    uint32_t t = 0;
    bool g = flags.find('G') != std::string_view::npos, d = flags.find('D') != std::string_view::npos;
    bool m = flags.find('M') != std::string_view::npos, s = flags.find('S') != std::string_view::npos;
    bool tt = flags.find('T') != std::string_view::npos, y = flags.find('Y') != std::string_view::npos;
    if (g || d) t |= kVerb;
    if (m || (s && !(g || d))) t |= kNoun;
    if (m) t |= kPossessable;
    if (tt || y || flags.find('P') != std::string_view::npos) t |= kAdj;
    if (word.size() > 4 && word.ends_with("ly") && !m) t |= kAdv;
    lex.tags[word] |= t;
    auto cons_y = [&] {
      return word.size() > 1 && word.back() == 'y' &&
             std::string_view("aeiou").find(word[word.size() - 2]) == std::string_view::npos;
    };
    if (s) {
      std::string plural = word.ends_with("s") || word.ends_with("x") || word.ends_with("z") || word.ends_with("ch") ||
                                   word.ends_with("sh")
                               ? word + "es"
                           : cons_y() ? word.substr(0, word.size() - 1) + "ies"
                                      : word + "s";
      lex.tags[plural] |= t & (kNoun | kVerb | kPossessable);
    }
    if (d) {
      std::string past = word.ends_with("e") ? word + "d"
                         : cons_y()          ? word.substr(0, word.size() - 1) + "ied"
                                             : word + "ed";
      lex.tags[past] |= kVerb;
    }
    if (g) {
      std::string ing =
          word.ends_with("e") && !word.ends_with("ee") ? word.substr(0, word.size() - 1) + "ing" : word + "ing";
      lex.tags[ing] |= kVerb;
    }
    if (tt) {
      std::string base = word.ends_with("y") ? word.substr(0, word.size() - 1) + "i" : word;
      lex.tags[word.ends_with("e") ? word + "r" : base + "er"] |= kAdj;
    }
  }
}

const Lexicon& lexicon() {
  static const Lexicon* lex = [] {
    auto* l = new Lexicon;
    add_open_classes(*l);
    for (const Closed& c : kClosedClasses)
      for (auto w : base::split_white(c.words)) {
        uint32_t& t = l->tags[std::string(w)];
        t = (t & kClosed) | c.tag;  // closed classes replace what the flags guessed
      }
    return l;
  }();
  return *lex;
}

struct Token {
  std::string text;           // as written
  std::string lower;          // lower case, U+2019 as an apostrophe
  size_t start = 0, end = 0;  // character indices
  uint32_t tags = 0;
  bool word = false;
  bool has(uint32_t t) const { return (tags & t) != 0; }
  bool is(std::string_view w) const { return lower == w; }
};

std::vector<Token> tokenize(std::string_view text, const Lexicon& lex) {
  std::vector<Token> out;
  std::u32string cs = uni::chars(text);
  size_t i = 0;
  auto wordish = [](char32_t c) { return uni::is_alnum(c); };
  while (i < cs.size()) {
    char32_t c = cs[i];
    if (uni::is_white(c)) {
      ++i;
      continue;
    }
    Token t;
    t.start = i;
    if (wordish(c)) {
      size_t j = i;
      while (j < cs.size() && (wordish(cs[j]) || ((cs[j] == '\'' || cs[j] == 0x2019 || cs[j] == '-') &&
                                                  j + 1 < cs.size() && wordish(cs[j + 1]) && j > i)))
        ++j;
      t.end = j;
      t.word = true;
    } else {
      t.end = i + 1;
      t.tags = kPunct;
    }
    t.text = uni::to_utf8(std::u32string_view(cs).substr(t.start, t.end - t.start));
    std::u32string low = uni::chars(uni::lower(t.text));
    std::replace(low.begin(), low.end(), char32_t(0x2019), char32_t('\''));
    t.lower = uni::to_utf8(low);
    if (t.word) {
      t.tags = lex.of(t.lower);
      if (std::isdigit(uint8_t(t.lower[0]))) t.tags |= kNum;
      // A comparative: "-er" on an adjective ("later", "bigger", "happier").
      const std::string& w = t.lower;
      if (w.size() > 4 && w.ends_with("er")) {
        std::string stems[] = {w.substr(0, w.size() - 2), w.substr(0, w.size() - 1),
                               w[w.size() - 3] == w[w.size() - 4] ? w.substr(0, w.size() - 3) : std::string(),
                               w.ends_with("ier") ? w.substr(0, w.size() - 3) + "y" : std::string()};
        for (const auto& st : stems)
          if (!st.empty() && (lex.of(st) & kAdj)) t.tags |= kCompar;
      }
    }
    i = t.end;
    out.push_back(std::move(t));
  }
  return out;
}

// A word that may end a clause: punctuation, a conjunction or the end.
bool clause_end(const std::vector<Token>& ts, size_t i) {
  return i >= ts.size() || ts[i].has(kPunct) || ts[i].has(kConj);
}

std::string keep_case(const Token& t, std::string_view repl) {
  std::string r(repl);
  if (!t.text.empty() && std::isupper(uint8_t(t.text[0])) && !r.empty()) r[0] = char(std::toupper(uint8_t(r[0])));
  return r;
}

bool vowel_sound(const Token& t) {
  const std::string& w = t.lower;
  if (w.empty() || !std::isalpha(uint8_t(w[0]))) return false;
  // Capitals the lexicon does not know as a word are spelled out ("an FBI").
  bool acronym = t.text.size() > 1 && !t.tags &&
                 std::all_of(t.text.begin(), t.text.end(), [](char c) { return std::isupper(uint8_t(c)); });
  if (acronym) return std::string_view("aefhilmnorsx").find(w[0]) != std::string_view::npos;
  for (std::string_view p : {"hour", "honest", "honor", "honour", "heir", "herb"})
    if (w.starts_with(p)) return true;
  for (std::string_view p : {"uni", "use", "usu", "uti", "ure", "uro", "ubiq", "eu", "ewe", "one", "once", "uku"})
    if (w.starts_with(p)) return false;
  return std::string_view("aeiou").find(w[0]) != std::string_view::npos;
}

using Rules = std::vector<Raw>;

void add(Rules& out, std::string_view name, const Token& a, const Token& b, std::vector<std::string> sugg) {
  out.push_back({std::string(name), std::move(sugg), a.start, b.end});
}

void rule_an_a(const std::vector<Token>& ts, Rules& out) {
  for (size_t i = 0; i + 1 < ts.size(); ++i) {
    const Token &a = ts[i], &n = ts[i + 1];
    if (!n.word || (!a.is("a") && !a.is("an"))) continue;
    // A capital "A" after a capitalised word is a label ("Exhibit A in"), not an article.
    if (a.text == "A" && i > 0 && ts[i - 1].word && std::isupper(uint8_t(ts[i - 1].text[0]))) continue;
    bool vowel = vowel_sound(n);
    if (a.is("a") && vowel) add(out, "AnA", a, a, {keep_case(a, "an")});
    if (a.is("an") && !vowel && std::isalpha(uint8_t(n.lower[0]))) add(out, "AnA", a, a, {keep_case(a, "a")});
  }
}

bool comparative(const Token& t) {
  for (std::string_view w : {"more", "less", "rather", "other", "better", "worse", "fewer", "greater", "further"})
    if (t.is(w)) return true;
  return t.has(kCompar);
}

void rule_then_than(const std::vector<Token>& ts, Rules& out) {
  for (size_t i = 1; i < ts.size(); ++i) {
    if (ts[i].is("then") && comparative(ts[i - 1])) add(out, "ThenThan", ts[i], ts[i], {keep_case(ts[i], "than")});
    if (ts[i].is("than") && (ts[i - 1].is(",") || ts[i - 1].is("and")) && i + 1 < ts.size() && ts[i + 1].has(kSubj))
      add(out, "ThenThan", ts[i], ts[i], {keep_case(ts[i], "then")});
  }
}

// A noun phrase starts here: optional adjectives, then a word that is only a noun.
bool noun_phrase_at(const std::vector<Token>& ts, size_t i) {
  while (i < ts.size() && ts[i].word && ts[i].has(kAdj) && !ts[i].has(kNoun | kVerb | kClosed)) ++i;
  if (i >= ts.size() || !ts[i].word || !ts[i].has(kNoun) || ts[i].has(kAdv | kClosed | kNum)) return false;
  return !ts[i].has(kVerb | kAdj) || ts[i].has(kPossessable);
}

bool predicate_adjective(const Token& t);

// The noun phrase at i is followed by a verb, so it is a subject ("your car is").
bool subject_then_verb(const std::vector<Token>& ts, size_t i) {
  while (i < ts.size() && ts[i].word && !ts[i].has(kBe | kHave | kModal | kDo) &&
         (ts[i].has(kAdj | kNoun) && !ts[i].has(kClosed)))
    ++i;
  return i < ts.size() && ts[i].word &&
         (ts[i].has(kBe | kHave | kModal | kDo) || (ts[i].has(kVerb) && !ts[i].has(kNoun)));
}

void rule_pronoun_contraction(const std::vector<Token>& ts, Rules& out) {
  static const std::pair<std::string_view, std::string_view> kPairs[] = {
      {"you're", "your"}, {"they're", "their"}, {"we're", "our"}, {"it's", "its"}};
  for (size_t i = 0; i + 1 < ts.size(); ++i)
    for (auto [c, p] : kPairs)
      // After a preposition or determiner ("of it's terms", "all it's parts") only
      // the possessive fits; elsewhere the noun phrase must be a subject.
      if (!ts[i].is(c) || predicate_adjective(ts[i + 1]) || !ts[i + 1].word || ts[i + 1].has(kClosed | kNum))
        continue;
      else if ((i > 0 && ts[i - 1].has(kPrep | kDet)) || (noun_phrase_at(ts, i + 1) && subject_then_verb(ts, i + 1)))
        add(out, "PronounContraction", ts[i], ts[i], {keep_case(ts[i], p)});
}

void rule_agreement(const std::vector<Token>& ts, Rules& out) {
  struct Fix {
    std::string_view pron, verb, repl;
  };
  static const Fix kFixes[] = {
      {"he", "are", "is"},          {"he", "have", "has"},     {"he", "do", "does"},        {"he", "don't", "doesn't"},
      {"he", "am", "is"},           {"i", "is", "am"},         {"i", "are", "am"},          {"i", "has", "have"},
      {"i", "does", "do"},          {"i", "doesn't", "don't"}, {"you", "is", "are"},        {"you", "was", "were"},
      {"you", "has", "have"},       {"you", "does", "do"},     {"you", "doesn't", "don't"}, {"you", "am", "are"},
      {"they", "is", "are"},        {"they", "was", "were"},   {"they", "has", "have"},     {"they", "does", "do"},
      {"they", "doesn't", "don't"}, {"they", "am", "are"},     {"we", "is", "are"},         {"we", "was", "were"},
      {"we", "has", "have"},        {"we", "does", "do"},      {"we", "doesn't", "don't"},  {"we", "am", "are"},
  };
  for (size_t i = 0; i + 1 < ts.size(); ++i) {
    const Token& p = ts[i];
    if (!p.has(kSubj)) continue;
    // The pronoun must be a subject: not after a verb, preposition or auxiliary.
    if (i > 0 && (ts[i - 1].has(kVerb | kPrep | kBe | kHave | kDo | kModal) && !ts[i - 1].has(kConj))) continue;
    // "it" and "you" are objects too ("let it have"): only at a clause's start.
    bool clause_start = i == 0 || ts[i - 1].has(kPunct | kConj) || ts[i - 1].is("that") || ts[i - 1].is("which");
    if ((p.is("it") || p.is("you")) && !clause_start) continue;
    std::string_view pron = p.lower == "she" || p.lower == "it" ? "he" : std::string_view(p.lower);
    for (const Fix& f : kFixes)
      if (pron == f.pron && ts[i + 1].is(f.verb))
        add(out, "PronounVerbAgreement", ts[i + 1], ts[i + 1], {std::string(f.repl)});
  }
}

bool predicate_adjective(const Token& t) {
  for (std::string_view w : {"welcome", "right", "wrong", "correct", "sure", "late", "early", "ready", "lucky",
                             "kidding", "joking", "done", "finished", "mistaken", "crazy", "amazing", "awesome"})
    if (t.is(w)) return true;
  return false;
}

void rule_your(const std::vector<Token>& ts, Rules& out) {
  for (size_t i = 0; i + 1 < ts.size(); ++i)
    if (ts[i].is("your") && predicate_adjective(ts[i + 1]) && (clause_end(ts, i + 2) || ts[i + 2].has(kPrep | kAdv)))
      add(out, "YourPredicateAdjective", ts[i], ts[i], {keep_case(ts[i], "you're")});
}

void rule_their(const std::vector<Token>& ts, Rules& out) {
  for (size_t i = 0; i + 1 < ts.size(); ++i) {
    const Token &t = ts[i], &n = ts[i + 1];
    if (t.is("their")) {
      bool ing = n.lower.ends_with("ing") && n.has(kVerb) && !n.has(kNoun);
      if (ing || n.is("not") || n.is("going") || (predicate_adjective(n) && clause_end(ts, i + 2)))
        add(out, "TheirToTheyre", t, t, {keep_case(t, "they're")});
      else if (n.is("is") || n.is("are") || n.is("was") || n.is("were") || n.is("isn't") || n.is("aren't"))
        add(out, "TheirToThere", t, t, {keep_case(t, "there")});
      else if (n.has(kPunct) && (n.is(".") || n.is("!") || n.is("?")) && i > 0 && ts[i - 1].has(kPrep | kAdv | kVerb))
        add(out, "TheirToThere", t, t, {keep_case(t, "there")});
    }
    if (t.is("there")) {
      // "is there", "will there be", "does there exist" are questions.
      bool after_aux = i > 0 && ts[i - 1].has(kBe | kModal | kDo);
      if (!after_aux && (n.is("own") || noun_phrase_at(ts, i + 1)))
        add(out, "ThereToTheir", t, t, {keep_case(t, "their")});
    }
  }
}

void rule_lose(const std::vector<Token>& ts, Rules& out) {
  for (size_t i = 0; i + 1 < ts.size(); ++i) {
    if ((ts[i].is("to") || ts[i].has(kModal)) && ts[i + 1].is("loose"))
      add(out, "ToLoseTooLoose", ts[i + 1], ts[i + 1], {keep_case(ts[i + 1], "lose")});
    if (ts[i].is("too") && ts[i + 1].is("lose"))
      add(out, "ToLoseTooLoose", ts[i + 1], ts[i + 1], {keep_case(ts[i + 1], "loose")});
  }
}

void rule_modals(const std::vector<Token>& ts, Rules& out) {
  for (size_t i = 0; i + 1 < ts.size(); ++i) {
    const Token &m = ts[i], &n = ts[i + 1];
    if (!m.has(kModal) || !m.word) continue;
    if (i > 0 && ts[i - 1].has(kDet | kPoss)) continue;  // "the might of"
    if (m.is("may") && m.text != "may") continue;        // "May of"
    if (n.is("of")) add(out, "ModalOf", n, n, {keep_case(n, "have")});
    if (n.has(kModal) && !(i + 2 < ts.size() && ts[i + 2].has(kPunct)))
      add(out, "DoubleModal", m, n, {m.text, keep_case(m, n.lower)});
  }
}

void rule_negatives(const std::vector<Token>& ts, Rules& out) {
  static const std::pair<std::string_view, std::string_view> kAny[] = {
      {"no", "any"}, {"nothing", "anything"}, {"nobody", "anybody"}, {"nowhere", "anywhere"}, {"none", "any"}};
  for (size_t i = 0; i < ts.size(); ++i) {
    const Token& neg = ts[i];
    bool negated = neg.has(kNeg) || (neg.is("not") && i > 0);
    if (!negated || neg.is("never")) continue;
    bool have = neg.lower.starts_with("hav") || neg.lower.starts_with("has") || neg.lower.starts_with("had") ||
                (i + 1 < ts.size() && ts[i + 1].has(kHave));
    for (size_t j = i + 1; j < ts.size() && j <= i + 4; ++j) {
      if (ts[j].has(kPunct) || ts[j].has(kConj)) break;
      for (auto [no, any] : kAny) {
        if (!ts[j].is(no)) continue;
        bool one = no == "no" && j + 1 < ts.size() && ts[j + 1].is("one");
        const Token& last = one ? ts[j + 1] : ts[j];
        add(out, have ? "HaveNegNoAny" : "DoubleNegative", ts[j], last, {keep_case(ts[j], one ? "anyone" : any)});
        j = ts.size();
        break;
      }
    }
  }
}

void rule_the_my(const std::vector<Token>& ts, Rules& out) {
  for (size_t i = 0; i + 1 < ts.size(); ++i)
    if (ts[i].is("the") && ts[i + 1].has(kPoss) && !ts[i + 1].is("whose")) {
      Token span = ts[i];
      span.end = ts[i + 1].start;  // "the" and the space after it
      add(out, "TheMy", span, span, {""});
    }
}

std::mutex& engine_lock() {
  static std::mutex m;
  return m;
}
std::once_flag built;

}  // namespace

std::vector<Raw> lint_text(std::string_view text) {
  auto ts = tokenize(readable(text), lexicon());
  Rules out;
  rule_an_a(ts, out);
  rule_then_than(ts, out);
  rule_pronoun_contraction(ts, out);
  rule_agreement(ts, out);
  rule_your(ts, out);
  rule_their(ts, out);
  rule_lose(ts, out);
  rule_modals(ts, out);
  rule_negatives(ts, out);
  rule_the_my(ts, out);
  std::stable_sort(out.begin(), out.end(), [](const Raw& a, const Raw& b) { return a.name < b.name; });
  return out;
}

namespace engine {

void warm_up_blocking() {
  std::call_once(built, [] { (void)lexicon(); });
  if (STATE.exchange(2) != 2) DICTIONARY_GENERATION.fetch_add(1);
}

void warm_up() {
  uint8_t expected = 0;
  if (!STATE.compare_exchange_strong(expected, 1)) return;
  try {
    std::thread t(warm_up_blocking);
    pthread_setname_np(t.native_handle(), "nuwrite-grammar");
    t.detach();
  } catch (...) {
    STATE.store(0);
  }
}

std::vector<Raw> lint(std::string_view text) {
  if (STATE.load() != 2) {
    warm_up();
    return {};
  }
  std::lock_guard lock(engine_lock());
  return lint_text(text);
}

}  // namespace engine

std::string readable(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '\x01', ' ');
  return out;
}

std::vector<Issue> check_with(std::string_view text, const std::function<bool(std::string_view)>& filter) {
  if (text.size() > kMaxTextBytes || base::trim_white(text).empty()) return {};
  auto id = [](std::string_view name) { return "en." + std::string(name); };
  if (std::none_of(std::begin(kRuleNames), std::end(kRuleNames), [&](std::string_view n) { return filter(id(n)); }))
    return {};
  auto raws = engine::lint(text);
  std::vector<size_t> offs;
  for (size_t i = 0; i < text.size(); i += base::char_at(text, i).len) offs.push_back(i);
  offs.push_back(text.size());
  std::u32string cs = uni::chars(text);
  auto rank = [](std::string_view name) {
    auto it = std::find(std::begin(kRuleNames), std::end(kRuleNames), name);
    return size_t(it - std::begin(kRuleNames));
  };
  std::stable_sort(raws.begin(), raws.end(), [&](const Raw& a, const Raw& b) {
    return std::make_tuple(a.start, a.end, rank(a.name)) < std::make_tuple(b.start, b.end, rank(b.name));
  });
  std::vector<Issue> out;
  std::vector<std::pair<size_t, size_t>> spans;
  for (const Raw& r : raws) {
    if (rank(r.name) >= std::size(kRuleNames) || !filter(id(r.name))) continue;
    if (r.start >= offs.size() || r.end >= offs.size() || offs[r.start] >= offs[r.end]) continue;
    if (r.name == "AnA") {
      auto alnum = [](char32_t c) { return uni::is_alnum(c); };
      if (r.start > 0 && alnum(cs[r.start - 1])) continue;
      std::u32string_view under = std::u32string_view(cs).substr(r.start, r.end - r.start);
      char32_t before = r.start > 0 ? cs[r.start - 1] : 0, after = r.end < cs.size() ? cs[r.end] : 0;
      if (under == U"A" && (std::u32string_view(U"(-./\u2013").find(before) != std::u32string_view::npos ||
                            std::u32string_view(U"-./\u2013").find(after) != std::u32string_view::npos))
        continue;
      if (std::any_of(under.begin(), under.end(), [](char32_t c) { return c >= '0' && c <= '9'; })) continue;
    }
    auto same = std::find(spans.begin(), spans.end(), std::make_pair(r.start, r.end));
    if (same != spans.end()) {
      Issue& prev = out[size_t(same - spans.begin())];
      for (const auto& s : r.suggestions)
        if (std::find(prev.suggestions.begin(), prev.suggestions.end(), s) == prev.suggestions.end())
          prev.suggestions.push_back(s);
      continue;
    }
    const auto* info = grammar::rule(id(r.name));
    Issue issue{info ? std::string(info->explanation) : id(r.name),
                {},
                offs[r.start],
                offs[r.end],
                {ProofLang::Kind::En},
                kWithSuggestions};
    for (const auto& s : r.suggestions)
      if (std::find(issue.suggestions.begin(), issue.suggestions.end(), s) == issue.suggestions.end())
        issue.suggestions.push_back(s);
    spans.emplace_back(r.start, r.end);
    out.push_back(std::move(issue));
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Issue& a, const Issue& b) { return std::tie(a.start, a.end) < std::tie(b.start, b.end); });
  return out;
}

namespace {
constexpr std::string_view kSuppressions =
    "# Built-in English grammar only. rule-id\texact pattern\treason.\n"
    "# The patterns are checked with rule-specific context, not as global disabled rules.\n"
    "cap-sentence\ttitle:\tYAML front-matter key, not a sentence.\n"
    "cap-sentence\tmacOS\tOfficial product capitalization at sentence start.\n"
    "space-before\tOBJECT .\tInline-code object placeholder precedes sentence punctuation.\n"
    "article-consonant\tan MP4\tMP4 is pronounced \"em pee four\" and takes an.\n"
    "article-vowel\ta PDF/A\tPDF/A is pronounced \"pee dee eff\" and takes a.\n"
    "article-consonant\tan x-ray\tX-ray begins with the vowel sound \"ex\" and takes an.\n";
}  // namespace

bool suppress_builtin(std::string_view text, const Issue& f) {
  if (f.kind != kWithSuggestions || f.lang.kind != ProofLang::Kind::En || f.start > f.end || f.end > text.size())
    return false;
  std::string_view rule;
  if (f.message == "Use \"an\" before a vowel sound")
    rule = "article-vowel";
  else if (f.message == "Use \"a\" before a consonant sound")
    rule = "article-consonant";
  else if (f.message == "Capitalize the first word of a sentence")
    rule = "cap-sentence";
  else if (f.message == "Remove the space before the punctuation")
    rule = "space-before";
  else
    return false;
  std::string_view span = text.substr(f.start, f.end - f.start), after = text.substr(f.end);
  size_t pos = 0;
  while (pos < kSuppressions.size()) {
    size_t nl = kSuppressions.find('\n', pos);
    std::string_view line = kSuppressions.substr(pos, nl - pos);
    pos = nl + 1;
    if (line.starts_with("#")) continue;
    size_t t1 = line.find('\t'), t2 = t1 == std::string_view::npos ? t1 : line.find('\t', t1 + 1);
    if (t2 == std::string_view::npos || line.substr(0, t1) != rule) continue;
    std::string_view pat = line.substr(t1 + 1, t2 - t1 - 1);
    bool hit = false;
    if (pat == "title:")
      hit = span == "title" && f.start == 0 && after.starts_with(":");
    else if (pat == "macOS")
      hit = span == "macOS";
    else if (pat == "OBJECT .")
      hit = span == " ." && f.start > 0 && text[f.start - 1] == '\x01';
    else if (pat == "an MP4")
      hit = base::eq_ignore_ascii_case(span, "an") && after.starts_with(" MP4");
    else if (pat == "an x-ray")
      hit = base::eq_ignore_ascii_case(span, "an") && after.starts_with(" x-ray");
    else if (pat == "a PDF/A")
      hit = (span == "a" || span == "A") && after.starts_with(" PDF/A");
    if (hit) return true;
  }
  return false;
}

}  // namespace folimo::proof::grammar_en
