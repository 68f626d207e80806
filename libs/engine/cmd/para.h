#pragma once
// The paragraph and style family: alignment (mirrored on the page for
// right-to-left paragraphs), direction, indents, spacing, flags, levels, the
// generic setter and the style sheet's small commands. Every paragraph edit
// goes through `fmt`.

#include <functional>
#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/resolve.h"
#include "engine/registry.h"

namespace folimo::engine::cmd::para {

// Changes one paragraph's direct formatting in place.
using ParaEdit = std::function<void(doc::ParaProps&)>;

// The family's 57 records in table order.
std::vector<CommandSpec> specs();

// The paragraphs the selection touches (or the block selection's rows), in order.
std::vector<doc::Path> selected_paths(const Session& s);
// Runs the edit on every selected paragraph, each taking a fresh stamp.
CmdResult fmt(Session& s, const ParaEdit& edit);
// The resolved formatting of the caret paragraph.
doc::ResolvedPara cur(const Session& s);
// "para.rtl" (rtl true) and "para.ltr".
CmdResult direction(Session& s, const Json& params, bool rtl);
CmdResult line_spacing(Session& s, const Json& params);
CmdResult set_props(Session& s, const Json& params);
// "para.style": a character style formats the text, any other style the paragraphs.
CmdResult apply_style(Session& s, const Json& params);
// "Heading{level}", copied with its "Char" partner from the built-in sheet when missing.
std::string ensure_heading_style(Session& s, uint8_t level);
// Makes the paragraph a heading of the level (1-9), or removes its style.
std::expected<void, CmdError> set_heading(Session& s, doc::StoryRef story, const doc::Path& path, bool heading,
                                          uint8_t level);
// An exact set of border sides from the "sides" object; `space` for top,
// bottom and between, `side_space` for left and right.
std::expected<doc::Borders, CmdError> border_sides(const Json& sides, float space, float side_space);

}  // namespace folimo::engine::cmd::para
