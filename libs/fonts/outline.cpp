#include "fonts/outline.h"

namespace folimo::fonts {

namespace {
int used_points(PathEl::Kind k) {
  switch (k) {
    case PathEl::Kind::MoveTo:
    case PathEl::Kind::LineTo:
      return 1;
    case PathEl::Kind::QuadTo:
      return 2;
    case PathEl::Kind::CubicTo:
      return 3;
    case PathEl::Kind::Close:
      break;
  }
  return 0;
}
}  // namespace

OutlinePath transformed(const OutlinePath& path, const Affine& t) {
  OutlinePath out = path;
  for (PathEl& el : out)
    for (int i = 0; i < used_points(el.kind); ++i) el.p[i] = t.apply(el.p[i]);
  return out;
}

}  // namespace folimo::fonts
