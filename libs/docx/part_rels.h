#pragma once
// The relationship list of one package part as the writers build it.

#include <string>
#include <string_view>
#include <vector>

#include "docx/package.h"

namespace folimo::docx::write {

class PartRels {
 public:
  // The id of an identical entry, else a new "rId{n}" entry.
  std::string add(std::string_view rel_type, std::string_view target, bool external);
  // The relationship part: declaration, line feed, `Relationships`.
  std::string xml() const;
  bool empty() const { return list_.empty(); }
  const std::vector<package::Rel>& list() const { return list_; }

 private:
  std::vector<package::Rel> list_;
};

}  // namespace folimo::docx::write
