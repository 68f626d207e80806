#pragma once
// Translation of interface texts. The English text is the key; lookups give
// a view of the catalogue's translation or of the argument itself.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/context.h"
#include "ui/i18n/lang.h"

namespace folimo::ui::i18n {

// Named values for placeholders, compared byte for byte without braces.
using Values = std::vector<std::pair<std::string_view, std::string_view>>;

// The calling thread's interface language (English until set).
Lang current();
void set_current(Lang lang);
// The interface reads right to left: the current language is Arabic.
bool is_rtl();
// Lays the toolkit's interface out right to left, its texts taken in display
// order, exactly when is_rtl().
void apply_direction(toolkit::Context& ctx);

std::string_view tr(Lang lang, std::string_view english);
std::string_view t(std::string_view english);
bool has(Lang lang, std::string_view english);
std::string_view trc(Lang lang, std::string_view context, std::string_view english);
// The translation in logical order, for accessibility names.
std::string_view logical(std::string_view english);
// Fills "{name}" placeholders; unknown ones stay as written.
std::string fmt(std::string_view templ, const Values& values);
// "Home › Clipboard › Paste" with every piece translated.
std::string location(std::string_view loc);
// "Undo {action}" style texts: the prefix with the translated action.
std::string prefixed(std::string_view prefix, std::string_view action);
// The shown name of a built-in style ("Heading 10" through "Heading {n}").
std::string builtin_style_name(std::string_view name);
// Lower case by the current language's rules (Turkish dotted and dotless i).
std::string lowercase(std::string_view text);

}  // namespace folimo::ui::i18n

namespace folimo::ui::nu_menu_labels {

// The menu label to show in the current language.
std::string menu_label(std::string_view label);
// The menu-label catalogue from "English<TAB>Arabic" lines: empty when any
// line has a problem, else in display order.
Catalog display_catalog(std::string_view text);

}  // namespace folimo::ui::nu_menu_labels
