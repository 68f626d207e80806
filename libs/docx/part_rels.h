#pragma once
// The relationship list of one package part as the writers build it.

#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "docx/package.h"

namespace folimo::docx::write {

class PartRels {
 public:
  // The id of an identical entry, else a new "rId{n}" entry.
  std::string add(std::string_view rel_type, std::string_view target, bool external);
  // Appends a relationship under a kept id unless that id is taken.
  void add_with_id(std::string_view id, std::string_view rel_type, std::string_view target, bool external);
  // The relationship part: declaration, line feed, `Relationships`.
  std::string xml() const;
  bool empty() const { return list_.empty(); }
  const std::vector<package::Rel>& list() const { return list_; }

 private:
  std::vector<package::Rel> list_;
  std::map<std::tuple<std::string, std::string, bool>, std::string, std::less<>> index_;
};

}  // namespace folimo::docx::write
