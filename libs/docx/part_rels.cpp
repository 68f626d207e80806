#include "docx/part_rels.h"

#include <fmt/core.h>

#include "docx/xml.h"

namespace folimo::docx::write {

std::string PartRels::add(std::string_view rel_type, std::string_view target, bool external) {
  auto key = std::make_tuple(std::string(rel_type), std::string(target), external);
  if (auto it = index_.find(key); it != index_.end()) return it->second;
  list_.push_back({fmt::format("rId{}", list_.size() + 1), std::string(rel_type), std::string(target), external});
  index_.emplace(std::move(key), list_.back().id);
  return list_.back().id;
}

void PartRels::add_with_id(std::string_view id, std::string_view rel_type, std::string_view target, bool external) {
  for (const package::Rel& r : list_)
    if (r.id == id) return;
  list_.push_back({std::string(id), std::string(rel_type), std::string(target), external});
}

std::string PartRels::xml() const {
  xml::W w;
  w.raw(xml::kDecl);
  w.raw("\n");
  w.open("Relationships", {{"xmlns", std::string(xml::ns::kRel)}});
  for (const package::Rel& r : list_) {
    xml::Attrs a{{"Id", r.id}, {"Type", r.rel_type}, {"Target", r.target}};
    if (r.external) a.emplace_back("TargetMode", "External");
    w.empty("Relationship", a);
  }
  w.close("Relationships");
  return w.take();
}

}  // namespace folimo::docx::write
