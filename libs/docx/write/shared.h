#pragma once
// Rules of the Word writer that the reader applies too, so that what one
// writes the other reads back the same way.

#include <string>
#include <string_view>

namespace folimo::docx::write {

// A comment's durable id: 1 to 8 characters, an optional "+", hexadecimal
// digits, a value from 1 to 2,147,483,646.
bool durable_id_ok(std::string_view text);

// The model's source kind for a bibliography "SourceType" name.
std::string from_source_type(std::string_view type);

namespace settings_merge {
// Whether a source settings part holds children the writer does not write.
bool has_unowned(std::string_view bytes);
}  // namespace settings_merge

}  // namespace folimo::docx::write
