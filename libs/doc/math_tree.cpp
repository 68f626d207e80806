#include "doc/math_tree.h"

#include <memory>

namespace folimo::doc::math {

size_t arg_count(const MNode& node) {
  size_t n = 0;
  for_each_arg(node, [&](const MList&) { ++n; });
  return n;
}

const MList* arg_at(const MNode& node, size_t k) {
  const MList* out = nullptr;
  size_t i = 0;
  for_each_arg(node, [&](const MList& l) {
    if (i++ == k) out = &l;
  });
  return out;
}

MList* arg_at(MNode& node, size_t k) {
  MList* out = nullptr;
  size_t i = 0;
  for_each_arg(node, [&](MList& l) {
    if (i++ == k) out = &l;
  });
  return out;
}

namespace {

void each_run_go(MList& nodes, const std::function<void(MRun&)>& f, size_t depth) {
  if (depth > kMaxTreeDepth) return;
  for (auto& n : nodes) {
    if (auto* r = std::get_if<MRun>(&n.v))
      f(*r);
    else
      for_each_arg(n, [&](MList& l) { each_run_go(l, f, depth + 1); });
  }
}

void tidy_go(MList& nodes, size_t depth) {
  if (depth > kMaxTreeDepth) return;
  MList out;
  out.reserve(nodes.size());
  for (auto& n : nodes) {
    auto* r = std::get_if<MRun>(&n.v);
    if (r && r->text.empty()) continue;
    if (r && !r->brk && !out.empty()) {
      if (auto* last = std::get_if<MRun>(&out.back().v); last && same_format(*last, *r)) {
        last->text += r->text;
        continue;
      }
    }
    out.push_back(std::move(n));
  }
  nodes = std::move(out);
  for (auto& n : nodes) for_each_arg(n, [&](MList& l) { tidy_go(l, depth + 1); });
}

}  // namespace

void each_run_mut(MList& nodes, const std::function<void(MRun&)>& f) { each_run_go(nodes, f, 0); }

bool same_format(const MRun& a, const MRun& b) {
  return a.sty == b.sty && a.scr == b.scr && a.nor == b.nor && a.lit == b.lit && a.size == b.size &&
         a.color == b.color && a.font == b.font;
}

void tidy(MList& nodes) { tidy_go(nodes, 0); }

MNode map_args(MNode node, const ArgFn& f) {
  for_each_arg(node, [&](MList& l) { l = f(std::move(l)); });
  return node;
}

ArgFn restyler(std::optional<MSty> sty, MScr scr, bool nor) {
  // The callback refers to itself for the arguments of nested nodes.
  auto self = std::make_shared<ArgFn>();
  *self = [sty, scr, nor, weak = std::weak_ptr<ArgFn>(self)](MList l) {
    auto me = weak.lock();
    for (auto& n : l) {
      if (auto* r = std::get_if<MRun>(&n.v)) {
        if (sty) r->sty = sty;
        if (scr != MScr::roman) r->scr = scr;
        r->nor = r->nor || nor;
      } else if (me) {
        n = map_args(std::move(n), *me);
      }
    }
    return l;
  };
  // The returned copy owns the state; its own calls rebuild through a copy of it.
  ArgFn outer = [self](MList l) { return (*self)(std::move(l)); };
  return outer;
}

}  // namespace folimo::doc::math
