#pragma once
// The dispatch from a file extension to the readers and writers of the other
// libraries. No answer (none) for an extension no entry names, so that the
// caller can fall back.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "doc/document.h"
#include "engine/io.h"
#include "layout/model.h"

namespace folimo::engine::io_ext {

using Opened = std::optional<std::expected<doc::Document, std::string>>;
using Saved = std::optional<std::expected<std::string, std::string>>;

inline constexpr float kPngScale = 2.0f;

Opened open(std::string_view ext, std::string_view bytes, const doc::SectionProps& section);
Saved save(std::string_view ext, const doc::Document& doc, const io::ExportOptions& options);

// The layout options of an export: markup shown (balloons, deletions kept) only when asked for.
layout::LayoutOptions export_layout_options(bool markup);

// The first page as a PNG image at two pixels per point.
std::expected<std::string, std::string> page_image(const doc::Document& doc, bool comments);

}  // namespace folimo::engine::io_ext
