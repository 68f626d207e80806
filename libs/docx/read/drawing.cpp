// The drawing methods of the reader. Drawings, legacy shapes, ink and
// extended charts are read by the drawing reader, which is not in this build
// yet; until it lands these find no object.

#include "docx/read/reader.h"

namespace folimo::docx::read {

using doc::InlineObject;

std::optional<InlineObject> Reader::read_drawing(size_t, const El&, const Rels&) {
  drawings_left_out = true;
  return std::nullopt;
}

std::optional<InlineObject> Reader::read_vml(size_t, bool, const El&, const Rels&) {
  drawings_left_out = true;
  return std::nullopt;
}

std::optional<InlineObject> Reader::read_ink_alternate(size_t, bool, const El&, const Rels&) { return std::nullopt; }

std::optional<InlineObject> Reader::read_chartex_alternate(size_t, const El&, const Rels&) { return std::nullopt; }

std::optional<InlineObject> Reader::read_ink_content_part(const El&, const Rels&) {
  drawings_left_out = true;
  return std::nullopt;
}

std::optional<InlineObject> Reader::read_alternate_object(const StoryCtx& ctx, const El& alt, const Rels& rels) {
  if (auto o = read_ink_alternate(ctx.depth, ctx.header_footer, alt, rels)) return o;
  return read_chartex_alternate(ctx.depth, alt, rels);
}

std::optional<InlineObject> Reader::read_object(size_t depth, bool header_footer, const El& el, const Rels& rels) {
  std::optional<InlineObject> o = read_vml(depth, header_footer, el, rels);
  if (!o)
    if (const El* d = el.child("w:drawing")) o = read_drawing(depth, *d, rels);
  if (!o) return std::nullopt;
  if (auto* img = o->as<doc::obj::Image>()) img->ole = keep_embedded(el, rels, {});
  return o;
}

namespace {

constexpr size_t kMaxGroupDepth = 64;

void unglue(InlineObject& o, const std::set<uint32_t>& ends, size_t depth) {
  if (auto* s = o.as<doc::obj::Shape>()) {
    if (s->extra.id != 0 && !ends.contains(s->extra.id)) s->extra.id = 0;
  } else if (auto* g = o.as<doc::obj::Group>(); g && depth < kMaxGroupDepth) {
    for (auto& c : g->children) unglue(c.obj, ends, depth + 1);
  }
}

bool has_id(const InlineObject& o, size_t depth) {
  if (const auto* s = o.as<doc::obj::Shape>()) return s->extra.id != 0;
  if (const auto* g = o.as<doc::obj::Group>(); g && depth < kMaxGroupDepth)
    for (const auto& c : g->children)
      if (has_id(c.obj, depth + 1)) return true;
  return false;
}

}  // namespace

void keep_glued_ids(doc::Document& d, const std::set<uint32_t>& connector_ends) {
  d.objects_mut([](const InlineObject& o) { return has_id(o, 0); },
                [&](InlineObject& o) { unglue(o, connector_ends, 0); });
}

}  // namespace folimo::docx::read
