#pragma once
// The text walk: one range of character positions of a story becomes
// paragraphs with formatted runs, fields, links, notes, bookmarks, comments
// and pictures, each with the table facts of its paragraph.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/para.h"
#include "doc/styles.h"
#include "docbin/fkp.h"
#include "docbin/media.h"
#include "docbin/notes.h"
#include "docbin/piece.h"
#include "docbin/stsh.h"
#include "docbin/table.h"

namespace folimo::docbin {

inline constexpr uint64_t kMaxWalkChars = 67'108'864;
inline constexpr size_t kMaxFieldNesting = 32;

struct NoteLink {
  uint32_t cp = 0;
  doc::NoteKind kind = doc::NoteKind::footnote;
  uint32_t part = 0;
};

struct WalkCtx {
  std::string_view word;
  std::string_view data;
  const PieceTable* pieces = nullptr;
  const Bins* chp = nullptr;
  const Bins* pap = nullptr;
  const std::vector<std::string>* fonts = nullptr;
  const std::vector<RawStyle>* raw = nullptr;
  std::span<const NoteLink> notes;
  std::span<const std::pair<uint32_t, notes::Mark>> bookmarks;
  std::span<const std::pair<uint32_t, doc::InlineObject>> objects;
  std::span<const uint32_t> section_ends;
  std::span<const std::pair<uint32_t, uint32_t>> comments;  // reference CP, comment id
  uint64_t* char_budget = nullptr;
};

std::vector<ParaOut> walk(const WalkCtx& ctx, uint32_t start, uint32_t end, Pictures& pictures);

}  // namespace folimo::docbin
