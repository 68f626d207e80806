#pragma once
// The file family: open, new, save, rename, encryption, export, printing,
// information and properties, privacy options, and the read-only commands
// automation inspects documents with.
#include <vector>

#include "doc/document.h"
#include "engine/io.h"
#include "engine/registry.h"

namespace folimo::engine::cmd::file {

inline constexpr size_t kMaxPasswordChars = 255;
inline constexpr size_t kMaxNameChars = 200;
inline constexpr size_t kMaxAuthorChars = 255;
inline constexpr size_t kMaxCustomNameChars = 255;
inline constexpr size_t kMaxCustomValueBytes = 1'048'576;
inline constexpr size_t kMaxInspectBlocks = 2000;
inline constexpr size_t kMaxInspectRuns = 50;

// The family's 24 records in registry order.
std::vector<CommandSpec> specs();

// The one rule by which parameters become export options.
io::ExportOptions export_options(const Session& s, const Json& params);
// The session's blank document: the region's paper.
doc::Document normal_document(const Session& s);
// {"removePersonalInfo", "removeDateTime"}.
Json privacy(const Session& s);

CmdResult open(Session& s, const Json& params);
CmdResult new_(Session& s, const Json& params);
CmdResult save(Session& s, const Json& params);
CmdResult save_as(Session& s, const Json& params);
CmdResult rename(Session& s, const Json& params);
CmdResult encrypt(Session& s, const Json& params);
CmdResult export_pdf(Session& s, const Json& params);
CmdResult export_png(Session& s, const Json& params);
CmdResult info(Session& s, const Json& params);
CmdResult properties(Session& s, const Json& params);
CmdResult set_author(Session& s, const Json& params);
CmdResult inspect(Session& s, const Json& params);
CmdResult paragraph(Session& s, const Json& params);
CmdResult layout_summary(Session& s, const Json& params);
CmdResult set_text(Session& s, const Json& params);

}  // namespace folimo::engine::cmd::file
