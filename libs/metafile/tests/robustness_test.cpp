#include <gtest/gtest.h>

#include <random>

#include "builder.h"
#include "metafile/metafile.h"

namespace folimo::metafile {
namespace {

using test::Bytes;

// Damaged copies of a WMF and an EMF that use most record kinds: every one
// parses or fails cleanly, and what parses can be placed.
TEST(MetafileRobustness, DamagedRecordsNeverCrash) {
  test::Wmf w(true, 0, 0, 1440, 1440);
  w.rec(0x02FC, {0, 0xFF, 0, 0}).rec(0x012D, {0}).rec(0x0103, {8}).rec(0x020C, {100, 100});
  w.rec(0x0324, {3, 0, 0, 50, 0, 0, 50}).rec(0x0418, {80, 80, 10, 10}).rec(0x0817, {0, 0, 10, 10, 90, 90, 0, 0});
  w.rec(0x0538, {2, 3, 3, 0, 0, 9, 0, 0, 9, 1, 1, 5, 1, 1, 5});
  Bytes blit;
  blit.u32(0xcc0020).i16(2).i16(2).i16(0).i16(0).i16(50).i16(50).i16(0).i16(0);
  blit.u32(40).i32(2).i32(2).u16(1).u16(24).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
  blit.b.resize(blit.b.size() + 16, 0x7F);
  w.rec_bytes(0x0B41, blit.b);
  auto wmf = w.done();
  test::Emf e(0, 0, 2540, 2540);
  e.rec(39, Bytes{}.u32(1).u32(0).u32(0xFF).u32(0)).rec(37, Bytes{}.u32(1));
  e.rec(86, Bytes{}.i32(0).i32(0).i32(0).i32(0).u32(3).i16(0).i16(0).i16(40).i16(0).i16(0).i16(40));
  e.rec(59, {}).rec(43, Bytes{}.i32(0).i32(0).i32(9).i32(9)).rec(60, {}).rec(63, Bytes{}.i32(0).i32(0).i32(0).i32(0));
  e.rec(35, Bytes{}.f32(2).f32(0).f32(0).f32(2).f32(1).f32(1))
      .rec(47, Bytes{}.i32(0).i32(0).i32(9).i32(9).i32(9).i32(0).i32(0).i32(9));
  e.rec(91, Bytes{}
                .i32(0)
                .i32(0)
                .i32(0)
                .i32(0)
                .u32(2)
                .u32(6)
                .u32(3)
                .u32(3)
                .i16(0)
                .i16(0)
                .i16(5)
                .i16(0)
                .i16(5)
                .i16(5)
                .i16(1)
                .i16(1)
                .i16(2)
                .i16(1)
                .i16(2)
                .i16(2));
  auto emf = e.done();
  std::mt19937 rng(777);
  for (int round = 0; round < 300; ++round) {
    auto b = round % 2 ? wmf : emf;
    int hits = 1 + static_cast<int>(rng() % 6);
    for (int k = 0; k < hits; ++k) b[rng() % b.size()] = static_cast<uint8_t>(rng() % 4 == 0 ? 0xFF : rng());
    if (rng() % 8 == 0) b.resize(rng() % b.size());
    auto p = parse(b);
    if (p) (void)p->place(0, 0, 100, 100, {0.1f, 0, 0, 0.2f});
  }
}

}  // namespace
}  // namespace folimo::metafile
