// One interface frame of 500 labels, 100 buttons and a 1,000-row scroll area,
// in English and in Arabic (laid out right to left): the frame's logic with
// cached text layouts, and the frame painted onto an image.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <string>
#include <vector>

#include "toolkit/render.h"
#include "toolkit/ui.h"
#include "toolkit/window.h"

using namespace folimo::toolkit;

namespace {

struct Texts {
  std::vector<std::string> labels, buttons, rows;
};

Texts make_texts(bool arabic) {
  const char* words_en[] = {"Paragraph", "Spacing", "Margins", "Insert", "Review", "Footnote", "Style", "Heading"};
  const char* words_ar[] = {"فقرة", "تباعد", "هوامش", "إدراج", "مراجعة", "حاشية", "نمط", "عنوان"};
  auto word = [&](size_t i) { return std::string(arabic ? words_ar[i % 8] : words_en[i % 8]); };
  Texts t;
  for (size_t i = 0; i < 500; ++i) t.labels.push_back(word(i) + " " + std::to_string(i));
  for (size_t i = 0; i < 100; ++i) t.buttons.push_back(word(i + 3));
  for (size_t i = 0; i < 1000; ++i) t.rows.push_back(word(i + 5) + " " + word(i + 1) + " " + std::to_string(i));
  return t;
}

void build(Context& ctx, const Texts& t) {
  side_panel(ctx, "rows", true, 360, [&](Ui& ui) {
    ScrollArea::vertical().id_source("rows").auto_shrink(false).show(ui, [&](Ui& inner) {
      for (const auto& r : t.rows) inner.label(r);
    });
  });
  central_panel(ctx, [&](Ui& ui) {
    ui.horizontal_wrapped([&](Ui& row) {
      for (const auto& l : t.labels) row.small(l);
      for (const auto& b : t.buttons) row.small_button(b);
    });
  });
}

RawInput input() {
  RawInput in;
  in.screen_rect = Rect::from_min_size({0, 0}, {1920, 1200});
  in.events.push_back(event::PointerMoved{{700, 600}});
  return in;
}

void frame(benchmark::State& state, bool arabic, bool paint) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  gui_app();
  Context ctx;
  ctx.set_right_to_left(arabic);
  Texts t = make_texts(arabic);
  auto fn = [&](Context& c) { build(c, t); };
  QImage img(1920, 1200, QImage::Format_RGB32);      // as a window's backing store
  for (int i = 0; i < 3; ++i) ctx.run(input(), fn);  // warm the layout cache
  size_t shapes = 0;
  for (auto _ : state) {
    FullOutput out = ctx.run(input(), fn);
    shapes = out.shapes.size();
    if (paint) {
      // As the window paints: background and shapes.
      QPainter p(&img);
      paint_frame(p, ctx, out.shapes, 1.0f, img.rect(), Color32::white());
    }
    benchmark::DoNotOptimize(out);
  }
  state.counters["shapes"] = static_cast<double>(shapes);
  state.counters["cached_layouts"] = static_cast<double>(ctx.fonts().cache_size());
}

void BM_FrameEnglish(benchmark::State& s) { frame(s, false, false); }
void BM_FrameArabic(benchmark::State& s) { frame(s, true, false); }
void BM_FramePaintedEnglish(benchmark::State& s) { frame(s, false, true); }
void BM_FramePaintedArabic(benchmark::State& s) { frame(s, true, true); }

}  // namespace

BENCHMARK(BM_FrameEnglish)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameArabic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FramePaintedEnglish)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FramePaintedArabic)->Unit(benchmark::kMillisecond);
