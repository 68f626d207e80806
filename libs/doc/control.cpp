#include "doc/control.h"

namespace folimo::doc {

ContentControl ContentControl::make(ControlKind kind) {
  ContentControl c;
  using namespace control_kind;
  std::string_view ph;
  if (std::holds_alternative<RichText>(kind) || std::holds_alternative<Text>(kind) ||
      std::holds_alternative<Gallery>(kind))
    ph = kPlaceholderType;
  else if (std::holds_alternative<ComboBox>(kind) || std::holds_alternative<DropDown>(kind))
    ph = kPlaceholderPick;
  else if (std::holds_alternative<Date>(kind))
    ph = kPlaceholderDate;
  c.kind = std::move(kind);
  c.placeholderText = std::string(ph);
  return c;
}

}  // namespace folimo::doc
