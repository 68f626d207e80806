#pragma once
// Rules of the Word writer that the reader applies too, so that what one
// writes the other reads back the same way.

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace folimo::docx::write {

// A comment's durable id: 1 to 8 characters, an optional "+", hexadecimal
// digits, a value from 1 to 2,147,483,646.
bool durable_id_ok(std::string_view text);

// The model's source kind for a bibliography "SourceType" name.
std::string from_source_type(std::string_view type);

namespace settings_merge {
// Whether the writer writes this child of w:settings from the model itself.
bool writes(std::string_view name);
// Whether a source settings part holds children the writer does not write.
bool has_unowned(std::string_view bytes);

// One top-level child of w:settings: its name and its byte range.
struct Child {
  std::string name;
  size_t start = 0, end = 0;
};
// (content start, content end, children) of a settings text; none when the
// markup is not simple enough to merge.
std::optional<std::tuple<size_t, size_t, std::vector<Child>>> children(std::string_view text);
// The kept part with the generated owned children in place of its own.
std::optional<std::string> merge(std::string_view kept, std::string_view generated);
std::optional<std::string> merge_compat(std::string_view kept, std::string_view generated);
}  // namespace settings_merge

}  // namespace folimo::docx::write
