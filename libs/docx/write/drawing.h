#pragma once
// DrawingML pieces shared by the drawing writers: transforms, non-visual
// properties, fills, effects, custom geometry and text warps.

#include <optional>
#include <string>
#include <string_view>

#include "doc/para.h"
#include "docx/xml.h"

namespace folimo::docx::write::story {

struct Spin {
  float rot = 0;
  bool flipH = false;
  bool flipV = false;
};

inline Spin spin_of(const doc::Float& f) { return {f.rot, f.flipH, f.flipV}; }

// Points as EMU text, limited to lo..hi; not finite gives 0.
std::string emu_in(float v, float lo, float hi);
// Degrees reduced into 0..360 (360 excluded); not finite gives 0.
double reduced(float deg);
// The l, t, r, b of wp:effectExtent: the room a rotated w x h frame needs
// plus the float's effect margins.
xml::Attrs effect_extent(const doc::Float& f, float w, float h);

// rot (60000ths of a degree, reduced into 0..360) and the flips.
xml::Attrs spin_attrs(const Spin& s);
// a:xfrm with a:off and a:ext.
void xfrm(xml::W& w, const Spin& s, float x, float y, float width, float height);
void xfrm_spin_only(xml::W& w, const Spin& s);
// wp:docPr, pic:cNvPr and their kin.
void nv_props(xml::W& w, std::string_view element, std::string_view id, std::string_view name, std::string_view descr,
              const doc::AltText& alt, bool hidden);
void solid_fill(xml::W& w, const std::optional<doc::Rgb>& c);
void effect_list(xml::W& w, const doc::ShapeEffects& fx);
void cust_geom(xml::W& w, const doc::Freeform& f, float width, float height);
void text_warp(xml::W& w, const doc::TextWarp& warp);
std::string shape_name(doc::ShapeKind kind, const doc::Freeform* freeform, std::string_view label);

}  // namespace folimo::docx::write::story
