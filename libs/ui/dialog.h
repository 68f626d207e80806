#pragma once
// The open modal dialog, as the command road records it: a dialog asked for
// by name, the Save Changes prompt holding a command back, or the password
// prompt of a protected document. Drawing and the dialogs' own input belong
// to the dialog framework.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>

namespace folimo::ui {

// A dialog opened by name ("tabs", "symbol", …) for a command that came
// without its parameters.
struct NamedDialog {
  std::string name;
  bool operator==(const NamedDialog&) const = default;
};

// The Save Changes prompt: the document's name and the command it holds back.
struct SaveChangesPrompt {
  std::string name;
  std::string command;
  std::string message;
  nlohmann::json params;
  uint64_t tab = 0;
  bool operator==(const SaveChangesPrompt&) const = default;
};

// Asks for the password of a protected document, then opens it again.
struct PasswordPrompt {
  std::string file_name;
  std::string password;
  std::string message;
  nlohmann::json params;  // the "file.open" parameters
  bool operator==(const PasswordPrompt&) const = default;
};

struct Dialog {
  std::variant<NamedDialog, SaveChangesPrompt, PasswordPrompt> kind;

  static Dialog open(std::string name) { return Dialog{NamedDialog{std::move(name)}}; }
  // The name a pending command answers with.
  std::string name() const;
  bool operator==(const Dialog&) const = default;
};

inline std::string Dialog::name() const {
  if (auto* n = std::get_if<NamedDialog>(&kind)) return n->name;
  if (std::holds_alternative<SaveChangesPrompt>(kind)) return "saveChanges";
  return "password";
}

}  // namespace folimo::ui
