#pragma once
// The character entities that the markup writers share.

#include <string>

namespace folimo::formats {

// Appends the entity of "&", "<", ">", '"' (and "'" with `apos`) and gives
// true; false for any other character, which the caller handles.
inline bool put_entity(std::string& out, char c, bool apos) {
  switch (c) {
    case '&':
      out += "&amp;";
      return true;
    case '<':
      out += "&lt;";
      return true;
    case '>':
      out += "&gt;";
      return true;
    case '"':
      out += "&quot;";
      return true;
    case '\'':
      if (!apos) return false;
      out += "&apos;";
      return true;
    default:
      return false;
  }
}

}  // namespace folimo::formats
