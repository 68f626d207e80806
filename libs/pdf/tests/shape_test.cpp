#include <gtest/gtest.h>

#include "pdf/lib.h"
#include "pdf_tools.h"

namespace folimo::pdf {
namespace {

using doc::ShapeKind;

// The path's points (end points of each element) as text.
std::string points(const writer::Path& p) {
  if (!p) return "none";
  std::string s;
  for (const auto& e : p->elements()) {
    switch (e.kind) {
      case writer::PathBuilder::El::Kind::Move:
        s += "M" + std::to_string(int(e.p[0])) + "," + std::to_string(int(e.p[1])) + " ";
        break;
      case writer::PathBuilder::El::Kind::Line:
        s += "L" + std::to_string(int(e.p[0])) + "," + std::to_string(int(e.p[1])) + " ";
        break;
      case writer::PathBuilder::El::Kind::Cubic:
        s += "C" + std::to_string(int(e.p[4])) + "," + std::to_string(int(e.p[5])) + " ";
        break;
      case writer::PathBuilder::El::Kind::Close:
        s += "Z ";
        break;
    }
  }
  return s;
}

TEST(Shapes, Outlines) {
  EXPECT_EQ(points(shape_path(ShapeKind::rectangle, 10, 20, 30, 40, false, 0)), "M10,20 L40,20 L40,60 L10,60 Z ");
  EXPECT_EQ(points(shape_path(ShapeKind::rectangle, 10, 20, 30, 0, false, 0)), "none");
  EXPECT_EQ(points(shape_path(ShapeKind::line, 10, 20, 30, 0, false, 0)), "M10,20 L40,20 ");
  EXPECT_EQ(points(shape_path(ShapeKind::line, 10, 20, 0, 0, false, 0)), "none");
  EXPECT_EQ(points(shape_path(ShapeKind::triangle, 0, 0, 10, 10, false, 0)), "M5,0 L10,10 L0,10 Z ");
  EXPECT_EQ(points(shape_path(ShapeKind::rectangle, 1e6f, 0, 10, 10, false, 0)), "none");
  EXPECT_EQ(points(shape_path(ShapeKind::ellipse, 0, 0, 20, 10, false, 0)), "M20,5 C10,10 C0,5 C10,0 C20,5 Z ");
  // Radius: 0.16 of the shorter side without adjustment; at most half of it.
  auto rr = shape_path(ShapeKind::roundedRectangle, 0, 0, 100, 50, false, 0);
  ASSERT_TRUE(rr);
  EXPECT_FLOAT_EQ(rr->elements()[0].p[0], 8);
  auto capped = shape_path(ShapeKind::roundedRectangle, 0, 0, 100, 50, true, 80000);
  EXPECT_FLOAT_EQ(capped->elements()[0].p[0], 25);
  auto star = shape_path(ShapeKind::star, 0, 0, 100, 100, false, 0);
  EXPECT_EQ(star->elements().size(), 11u);
  EXPECT_NEAR(star->elements()[0].p[0], 50, 1e-4);
  EXPECT_NEAR(star->elements()[0].p[1], 0, 1e-4);
}

// Draws a shape on a page and returns the page's content stream.
std::string content_of(const std::function<void(writer::Surface&)>& draw) {
  writer::Document d(writer::Settings{.compress = false});
  auto& s = d.start_page(200, 200);
  draw(s);
  auto bytes = d.finish();
  EXPECT_TRUE(bytes);
  testing::TempPdf f(*bytes);
  EXPECT_TRUE(f.check());
  return testing::run("qpdf --qdf --object-streams=disable '" + f.path.string() + "' -").first;
}

TEST(Shapes, DrawingAndEffects) {
  // A line shape with the fill flag is only stroked.
  auto line = content_of([](writer::Surface& s) {
    draw_shape(s, ShapeKind::line, 10, 10, 100, 0, false, 0, true, {255, 0, 0}, true, {0, 0, 255}, -3, {});
  });
  EXPECT_EQ(line.find(" rg"), std::string::npos) << line;
  EXPECT_NE(line.find("0.25 w"), std::string::npos) << line;
  EXPECT_NE(line.find("\nS\n"), std::string::npos) << line;
  // A filled shape with a soft edge: only the bands, no stroke.
  doc::ShapeEffects soft;
  soft.softEdge = 10;
  auto bands = content_of([&](writer::Surface& s) {
    draw_shape(s, ShapeKind::rectangle, 10, 10, 100, 50, false, 0, true, {255, 0, 0}, true, {0, 0, 255}, 2, soft);
  });
  EXPECT_EQ(bands.find("RG"), std::string::npos) << bands;
  EXPECT_GT(std::count(bands.begin(), bands.end(), 'f'), 2) << bands;
  // Outlined glow: stroked bands before the outline.
  doc::ShapeEffects glow;
  glow.glow = doc::Glow{{0, 255, 0}, 6, 0};
  auto g = content_of([&](writer::Surface& s) {
    draw_shape(s, ShapeKind::ellipse, 50, 50, 60, 40, false, 0, false, {}, true, {0, 0, 0}, 1, glow);
  });
  EXPECT_NE(g.find("0 1 0 RG"), std::string::npos) << g;
  EXPECT_LT(g.find("0 1 0 RG"), g.find("0 0 0 RG")) << g;
}

}  // namespace
}  // namespace folimo::pdf
