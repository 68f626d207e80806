#pragma once
// Permission ranges: the parts of a protected document that chosen people
// or groups may still edit. Document::perm_ranges is declared with the
// document and defined in permission.cpp.

#include <cstdint>
#include <string>

#include "doc/document.h"

namespace folimo::doc {

struct PermRange {
  std::string group;
  std::string editor;
  Pos start;  // just after the start mark
  Pos end;    // the end mark, or the end of the story when never closed
  uint32_t id = 0;

  // Whether the range is open to every user: the group "everyone" in any letter case.
  bool everyone() const;
  bool operator==(const PermRange&) const = default;
};

}  // namespace folimo::doc
