#pragma once
// The error of every failing operation of the Word 97-2003 binary reader.

#include <cstdint>
#include <string>

namespace folimo::docbin {

struct DocbinError {
  enum class Kind : uint8_t {
    NotCompoundFile,
    NotWord97,
    PasswordRequired,
    WrongPassword,
    Encrypted,
    LimitExceeded,
    Malformed
  };
  Kind kind = Kind::Malformed;
  std::string text;  // the carried reason (empty for the password errors)

  static DocbinError not_compound(std::string t) { return {Kind::NotCompoundFile, std::move(t)}; }
  static DocbinError not_word97(std::string t) { return {Kind::NotWord97, std::move(t)}; }
  static DocbinError password_required() { return {Kind::PasswordRequired, {}}; }
  static DocbinError wrong_password() { return {Kind::WrongPassword, {}}; }
  static DocbinError encrypted(std::string t) { return {Kind::Encrypted, std::move(t)}; }
  static DocbinError limit(std::string t) { return {Kind::LimitExceeded, std::move(t)}; }
  static DocbinError malformed(std::string t) { return {Kind::Malformed, std::move(t)}; }

  // The display text: "malformed document: {}" and the like.
  std::string message() const;
  bool operator==(const DocbinError&) const = default;
};

}  // namespace folimo::docbin
