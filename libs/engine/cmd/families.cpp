#include "engine/cmd/families.h"

#include "engine/cmd/caret.h"
#include "engine/cmd/column.h"
#include "engine/cmd/edit.h"
#include "engine/cmd/file.h"
#include "engine/cmd/format.h"
#include "engine/cmd/para.h"
#include "engine/cmd/text.h"
#include "engine/cmd/view.h"

namespace folimo::engine::cmd {

std::span<const FamilySource> families() {
  // The fixed family order of the registry. A family that is built names its
  // `specs` here; the others are filled from the record table.
  static const FamilySource kFamilies[] = {
      {"text", &text::specs},
      {"caret", &caret::specs},
      {"column", &column::specs},
      {"edit", &edit::specs},
      {"paste", nullptr},
      {"format", &format::specs},
      {"font", nullptr},
      {"phonetic", nullptr},
      {"para", &para::specs},
      {"lists", nullptr},
      {"inspector", nullptr},
      {"view", &view::specs},
      {"outline", nullptr},
      {"insert", nullptr},
      {"equation", nullptr},
      {"page", nullptr},
      {"table", nullptr},
      {"table_style", nullptr},
      {"table_draw", nullptr},
      {"table_resize", nullptr},
      {"table_mouse", nullptr},
      {"review", nullptr},
      {"nu_vowelize", nullptr},
      {"nu_reading_colours", nullptr},
      {"nu_irab", nullptr},
      {"nu_tashkeel", nullptr},
      {"nu_direra_case", nullptr},
      {"nu_language", nullptr},
      {"nu_doc_direction", nullptr},
      {"nu_plain", nullptr},
      {"file", &file::specs},
      {"options", nullptr},
      {"design", nullptr},
      {"references", nullptr},
      {"fields", nullptr},
      {"mailings", nullptr},
      {"citations", nullptr},
      {"index", nullptr},
      {"objects", nullptr},
      {"smart_art", nullptr},
      {"chart", nullptr},
      {"draw", nullptr},
      {"canvas", nullptr},
      {"wordart", nullptr},
      {"connectors", nullptr},
      {"tools", nullptr},
      {"templates", nullptr},
      {"protect", nullptr},
      {"speech", nullptr},
      {"controls", nullptr},
  };
  return kFamilies;
}

}  // namespace folimo::engine::cmd
