#include <gtest/gtest.h>

#include "doc/symbol_fonts.h"

namespace sf = folimo::doc::symbol_fonts;

TEST(SymbolFonts, Tables) {
  EXPECT_EQ(sf::table("SYMBOL "), sf::table("Symbol"));
  EXPECT_NE(sf::table("Symbol"), nullptr);
  EXPECT_NE(sf::table("Wingdings 2"), sf::table("Wingdings 3"));
  EXPECT_EQ(sf::table("Wingdings2"), nullptr);
  EXPECT_EQ(sf::table("Arial"), nullptr);
  // The unmapped positions of every font.
  struct Gap {
    const char* font;
    uint32_t from, to;
  } gaps[] = {{"Wingdings", 0x7F, 0x7F},   {"Wingdings", 0xFF, 0xFF}, {"Wingdings 2", 0xFA, 0xFF},
              {"Wingdings 3", 0xF1, 0xFF}, {"Webdings", 0x7F, 0x7F},  {"Symbol", 0x80, 0x9F}};
  for (const auto& g : gaps)
    for (uint32_t p = g.from; p <= g.to; ++p) EXPECT_EQ((*sf::table(g.font))[p - 0x20], 0u) << g.font << p;
  for (const char* f : {"Symbol", "Wingdings", "Wingdings 2", "Wingdings 3", "Webdings"})
    EXPECT_EQ((*sf::table(f))[0], 0x20u) << f;
}

TEST(SymbolFonts, MapText) {
  EXPECT_EQ(sf::map_text("a\uf061", "Symbol"), "\u03b1\u03b1");
  // The soft hyphen is text, never a position; its private-use twin is the up arrow.
  EXPECT_EQ(sf::map_text("\u00ad\uf0ad", "Symbol"), "\u00ad\u2191");
  EXPECT_EQ(sf::map_text("\uf060\u0080", "Symbol"), "\uf060\u0080");
  EXPECT_EQ(sf::map_text("J", "wingdings"), "\u263a");
  EXPECT_EQ(sf::map_text("!", "Wingdings"), "\U0001F589");
  EXPECT_EQ(sf::map_text("\uf0fc", "Wingdings"), "\u2713");
  EXPECT_EQ(sf::map_text("R", "Wingdings 2"), "\u2611");
  EXPECT_EQ(sf::map_text("p", "Wingdings 3"), "\u25b2");
  EXPECT_EQ(sf::map_text("\u00fe", "Webdings"), "\U0001F30E");
  EXPECT_EQ(sf::map_text("\u0100\u03b1", "Symbol"), "\u0100\u03b1");
  EXPECT_EQ(sf::map_text("abc", "Times New Roman"), "abc");
  EXPECT_EQ(sf::map_text("a\xff"
                         "b",
                         "Symbol"),
            "\u03b1\xff\u03b2");
}
