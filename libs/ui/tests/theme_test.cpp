#include "ui/theme.h"

#include <gtest/gtest.h>

#include "toolkit/window.h"

using namespace folimo::ui;
namespace tk = folimo::toolkit;

TEST(Theme, Codes) {
  EXPECT_EQ(appearance_from_code("  DARK "), Appearance::Dark);
  EXPECT_EQ(appearance_from_code("System"), Appearance::System);
  EXPECT_FALSE(appearance_from_code("auto"));
  EXPECT_EQ(animations_from_code("Off"), Animations::Off);
  EXPECT_FALSE(animations_from_code(""));
}

TEST(Theme, TokensByThemeAccentAndMode) {
  Tokens t = nu_theme::tokens(false, Accent::Amber, false);
  EXPECT_EQ(t.panel_fill(), tk::Color32::rgb(0xFF, 0xF8, 0xE8));
  EXPECT_EQ(t.accent_fill(), tk::Color32::rgb(0xF5, 0x9E, 0x0B));
  EXPECT_EQ(t.selection_bg(), tk::Color32::premultiplied(0x45, 0x2D, 0x03, 0x48));
  EXPECT_FALSE(t.dark);
  Tokens pd = nu_theme::tokens(true, Accent::Blue, true);
  EXPECT_TRUE(pd.dark);
  EXPECT_EQ(pd.text(), tk::Color32::rgb(0xED, 0xE6, 0xD6));
  EXPECT_EQ(pd.active_fill(), tk::Color32::rgb(0x3C, 0x3D, 0x4A));
  EXPECT_EQ(pd.colours[13], pd.colours[12]);
  EXPECT_EQ(pd.accent_fill(), tk::Color32::rgb(0x7A, 0x93, 0xF0));
  EXPECT_EQ(pd.on_accent(), tk::Color32::rgb(0x11, 0x16, 0x2E));
  EXPECT_EQ(nu_theme::tokens(false, Accent::Cyan, true).selection_bg(),
            tk::Color32::premultiplied(0x02, 0x2E, 0x35, 0x40));
  EXPECT_EQ(nu_theme::tokens(true, Accent::Mint, false).colours[17], tk::Color32::rgb(0x0C, 0x70, 0x49));
}

TEST(Theme, ApplySetsStylesAndFollowsStoredPreferences) {
  tk::gui_app();
  tk::Context ctx;
  nu_theme::Preferences{"paper", "coral"}.store(ctx);
  theme::apply(ctx, Appearance::Dark);
  EXPECT_EQ(ctx.theme_preference(), tk::ThemePreference::Dark);
  Tokens now = Tokens::get(ctx);
  EXPECT_TRUE(now.dark);
  EXPECT_EQ(now, nu_theme::tokens(true, Accent::Coral, true));
  const tk::Style& s = ctx.style();
  EXPECT_EQ(s.visuals.panel_fill, now.panel_fill());
  EXPECT_EQ(s.visuals.selection.stroke.color, now.text());
  EXPECT_EQ(s.visuals.widgets.hovered.bg_fill, now.hover_fill());
  EXPECT_EQ(s.visuals.window_shadow.color.a, 140);
  EXPECT_EQ(s.spacing.interact_size, (tk::Vec2{24, 22}));
  EXPECT_FLOAT_EQ(s.interaction.tooltip_delay, 0.45f);
  EXPECT_EQ(s.font(tk::TextStyle::Heading), semibold(17));
  // Following the system with no known system theme falls back to light.
  theme::apply(ctx, Appearance::System);
  EXPECT_FALSE(Tokens::get(ctx).dark);
  EXPECT_EQ(ctx.style().visuals.selection.stroke.color, nu_theme::tokens(true, Accent::Coral, false).accent());
  ctx.set_system_theme(tk::Theme::Dark);
  EXPECT_TRUE(Tokens::get(ctx).dark);
}

namespace {
// A font database of one face that covers Greek and Arabic letters.
class OneFace : public InterfaceFontSource {
 public:
  UiFace face{"Fake", "Regular", 0, std::make_shared<const std::vector<uint8_t>>(8, 0), nullptr};
  std::vector<CjkFont> ui_cjk_fonts_for(bool, bool) const override { return {}; }
  std::vector<char32_t> ui_uncovered_cjk(const std::vector<std::string>&, const std::vector<CjkFont>&) const override {
    return {};
  }
  std::optional<SystemFont> system_cjk_ui_font_for(bool, bool, const std::vector<char32_t>&) const override {
    return std::nullopt;
  }
  std::optional<UiFace> fallback_styled(char32_t c) const override {
    if (covers(face, c)) return face;
    return std::nullopt;
  }
  bool covers(const UiFace&, char32_t c) const override {
    return (c >= 0x370 && c < 0x400) || (c >= 0x600 && c < 0x700);
  }
};
}  // namespace

TEST(Theme, FontDefinitions) {
  OneFace db;
  auto defs = font_definitions_language(false, false, false, db);
  const auto& prop = defs.families.at(tk::FontFamily::proportional());
  EXPECT_EQ(prop.front(), "Inter");
  EXPECT_EQ(prop.back(), "fallback Fake Regular 0");
  EXPECT_EQ(defs.families.at(tk::FontFamily::named("semibold")).front(), "InterSemiBold");
  EXPECT_EQ(defs.families.at(tk::FontFamily::monospace()).front(), "Mono");
  EXPECT_EQ(definitions_bind_interface_families(defs), defs.font_data.count("InterMedium") > 0);
  EXPECT_FALSE(definitions_bind_interface_families(tk::FontDefinitions::defaults()));
  // Only characters at U+0250 and above that nothing covers yet ask for a face, once.
  EXPECT_EQ(faces_for_preedit("abc αβ", {}, db).size(), 1u);
  EXPECT_TRUE(faces_for_preedit("αβ", {db.face}, db).empty());
  EXPECT_TRUE(faces_for_preedit("한", {}, db).empty());
}

TEST(Theme, TrackedText) {
  tk::gui_app();
  tk::Context ctx;
  tk::FontId f{14, tk::FontFamily::proportional()};
  EXPECT_EQ(text_width(ctx, "", f, tk::Color32::black(), 2), 0);
  float plain = text_width(ctx, "Tracking", f, tk::Color32::black(), 0.0000001f);
  float tracked = text_width(ctx, "Tracking", f, tk::Color32::black(), 2);
  EXPECT_GT(tracked, plain + 10);
  tk::LayoutJob j = tracked_job("x", f, tk::Color32::black(), 1.5f);
  ASSERT_EQ(j.sections.size(), 1u);
  EXPECT_FLOAT_EQ(j.sections[0].format.extra_letter_spacing, 1.5f);
  EXPECT_TRUE(std::isinf(j.wrap_width));
}

TEST(Theme, ArabicFallbackFromTheFontDatabase) {
  auto defs = font_definitions_language(false, false, false);
  const auto& prop = defs.families.at(tk::FontFamily::proportional());
  ASSERT_FALSE(prop.empty());
  EXPECT_TRUE(prop.back().starts_with("fallback ")) << prop.back();
  EXPECT_TRUE(defs.font_data.count(prop.back()));
  // A composed Arabic text needs no face beyond that fallback.
  auto face = font_database().fallback_styled(U'\u0639');
  ASSERT_TRUE(face);
  EXPECT_TRUE(faces_for_preedit("عربي", {*face}).empty());
}
