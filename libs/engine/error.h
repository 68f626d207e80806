#pragma once
// CmdError: the one error of command handlers and of Session::run, with a
// fixed display text per kind; document errors convert into `Failed`.

#include <expected>
#include <nlohmann/json.hpp>
#include <string>

#include "doc/error.h"

namespace folimo::engine {

using Json = nlohmann::json;

class CmdError {
 public:
  enum class Kind : uint8_t { Unknown, BadParams, NotAvailable, Failed };

  CmdError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
  // "unknown command `{}`" with the id as asked for.
  static CmdError unknown(std::string id) { return {Kind::Unknown, std::move(id)}; }
  // "bad parameters: {}".
  static CmdError bad_params(std::string what) { return {Kind::BadParams, std::move(what)}; }
  // "not available: {}"; the text is the id, ": " and the reason.
  static CmdError not_available(std::string text) { return {Kind::NotAvailable, std::move(text)}; }
  // The message alone.
  static CmdError failed(std::string text) { return {Kind::Failed, std::move(text)}; }
  // A document error keeps its own wording.
  CmdError(const doc::DocError& e) : kind_(Kind::Failed), text_(e.message()) {}

  Kind kind() const { return kind_; }
  // The carried text, without the kind's wording.
  const std::string& text() const { return text_; }
  // The display text shown to the user and on the control channel.
  std::string message() const;

  friend bool operator==(const CmdError&, const CmdError&) = default;

 private:
  Kind kind_;
  std::string text_;
};

// What a handler answers.
using CmdResult = std::expected<Json, CmdError>;

}  // namespace folimo::engine
