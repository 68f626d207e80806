#include "docbin/error.h"

namespace folimo::docbin {

std::string DocbinError::message() const {
  switch (kind) {
    case Kind::NotCompoundFile:
      return "not a Word document (compound file): " + text;
    case Kind::NotWord97:
      return "not a Word 97-2003 document: " + text;
    case Kind::PasswordRequired:
      return "this document is protected with a password";
    case Kind::WrongPassword:
      return "the password is incorrect";
    case Kind::Encrypted:
      return "encrypted document: " + text;
    case Kind::LimitExceeded:
      return "limit exceeded: " + text;
    case Kind::Malformed:
      return "malformed document: " + text;
  }
  return text;
}

}  // namespace folimo::docbin
