#include <gtest/gtest.h>

#include <thread>

#include "toolkit/ui.h"
#include "toolkit/window.h"
#include "ui/i18n/i18n.h"

using namespace folimo::ui;
namespace i18n = folimo::ui::i18n;

namespace {
Lang lang(const char* code) { return *Lang::from_code(code); }

struct CurrentLang {
  explicit CurrentLang(const char* code) { i18n::set_current(lang(code)); }
  ~CurrentLang() { i18n::set_current(Lang::english()); }
};
}  // namespace

TEST(Catalog, ReportsBadLinesAndKeepsGoodOnes) {
  const char* text =
      "# comment\n"
      "\n"
      " \t \n"
      "\tOpen\tفتح\n"
      "\tOnly two\n"
      "a\tb\tc\td\n"
      "\tOpen2\t\n"
      " #\tx\ty\n"
      "\tShowing the first {count} items.\tعرض العناصر.\n"
      "\tShowing {a} of {b}\t{b} من {a}\n"
      "\tEach {a}\t{a} {a}\n"
      "\tSave As…\tحفظ باسم\n"
      "\tOpen\tثاني\n"
      "other\tx\ty\n"
      "\tbad\\q\ty\n"
      "\tend\\\ty\n"
      "template\tLetter\tرسالة\r\n"
      "\tTab\\there\tz";
  auto p = Catalog::parse(text);
  std::vector<std::string> expected = {
      "line 5: expected `context<TAB>source<TAB>translation`",
      "line 6: expected `context<TAB>source<TAB>translation`",
      "line 7: source and translation must be nonempty",
      "line 8: unknown context \" #\"; use one of [\"preview\", \"template\"] or leave the first column empty",
      "line 9: placeholders differ from the English source",
      "line 11: placeholders differ from the English source",
      "line 12: trailing ellipsis differs from the English source",
      "line 13: duplicate key \"\" / \"Open\"",
      "line 14: unknown context \"other\"; use one of [\"preview\", \"template\"] or leave the first column empty",
      "line 15: unknown escape \\q; use \\n, \\t or \\\\",
      "line 16: trailing backslash; use \\\\ for a literal backslash",
  };
  EXPECT_EQ(p.problems, expected);
  EXPECT_EQ(*p.catalog.find("Open"), "فتح");
  EXPECT_NE(p.catalog.find("Showing {a} of {b}"), nullptr);
  EXPECT_EQ(*p.catalog.find_context("template", "Letter"), "رسالة");
  EXPECT_EQ(*p.catalog.find("Tab\there"), "z");
}

TEST(Catalog, DisplayOrderKeepsPlaceholders) {
  std::string d = Catalog::display_order("تعذّر فتح {path}: {error}");
  // The Latin placeholders with the colon between them form one
  // left-to-right block, set to the left of the Arabic words.
  EXPECT_EQ(d, "{path}: {error} فتح تعذّر");
  EXPECT_EQ(i18n::fmt(d, {{"path", "a.docx"}, {"error", "x"}}), "a.docx: x فتح تعذّر");
  // A text that already holds the marker gets a longer one.
  EXPECT_EQ(Catalog::display_order("NuvexFormatSlot {n}"), "NuvexFormatSlot {n}");
}

TEST(Lang, TableAndCodes) {
  EXPECT_EQ(Lang::all().size(), 24u);
  EXPECT_EQ(Lang::all().front().code, std::string("en"));
  EXPECT_EQ(Lang::all().back().code, std::string("ar"));
  EXPECT_EQ(Lang::from_code("ZH-Hans")->code(), "zh-hans");
  EXPECT_FALSE(Lang::from_code("it-IT"));
  EXPECT_EQ(normalize_pref("AUTO"), "auto");
  EXPECT_EQ(normalize_pref("ZH-Hans"), "zh-hans");
  EXPECT_FALSE(normalize_pref(""));
  EXPECT_FALSE(normalize_pref("pt-BR-x"));
  EXPECT_EQ(lang(" pt-br" + 1).regional_tag(), "pt-BR");
}

TEST(Lang, FromTag) {
  struct Case {
    const char* tag;
    const char* code;  // nullptr: none
  };
  for (auto c : std::vector<Case>{{"zh_CN", "zh-hans"},
                                  {"zh", "zh-hans"},
                                  {"zh-SG", "zh-hans"},
                                  {"zh-TW", "zh-hant"},
                                  {"zh-Hant-CN", "zh-hant"},
                                  {"zh_HK", "zh-hant"},
                                  {"sr-Latn-RS", "sr-latn"},
                                  {"pt_BR.UTF-8", "pt-br"},
                                  {"de_DE@euro", "de"},
                                  {"C", "en"},
                                  {"POSIX", "en"},
                                  {"pt-PT", nullptr},
                                  {"xx", nullptr},
                                  {"", nullptr}}) {
    auto l = lang_from_tag(c.tag);
    if (c.code)
      EXPECT_TRUE(l && l->code() == c.code) << c.tag;
    else
      EXPECT_FALSE(l) << c.tag;
  }
}

TEST(Lang, CjkSampleTexts) {
  auto [zh, all] = Lang::cjk_font_text_for(true, false);
  EXPECT_EQ(zh, "简体中文繁體中文");
  EXPECT_EQ(Lang::cjk_font_text_for(false, true).first, "한국어");
  EXPECT_EQ(Lang::cjk_font_text_for(false, false).first, "日本語");
  EXPECT_EQ(all.substr(0, 14), "English 简体");
}

TEST(I18n, EnglishReturnsArguments) {
  EXPECT_EQ(i18n::t("Open speech settings"), "Open speech settings");
  EXPECT_FALSE(i18n::has(Lang::english(), "Open speech settings"));
  EXPECT_EQ(i18n::location(""), "");
  EXPECT_EQ(i18n::prefixed("Undo", ""), "Undo");
  EXPECT_FALSE(i18n::is_rtl());
}

TEST(I18n, Fmt) {
  EXPECT_EQ(i18n::fmt("{a} and {b}", {}), "{a} and {b}");
  EXPECT_EQ(i18n::fmt("{a}{b}", {{"a", "{b}"}, {"b", "x"}}), "{b}x");
  EXPECT_EQ(i18n::fmt("x {a", {{"a", "1"}}), "x {a");
  EXPECT_EQ(i18n::fmt("{a}", {{"a", "1"}, {"a", "2"}}), "1");
  EXPECT_EQ(i18n::fmt("{{a}", {{"{a", "v"}}), "v");
}

TEST(I18n, ArabicLookups) {
  CurrentLang ar("ar");
  EXPECT_TRUE(i18n::is_rtl());
  EXPECT_TRUE(i18n::has(lang("ar"), "Open speech settings"));
  // Drawn text in display order, accessibility text in logical order.
  EXPECT_EQ(i18n::t("Open speech settings"), "النطق إعدادات فتح");
  EXPECT_EQ(i18n::logical("Open speech settings"), "فتح إعدادات النطق");
  EXPECT_EQ(i18n::logical("Not in the catalogue"), "Not in the catalogue");
  EXPECT_EQ(i18n::location("Home \u203A Clipboard \u203A Paste"), "الرئيسي الشريط \u203A الحافظة \u203A لصق");
  EXPECT_EQ(i18n::location("Paste"), "لصق");
  EXPECT_EQ(i18n::prefixed("Undo", "Typing"), "الكتابة عن تراجع");
  EXPECT_EQ(i18n::trc(lang("ar"), "template", "Letter"), "رسالة");
  EXPECT_EQ(i18n::trc(lang("ar"), "preview", "OK"), "موافق");
  EXPECT_EQ(i18n::builtin_style_name("Heading 10"), "10 عنوان");
  for (const char* same : {"Heading", "Heading ", "Heading 1a"}) EXPECT_EQ(i18n::builtin_style_name(same), same);
  // The closing ellipsis takes the right-to-left base and so is drawn first.
  EXPECT_EQ(nu_menu_labels::menu_label("Page Setup…"), "…الصفحة إعداد");
}

TEST(I18n, MenuLabelsAndThreads) {
  CurrentLang de("de");
  EXPECT_EQ(nu_menu_labels::menu_label("Page Setup…"), "Page Setup…");
  i18n::set_current(lang("ar"));
  std::string seen;
  std::thread([&] { seen = std::string(i18n::t("Open speech settings")); }).join();
  EXPECT_EQ(seen, "Open speech settings");
}

TEST(I18n, MenuLabelCatalogIsAllOrNothing) {
  auto good = nu_menu_labels::display_catalog("A\tب\nno tab\n\tempty left\nright\t\ntwo\ttabs\there\n");
  EXPECT_EQ(good.plain.size(), 1u);
  EXPECT_TRUE(nu_menu_labels::display_catalog("A {x}\tب\n").plain.empty());
}

TEST(I18n, Lowercase) {
  {
    CurrentLang tr("tr");
    EXPECT_EQ(i18n::lowercase("I\u0130"), "\u0131i");
  }
  EXPECT_EQ(i18n::lowercase("I\u0130"), "ii\u0307");
  EXPECT_EQ(i18n::lowercase("ÄB"), "äb");
}

TEST(I18n, ArabicInterfaceDrawsCatalogueTextWithoutReordering) {
  CurrentLang ar("ar");
  folimo::toolkit::gui_app();
  folimo::toolkit::Context ctx;
  i18n::apply_direction(ctx);
  folimo::toolkit::GalleyRef shown;
  folimo::toolkit::RawInput in;
  in.screen_rect = folimo::toolkit::Rect::from_min_size({0, 0}, {500, 200});
  ctx.run(in, [&](folimo::toolkit::Context& c) {
    folimo::toolkit::central_panel(
        c, [&](folimo::toolkit::Ui& ui) { ui.label(std::string(i18n::t("Open speech settings"))); });
  });
  for (const auto& s : ctx.run(in,
                               [&](folimo::toolkit::Context& c) {
                                 folimo::toolkit::central_panel(c, [&](folimo::toolkit::Ui& ui) {
                                   ui.label(std::string(i18n::t("Open speech settings")));
                                 });
                               })
                           .shapes)
    if (auto* t = std::get_if<folimo::toolkit::shape::Text>(&s.shape)) shown = t->galley;
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->job().display_order);
  const std::string& d = shown->job().text;  // "النطق إعدادات فتح"
  float w = shown->size().x;
  // The logically first word, stored last, is drawn at the right end.
  EXPECT_GT(shown->pos_from_byte(d.find("فتح")).min.x, w * 0.8f);
  EXPECT_LT(shown->pos_from_byte(0).min.x, w * 0.5f);
}
