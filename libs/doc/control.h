#pragma once
// Content controls: the record of one control and the wrap that tables, rows
// and cells carry for controls around them.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "doc/vocab.h"

namespace folimo::doc {

FOLIMO_ENUM(ControlLock, unlocked, sdtLocked, contentLocked, sdtContentLocked);

struct ListItem {
  std::string display;
  std::string value;
  bool operator==(const ListItem&) const = default;
};

namespace control_kind {
struct RichText {
  bool operator==(const RichText&) const = default;
};
struct Text {
  bool multiLine = false;
  bool operator==(const Text&) const = default;
};
struct CheckBox {
  bool checked = false;
  char32_t checkedChar = U'\u2612';
  std::string checkedFont = "MS Gothic";
  char32_t uncheckedChar = U'\u2610';
  std::string uncheckedFont = "MS Gothic";
  bool operator==(const CheckBox&) const = default;
};
struct ComboBox {
  std::vector<ListItem> items;
  std::string lastValue;
  bool operator==(const ComboBox&) const = default;
};
struct DropDown {
  std::vector<ListItem> items;
  std::string lastValue;
  bool operator==(const DropDown&) const = default;
};
struct Date {
  std::string fullDate;
  std::string format;
  std::string lid;
  std::string calendar;
  std::string storeAs;
  bool operator==(const Date&) const = default;
};
struct Picture {
  bool operator==(const Picture&) const = default;
};
struct Gallery {
  bool list = false;
  std::string gallery;
  std::string category;
  bool unique = false;
  bool operator==(const Gallery&) const = default;
};
struct RepeatingSection {
  std::string title;
  bool noInsertDelete = false;
  bool operator==(const RepeatingSection&) const = default;
};
struct RepeatingSectionItem {
  bool operator==(const RepeatingSectionItem&) const = default;
};
}  // namespace control_kind

// Tag "type": "richText", "text", "checkBox", "comboBox", "dropDown", "date",
// "picture", "gallery", "repeatingSection", "repeatingSectionItem".
using ControlKind =
    std::variant<control_kind::RichText, control_kind::Text, control_kind::CheckBox, control_kind::ComboBox,
                 control_kind::DropDown, control_kind::Date, control_kind::Picture, control_kind::Gallery,
                 control_kind::RepeatingSection, control_kind::RepeatingSectionItem>;
inline constexpr std::string_view kControlKindTags[] = {
    "richText", "text",    "checkBox", "comboBox",         "dropDown",
    "date",     "picture", "gallery",  "repeatingSection", "repeatingSectionItem"};
inline std::string_view control_kind_tag(const ControlKind& k) { return kControlKindTags[k.index()]; }

inline constexpr std::string_view kPlaceholderType = "Type here.";
inline constexpr std::string_view kPlaceholderPick = "Pick an option.";
inline constexpr std::string_view kPlaceholderDate = "Pick a date.";

struct ContentControl {
  std::optional<int64_t> id;
  std::string tag;
  std::string title;
  ControlLock lock = ControlLock::unlocked;
  std::string placeholder;
  bool showingPlaceholder = false;
  bool temporary = false;
  ControlKind kind;
  std::string placeholderText;
  bool block = false;
  std::string rprXml;
  std::vector<std::string> extra;
  std::string endPrXml;

  // A control of that kind with its placeholder text and nothing else set.
  static ContentControl make(ControlKind kind);
  // Unlocked or sdtLocked: the content may be filled in.
  bool fillable() const { return lock == ControlLock::unlocked || lock == ControlLock::sdtLocked; }
  bool operator==(const ContentControl&) const = default;
};

struct ControlWrap {
  std::vector<ContentControl> open;  // outermost first
  uint32_t close = 0;
  bool empty() const { return open.empty() && close == 0; }
  bool operator==(const ControlWrap&) const = default;
};

}  // namespace folimo::doc
