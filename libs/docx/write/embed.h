#pragma once
// Kept package parts written back: fresh names that cannot clash with the
// parts the writer makes, relationships between kept parts rewritten to the
// new names, and the queue of parts to add to the package.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "doc/document.h"
#include "docx/package.h"
#include "docx/part_rels.h"

namespace folimo::docx::write::embed {

inline constexpr uint64_t kPartBudget = 268'435'456;
inline constexpr uint64_t kMarkupBudget = 134'217'728;
inline constexpr size_t kMaxTreeParts = 4096;
inline constexpr size_t kMaxRootLines = 2048;

struct OutPart {
  std::string name;
  std::string bytes;
  std::string content_type;
  PartRels rels;
};

class EmbedWriter {
 public:
  using Kept = std::map<std::string, std::shared_ptr<const doc::Bytes>>;

  explicit EmbedWriter(const doc::Document& d);

  std::vector<OutPart> parts;
  uint64_t part_budget = kPartBudget;
  uint64_t markup_budget = kMarkupBudget;

  void reserve_media(const std::vector<std::string>& files);
  static bool reserved(std::string_view lower);
  std::string alloc(std::string_view wanted);
  std::string fresh(std::string_view prefix, std::string_view suffix);
  std::vector<std::string> fresh_set(const std::vector<std::string_view>& prefixes, std::string_view suffix);
  bool available(std::string_view name) const;
  uint64_t tree_cost(const std::vector<std::string>& roots) const;
  std::optional<std::string> copy_tree(const std::string& root, std::map<std::string, std::string>& copied,
                                       std::vector<size_t>& indices);
  void font_table(PartRels& doc_rels);
  void custom_xml_rels(char owner, PartRels& rels);
  void unmodelled_rels(char owner, PartRels& rels);

 private:
  const Kept& kept_;
  package::EmbeddedManifest manifest_;
  std::set<std::string> used_;
  std::map<std::string, uint32_t> counters_;
  std::map<std::string, std::string> copied_;

  const doc::Bytes* kept(std::string_view name) const;
  void roots(std::string_view key, char owner, bool custom_xml, PartRels& rels);
};

// A passthrough entry as text (invalid UTF-8 replaced), split into lines.
std::vector<std::string> kept_lines(const doc::Document& d, std::string_view key, size_t max_lines = SIZE_MAX);

}  // namespace folimo::docx::write::embed
