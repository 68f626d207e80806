#include <gtest/gtest.h>

#include <algorithm>

#include "doc/collate.h"

using namespace folimo::doc::collate;

namespace {

std::vector<std::string> sorted(std::vector<std::string> words, std::optional<std::string_view> tag) {
  std::stable_sort(words.begin(), words.end(),
                   [&](const std::string& a, const std::string& b) { return sort_key(a, tag) < sort_key(b, tag); });
  return words;
}

}  // namespace

TEST(Collate, BaseTable) {
  // Every letter of the table sorts with its base letter: same primaries, some secondary.
  struct Case {
    const char* letter;
    const char* base;
    uint16_t secondary;
  } cases[] = {{"á", "a", 1},  {"ź", "z", 1},  {"ù", "u", 2},  {"ŷ", "y", 3},  {"ÿ", "y", 4},
               {"ñ", "n", 5},  {"ů", "u", 6},  {"ž", "z", 7},  {"ţ", "t", 8},  {"ų", "u", 9},
               {"ŀ", "l", 10}, {"ż", "z", 10}, {"ø", "o", 11}, {"ŭ", "u", 12}, {"ū", "u", 13},
               {"ű", "u", 14}, {"ț", "t", 15}, {"ı", "i", 17}, {"ð", "d", 18}};
  for (const auto& c : cases) {
    auto k = sort_key(c.letter, std::nullopt);
    EXPECT_EQ(k.primaries, sort_key(c.base, std::nullopt).primaries) << c.letter;
    EXPECT_EQ(k.secondaries, std::vector<uint16_t>{c.secondary}) << c.letter;
  }
  auto k = sort_key("ß", std::nullopt);
  EXPECT_EQ(k.primaries, sort_key("ss", std::nullopt).primaries);
  EXPECT_EQ(k.secondaries, (std::vector<uint16_t>{16, 0}));
  EXPECT_EQ(sort_key("Œ", std::nullopt).primaries, sort_key("oe", std::nullopt).primaries);
}

TEST(Collate, Orders) {
  struct Case {
    std::optional<std::string_view> tag;
    std::vector<std::string> want;
  } cases[] = {
      {"en", {"Abend", "Ärger", "Arm"}},
      {"de_DE", {"Abend", "Ärger", "Arm"}},
      {"sv", {"zebra", "åka", "ärlig", "öga"}},
      {"da", {"zone", "æble", "øl", "år"}},
      {"cs", {"hrad", "chata", "iglú"}},
      {"pl", {"zebra", "źle", "żaba"}},
      {"es", {"nube", "ñu", "oso"}},
      {"tr", {"cam", "çay", "dağ"}},
      {"et", {"sõna", "zoo", "žürii", "tee"}},
      {"is", {"dalur", "ðu", "eik"}},
      {std::nullopt, {"cote", "coté", "côte", "côté"}},
  };
  for (const auto& c : cases) {
    auto shuffled = c.want;
    std::reverse(shuffled.begin(), shuffled.end());
    EXPECT_EQ(sorted(shuffled, c.tag), c.want) << c.tag.value_or("none");
  }
  EXPECT_EQ(sort_key("Apple", "en"), sort_key("apple", "en"));
}

TEST(Collate, Elements) {
  auto hu = tailoring("hu");
  auto el = next_elem("dzsungel", hu);
  ASSERT_TRUE(el);
  EXPECT_EQ(el->text, "dzs");
  EXPECT_TRUE(el->tailored);
  EXPECT_EQ(el->primaries, std::vector<uint32_t>{'d' * 16 + 2});
  el = next_elem("\u0301", {});
  ASSERT_TRUE(el);
  EXPECT_TRUE(el->primaries.empty());
  EXPECT_EQ(el->secondary, 0x301 - 0x2E0);
  EXPECT_FALSE(next_elem("", hu));
  EXPECT_EQ(tailoring("SV-se").data(), tailoring("sv").data());
  EXPECT_EQ(tailoring("fi").size(), 5u);
  EXPECT_TRUE(tailoring("en").empty());
  EXPECT_TRUE(tailoring(std::nullopt).empty());
  EXPECT_EQ(language("pt_BR"), "pt");
  EXPECT_EQ(language(" DE-ch"), "de");
  EXPECT_EQ(language(std::nullopt), "");
}

TEST(Collate, Marks) {
  EXPECT_EQ(lower_composed("E\u0301"), "é");
  EXPECT_EQ(lower_composed("q\u0301"), "q\u0301");        // no precomposed q with acute
  EXPECT_EQ(lower_composed("a\u0301\u0301"), "á\u0301");  // one mark only
  EXPECT_EQ(lower_composed("ÉCOLE"), "école");
  EXPECT_EQ(sort_key("e\u0301", std::nullopt), sort_key("é", std::nullopt));
  // A second mark raises the letter's secondary weight.
  auto k = sort_key("a\u0301\u0308", std::nullopt);
  EXPECT_EQ(k.secondaries, std::vector<uint16_t>{1 + (0x308 - 0x2E0)});
  // A mark at the very start is dropped.
  EXPECT_EQ(sort_key("\u0301a", std::nullopt).secondaries, std::vector<uint16_t>{0});
}

TEST(Collate, Headings) {
  struct Case {
    const char* text;
    std::optional<std::string_view> tag;
    std::optional<std::string> want;
  } cases[] = {
      {"  ébène", "fr", "E"},    {"æble", "en", "A"},      {"æble", "da", "Æ"},
      {"Äpfel", "de", "A"},      {"Äpfel", "sv", "Ä"},     {"chata", "cs", "Ch"},
      {"dzsungel", "hu", "Dzs"}, {"", "en", std::nullopt}, {"   ", "en", std::nullopt},
      {"ßtraße", "de", "S"},     {"123", "en", "1"},       {"\u0628\u0627\u0628", "ar", "\u0628"},
  };
  for (const auto& c : cases) EXPECT_EQ(heading_letter(c.text, c.tag), c.want) << c.text;
}
