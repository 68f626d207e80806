#pragma once
// The leaf painters behind `draw`, one family per file.

#include "render/paint.h"

namespace folimo::render::paint {

struct Ctx {
  Canvas& canvas;
  const doc::Document& doc;
  const RenderOptions& options;
};

void glyphs(Ctx& c, const Draw::Glyphs& item, const Transform& t, const Box& visible);
void mark(Ctx& c, const Draw::Mark& item, const Transform& t);
void label(Ctx& c, const Draw::Label& item, const Transform& t);
void fill(Ctx& c, const Draw::Fill& item, const Transform& t, const Box& visible);
void line(Ctx& c, const Draw::Line& item, const Transform& t);
void polyline(Ctx& c, const Draw::Polyline& item, const Transform& t, const Box& visible);
void path(Ctx& c, const Draw::Path& item, const Transform& t);
void image(Ctx& c, const Draw::Image& item, const Transform& t, const Box& visible);
void shape(Ctx& c, const Draw::Shape& item, const Transform& t);
void art_text(Ctx& c, const Draw::ArtText& item, const Transform& t, const Box& visible);

}  // namespace folimo::render::paint
