#pragma once
// Accessibility nodes: what each widget tells screen readers, collected per
// frame into a tree that the window publishes through QAccessible.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/geom.h"
#include "toolkit/id.h"

namespace folimo::toolkit {

enum class Role {
  Window,
  Group,
  Label,
  Button,
  CheckBox,
  RadioButton,
  TextInput,
  MultilineTextInput,
  ComboBox,
  Menu,
  MenuItem,
  MenuBar,
  PopupMenu,
  Dialog,
  Tooltip,
  ScrollArea,
  Grid,
  Slider,
  SpinBox,
  ProgressBar,
  Separator,
  Image,
  Tab,
  TabList,
  Link,
  Heading,
  Unknown
};

// What assistive technology may ask a widget to do.
enum class AccessAction { Click, Focus, Increment, Decrement, SetValue, Expand, Collapse };

struct AccessNode {
  Id id;
  Id parent;  // null: a child of the window
  Role role = Role::Unknown;
  std::string name;   // in logical order
  std::string value;  // text of fields, value of sliders
  std::string description;
  Rect bounds;
  std::optional<bool> toggled;  // check boxes, radio buttons, toggle buttons
  bool selected = false;
  bool focused = false;
  bool disabled = false;
  std::optional<bool> expanded;
  std::optional<double> numeric_value, min_value, max_value;
  std::vector<AccessAction> actions;
  // Selected text of a field, in byte offsets of `value` (caret: both equal).
  std::optional<std::pair<size_t, size_t>> text_selection;
};

struct AccessTree {
  std::vector<AccessNode> nodes;  // in frame order; parents before their children
  std::optional<Id> focus;
  const AccessNode* find(Id id) const;
  std::vector<const AccessNode*> children_of(Id parent) const;
};

}  // namespace folimo::toolkit
