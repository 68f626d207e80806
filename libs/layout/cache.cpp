// Paragraph layout through the layout cache: the key of a paragraph in its
// surroundings, the cached or fresh layout with its proofing marks, and the
// measured widths tables size their columns with.
#include <algorithm>
#include <bit>
#include <cmath>

#include "doc/json/document_json.h"
#include "json/codec.h"
#include "layout/box.h"
#include "layout/fields.h"
#include "layout/floats.h"
#include "layout/math/math.h"
#include "layout/model.h"
#include "layout/para/layout.h"
#include "layout/para/proofing.h"
#include "layout/table/table.h"
#include "proof/generation.h"
#include "proof/proof.h"

namespace folimo::layout {

namespace {

constexpr size_t kMaxCellMemo = 64;
constexpr float kMaxMeasure = 100000;

template <class T>
std::string json_text(const T& v) {
  json::Writer w;
  json::Codec<T>::write(w, v);
  return w.take();
}

bool any_field(const doc::Paragraph& p, std::initializer_list<std::string_view> names, bool empty_result_only) {
  for (const auto& o : p.objects) {
    const auto* f = o.as<doc::obj::Field>();
    if (!f || (empty_result_only && !f->result.empty())) continue;
    std::string name = fields::field_name(f->instr);
    if (std::find(names.begin(), names.end(), name) != names.end()) return true;
  }
  return false;
}

// Numbered rows of the paragraph's displayed equation arrays.
uint32_t numbered_rows(const doc::Paragraph& p) {
  uint32_t n = 0;
  for (const auto& o : p.objects) {
    const auto* eq = o.as<doc::obj::Equation>();
    if (!eq || !eq->display || eq->math.nodes.size() != 1) continue;
    const auto* arr = std::get_if<doc::math::EqArr>(&eq->math.nodes[0].v);
    if (!arr) continue;
    for (const auto& row : arr->rows)
      if (math::split_number(row)) n = n == UINT32_MAX ? n : n + 1;
  }
  return n;
}

uint64_t cell_print(const table::CellText& c) { return hash_of(json_text(c.para), json_text(c.chr)); }

uint64_t exclusions_print(const std::vector<para::Exclusion>& xs) {
  Hasher h;
  h.len(xs.size());
  for (const auto& x : xs) {
    h.f32(x.top);
    h.f32(x.bottom);
    h.f32(x.left);
    h.f32(x.right);
    h.boolean(x.top_bottom);
    h.put(uint64_t(x.contour ? 1 : 0));
    if (x.contour) {
      h.u64(x.contour->id);
      h.f32(x.contour->dist);
      h.f32(x.contour->dist_top);
      h.f32(x.contour->dist_bottom);
      h.boolean(x.contour->through);
    }
    h.put(x.side);
  }
  return h.finish();
}

std::optional<doc::CharProps> mark_of(const table::CellText* cell) {
  return cell ? std::optional<doc::CharProps>(cell->chr) : std::nullopt;
}

// The document grid as paragraph layout takes it, floats as bit patterns.
std::array<uint32_t, 6> grid_key(const para::Grid& g) {
  return {g.line_grid,
          std::bit_cast<uint32_t>(g.line_pitch),
          g.char_grid,
          std::bit_cast<uint32_t>(g.char_pitch),
          std::bit_cast<uint32_t>(g.base_size),
          uint32_t(g.snap_chars)};
}

// The page values a page-dependent field shows.
std::tuple<uint32_t, uint32_t, uint32_t, uint32_t, uint64_t, uint32_t> page_values(const FieldCtx& f) {
  return {f.page, f.num_pages, f.section_pages, f.section, f.bookmarks_print, uint32_t(f.page_format)};
}

uint64_t page_starts_print(const FieldCtx& f) {
  if (f.page_starts.empty()) return 0;
  Hasher h;
  h.len(f.page_starts.size());
  for (const auto& [off, n] : f.page_starts) {
    h.u64(off);
    h.u32(n);
  }
  return h.finish();
}

uint64_t doc_fields_print(const FieldCtx& f) {
  auto text = [](const std::shared_ptr<const std::string>& s) { return s ? std::string_view(*s) : ""; };
  // DATE and TIME fields show the minute of the layout.
  std::tm t = f.now();
  uint64_t minute =
      ((uint64_t(t.tm_year + 1900) * 400 + uint64_t(t.tm_yday)) * 24 + uint64_t(t.tm_hour)) * 60 + uint64_t(t.tm_min);
  return hash_of(text(f.title), text(f.author), text(f.file_name), minute);
}

bool env_flag(const Ctx& ctx) {
  const LayoutOptions& o = ctx.opts();
  return !ctx.boxes.stack.empty() || (o.view == ViewMode::plain && o.plain);
}

MemoBase memo_base(const Ctx& ctx, uint64_t where, float width) {
  const LayoutOptions& o = ctx.opts();
  const doc::Settings& s = ctx.doc->settings;
  MemoBase m;
  m.where = where;
  m.format = ctx.cache->format;
  // A change of proofing policy marks every entry stale, which counts as a swap.
  m.swaps = ctx.cache->proof.swaps;
  m.generation = proof::DICTIONARY_GENERATION.load();
  m.grid = grid_key(ctx.grid);
  if (o.view == ViewMode::read) m.read = o.read_param;
  m.base_width = ctx.base_width;
  m.width = width;
  m.hf_shift = ctx.hf_shift.first;
  m.hf_width = ctx.hf_shift.first ? ctx.hf_shift.second : 0.0f;
  m.compat = s.compatMode;
  m.leave_out = ctx.leave_out;
  m.env = env_flag(ctx);
  m.plain_view = ctx.plain_view;
  m.same_style_space = s.allowSpaceOfSameStyleInTable;
  m.sum_spacing = s.sumParagraphSpacing;
  return m;
}

// What it read depending on its content (Reads).
uint64_t memo_deps(const Ctx& ctx, uint32_t reads) {
  if (!(reads & (kReadsPage | kReadsNotes | kReadsDocFields))) return 0;
  const FieldCtx& f = ctx.fields;
  Hasher h;
  if (reads & kReadsPage) {
    h.put(page_values(f));
    h.u64(page_starts_print(f));
  }
  if (reads & kReadsNotes) h.u64(ctx.notes_print);
  if (reads & kReadsDocFields) h.u64(doc_fields_print(f));
  return h.finish();
}

// Points the body paths of items laid out for block `from` at block `to`.
void move_paths(std::vector<Placed>& items, uint32_t from, uint32_t to) {
  auto fix = [&](const doc::StoryRef& story, doc::Path& path) {
    if (story.is_body() && !path.ix.empty() && path.ix[0] == from) path.ix[0] = to;
  };
  for (auto& item : items)
    std::visit(
        [&](auto& x) {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, Clip>)
            move_paths(x.items, from, to);
          else if constexpr (std::is_same_v<T, Cell>)
            fix(x.story, x.table);
          else if constexpr (requires {
                               x.story;
                               x.path;
                             })
            fix(x.story, x.path);
        },
        item.v);
}

// Reads that make a layout depend on where it falls in the flow.
constexpr uint32_t kUnkept = kReadsStyleref | kReadsEquations | kReadsLabels | kReadsObjects;

// Lays a paragraph out afresh in the pass's environment.
para::ParaLayout lay_out(Ctx& ctx, const doc::Paragraph& p, const table::CellText* cell,
                         std::vector<para::Exclusion> exclusions,
                         std::optional<std::pair<std::string, doc::Level>> label, float width, uint32_t first_eq,
                         bool fit) {
  const LayoutOptions& o = ctx.opts();
  para::ParaEnv env;
  env.list_label = std::move(label);
  env.grid = ctx.grid;
  env.doc = ctx.doc;
  env.fields = &ctx.fields;
  env.exclusions = std::move(exclusions);
  env.table_style = cell;
  if (o.spell_check) env.proofing = o.proof;
  env.avail_width = width;
  env.equation_counter = first_eq;
  env.show_hidden = o.show_hidden;
  env.show_field_codes = o.field_codes;
  env.hide_deleted = ctx.leave_out;
  env.fit_pictures = fit;
  env.numerals = uint8_t(o.numerals);
  return para::layout_para(p, env);
}

}  // namespace

std::pair<Key, uint32_t> Ctx::para_key(const doc::Paragraph& para, const table::CellText* cell,
                                       const std::vector<para::Exclusion>& exclusions, float width,
                                       const std::pair<std::string, doc::Level>* label) {
  Key k;
  const LayoutOptions& o = opts();
  if (any_field(para, {"PAGE", "SECTION", "PAGEREF", "NUMPAGES", "SECTIONPAGES"}, false)) {
    reads |= kReadsPage;
    k.page = page_values(fields);
    k.page_starts = page_starts_print(fields);
  }
  if (counts_watch && !counts_seen && any_field(para, {"NUMPAGES", "SECTIONPAGES"}, false)) counts_seen = true;
  uint32_t first = equations;
  if (uint32_t rows = numbered_rows(para)) {
    equations = rows > UINT32_MAX - equations ? UINT32_MAX : equations + rows;
    k.first_equation = first;
    reads |= kReadsEquations;
  }
  if (label) {
    reads |= kReadsLabels;
    const doc::Level& lv = label->second;
    k.label = label->first + "|" + json_text(lv);
  }
  if (cell) {
    auto it = std::find_if(cells.begin(), cells.end(), [&](const auto& e) { return e.first == *cell; });
    if (it != cells.end()) {
      k.cell = it->second;
    } else {
      k.cell = cell_print(*cell);
      if (cells.size() >= kMaxCellMemo) cells.clear();
      cells.emplace_back(*cell, k.cell);
    }
  }
  if (std::any_of(para.objects.begin(), para.objects.end(),
                  [](const auto& ob) { return ob.template is<doc::obj::NoteRef>(); })) {
    k.notes = notes_print;
    reads |= kReadsNotes;
  }
  if (!exclusions.empty()) k.exclusions = exclusions_print(exclusions);
  if (o.view == ViewMode::read) k.read = o.read_param;
  k.env = env_flag(*this);
  k.grid = grid_key(grid);
  k.leave_out = leave_out;
  k.revision = para.stamp;
  if (fields.styleref && styleref::has_styleref(para)) {
    k.styleref = fields.styleref_key(para);
    reads |= kReadsStyleref;
  }
  // Fields that show the document's title, author or file name, or the time.
  if (any_field(para, {"TITLE", "AUTHOR", "FILENAME"}, true) || any_field(para, {"DATE", "TIME"}, false)) {
    k.doc_fields = doc_fields_print(fields);
    reads |= kReadsDocFields;
  }
  k.width = width;
  k.hf_shift = hf_shift.first;
  k.hf_width = hf_shift.first ? hf_shift.second : 0.0f;
  return {std::move(k), first};
}

std::shared_ptr<const para::ParaLayout> Ctx::para_labelled(const doc::Paragraph& para, const table::CellText* cell,
                                                           std::vector<para::Exclusion> exclusions,
                                                           std::optional<std::pair<std::string, doc::Level>> label,
                                                           float width) {
  auto [key, first] = para_key(para, cell, exclusions, width, label ? &*label : nullptr);
  if (!cache || !doc) {
    return std::make_shared<const para::ParaLayout>(
        lay_out(*this, para, cell, std::move(exclusions), std::move(label), width, first, key.env));
  }
  if (recording) recording->push_back(key);
  const uint64_t gen = proof::DICTIONARY_GENERATION.load();
  auto it = cache->paras.find(key);
  if (it != cache->paras.end()) {
    ++cache->hits;
    cache->use(it->second.pass);
    auto& held = it->second.layout;
    if (it->second.proof_final) return held;
    auto e = cache->proof.entries.find(key);
    if (e != cache->proof.entries.end() && !e->second.stale(gen)) {
      if (!e->second.complete) cache->proof.waiting = true;
      it->second.proof_final = e->second.complete && !e->second.dirty;
      return held;
    }
    const auto mark = mark_of(cell);
    auto snap = proof_refresh::snapshot(*doc, para, mark, opts());
    if (snap.issues != held->issues || snap.ambiguous != held->ambiguous) {
      auto copy = std::make_shared<para::ParaLayout>(*held);
      copy->issues = std::move(snap.issues);
      copy->ambiguous = std::move(snap.ambiguous);
      held = std::move(copy);
      ++cache->proof.swaps;
    }
    auto out = held;
    it->second.proof_final = false;
    cache->proof.record(std::move(key), para, mark, gen, snap.complete);
    return out;
  }
  ++cache->misses;
  const auto mark = mark_of(cell);
  auto fresh = std::make_shared<para::ParaLayout>(
      lay_out(*this, para, cell, std::move(exclusions), std::move(label), width, first, key.env));
  auto snap = proof_refresh::snapshot(*doc, para, mark, opts());
  fresh->issues = std::move(snap.issues);
  fresh->ambiguous = std::move(snap.ambiguous);
  std::shared_ptr<const para::ParaLayout> out = std::move(fresh);
  auto& slot = cache->paras[key];
  slot.layout = out;
  cache->use(slot.pass);
  cache->proof.record(std::move(key), para, mark, gen, snap.complete);
  return out;
}

namespace {

// A layout made while recording what it read from the context and the
// keys it used; `keep` is false when it must not outlive the pass.
template <class T>
struct Recorded {
  std::shared_ptr<const T> layout;
  std::vector<Key> keys;
  uint32_t reads = 0;
  bool counts_seen = false;
  bool keep = false;
};

template <class T, class F>
Recorded<T> record(Ctx& ctx, F lay) {
  Recorded<T> r;
  const uint32_t outer_reads = std::exchange(ctx.reads, 0);
  const bool outer_seen = std::exchange(ctx.counts_seen, false);
  const bool outer_waiting = std::exchange(ctx.cache->proof.waiting, false);
  std::vector<Key>* outer_recording = std::exchange(ctx.recording, &r.keys);
  const uint64_t swaps = ctx.cache->proof.swaps;
  r.layout = lay();
  ctx.recording = outer_recording;
  r.reads = std::exchange(ctx.reads, outer_reads | ctx.reads);
  r.counts_seen = std::exchange(ctx.counts_seen, outer_seen || ctx.counts_seen);
  const bool waiting = std::exchange(ctx.cache->proof.waiting, outer_waiting || ctx.cache->proof.waiting);
  // Layouts that depend on their place in the flow, or hold proofing marks
  // that may still change, are not kept.
  r.keep = !(r.reads & kUnkept) && !waiting && ctx.cache->proof.swaps == swaps;
  return r;
}

// Counts a kept layout as used by this pass, with what it read.
void reuse(Ctx& ctx, uint64_t& pass, size_t keys, uint32_t reads) {
  ++ctx.cache->hits;
  if (pass != ctx.cache->pass) ctx.cache->used += keys;
  ctx.cache->use(pass);
  ctx.reads |= reads;
}

}  // namespace

std::shared_ptr<const table::TableLayout> Ctx::body_table(const doc::Table& t, size_t block, float width) {
  const std::vector<uint32_t> path{uint32_t(std::min<size_t>(block, UINT32_MAX))};
  auto lay = [&] {
    return std::make_shared<const table::TableLayout>(
        table::layout_table(*this, doc::StoryRef::body(), t, path, width, 1));
  };
  if (!cache || !doc || block >= doc->body.size() || doc->body[block]->table() != &t) return lay();
  const doc::BlockRef& ref = doc->body[block];
  const doc::Block* id = &*ref;
  const MemoBase base = memo_base(*this, block, width);
  if (auto it = cache->tables.find(id); it != cache->tables.end()) {
    TableMemo& m = it->second;
    // A table that only moved to another block index is kept: its items
    // take the new index.
    MemoBase here = base;
    here.where = m.base.where;
    if (m.block.ptr_eq(ref) && m.base == here && m.deps == memo_deps(*this, m.reads)) {
      if (m.base.where != block) {
        auto moved = std::make_shared<table::TableLayout>(*m.layout);
        for (auto& row : moved->rows)
          move_paths(row.items, uint32_t(std::min<uint64_t>(m.base.where, UINT32_MAX)), path[0]);
        m.layout = std::move(moved);
        m.base.where = block;
      }
      reuse(*this, m.pass, m.keys.size(), m.reads);
      if (m.counts_seen && counts_watch) counts_seen = true;
      return m.layout;
    }
  }
  auto r = record<table::TableLayout>(*this, lay);
  if (!r.keep) {
    cache->tables.erase(id);
    return r.layout;
  }
  TableMemo m{ref, base, r.reads, memo_deps(*this, r.reads), r.counts_seen, r.layout, std::move(r.keys), 0};
  cache->use(m.pass);
  cache->tables.insert_or_assign(id, std::move(m));
  return r.layout;
}

std::shared_ptr<const BoxLayout> Ctx::part_box(uint32_t part, const doc::Blocks& blocks, float width,
                                               const FloatFrame& frame) {
  auto lay = [&] {
    return std::make_shared<const BoxLayout>(
        layout_box(*this, doc::StoryRef::part(part), blocks, {}, width, nullptr, 0, frame));
  };
  if (!cache || !doc) return lay();
  auto same_blocks = [&](const doc::Blocks& kept) {
    if (kept.size() != blocks.size()) return false;
    for (size_t i = 0; i < kept.size(); ++i)
      if (!kept[i].ptr_eq(blocks[i])) return false;
    return true;
  };
  const MemoBase base = memo_base(*this, uint64_t(part) | uint64_t(1) << 32, width);
  const uint64_t id = base.hash();
  auto it = cache->boxes.find(id);
  if (it != cache->boxes.end() && (!(it->second.base == base) || !same_blocks(it->second.blocks))) {
    cache->boxes.erase(it);
    it = cache->boxes.end();
  }
  if (it != cache->boxes.end()) {
    BoxMemo& m = it->second;
    if (auto made = m.made.find(memo_deps(*this, m.reads)); made != m.made.end()) {
      reuse(*this, made->second.pass, made->second.keys.size(), m.reads);
      return made->second.layout;
    }
  }
  auto r = record<BoxLayout>(*this, lay);
  if (!r.keep) return r.layout;
  BoxMemo& m = cache->boxes[id];
  if (m.blocks.empty() || m.reads != r.reads) {
    m.base = base;
    m.blocks = blocks;
    m.reads = r.reads;
    m.made.clear();
  }
  BoxMemo::Made& made = m.made[memo_deps(*this, r.reads)];
  made.layout = r.layout;
  made.keys = std::move(r.keys);
  cache->use(made.pass);
  return r.layout;
}

para::ParaLayout Ctx::para_direct(const doc::Paragraph& para, float width) {
  return lay_out(*this, para, nullptr, {}, std::nullopt, width, equations, env_flag(*this));
}

std::pair<float, float> Ctx::para_measured(const doc::Paragraph& para, const table::CellText* cell,
                                           std::optional<std::pair<std::string, doc::Level>> label, float width) {
  auto [key, first] = para_key(para, cell, {}, width, label ? &*label : nullptr);
  if (cache) {
    if (recording) recording->push_back(key);
    auto it = cache->sizes.find(key);
    if (it != cache->sizes.end()) {
      ++cache->hits;
      cache->use(it->second.second);
      return it->second.first;
    }
    ++cache->misses;
  }
  para::ParaLayout pl = lay_out(*this, para, cell, {}, std::move(label), width, first, key.env);
  float run = 0, widest_run = 0, line = 0, widest_line = 0, pending = 0;
  auto end_run = [&] {
    widest_run = std::max(widest_run, run);
    run = 0;
  };
  // A column's narrowest width keeps words whole: hyphenation points are
  // breaks for lines, not for measuring.
  auto hyphen_point = [&](size_t i) {
    return std::binary_search(pl.hyph_after.begin(), pl.hyph_after.end(), uint32_t(i));
  };
  for (size_t i = 0; i < pl.clusters.size(); ++i) {
    const auto& c = pl.clusters[i];
    float adv = std::isfinite(c.adv) ? std::clamp(c.adv, 0.0f, kMaxMeasure) : 0.0f;
    using T = para::ClKindTag;
    if (c.kind.is(T::LineBreak) || c.kind.is(T::PageBreak) || c.kind.is(T::ColumnBreak)) {
      end_run();
      widest_line = std::max(widest_line, line);
      line = pending = 0;
    } else if (c.kind.is(T::Space)) {
      end_run();
      pending += adv;
    } else {
      run += adv;
      pending += adv;
      line += pending;
      pending = 0;
      if (c.break_after && !hyphen_point(i)) end_run();
    }
  }
  end_run();
  widest_line = std::max(widest_line, line);
  auto pos = [](float v) { return v > 0 ? v : 0.0f; };
  float extra = pos(pl.rp.indentLeft) + pos(pl.rp.indentRight) + pos(pl.rp.indentFirst);
  std::pair<float, float> out{widest_run + extra, widest_line + extra};
  if (cache) {
    auto& slot = cache->sizes[std::move(key)];
    slot.first = out;
    cache->use(slot.second);
  }
  return out;
}

std::pair<std::vector<para::Issue>, std::vector<para::ByteRange>> proof_overlay(
    const doc::Document& doc, const doc::Paragraph& p, const std::optional<doc::CharProps>& mark,
    const LayoutOptions& options) {
  if (!options.spell_check) return {};
  auto runs = para::proof_runs(doc, p, mark ? &*mark : nullptr);
  auto [marks, ambiguous] = proof::lex::split(para::paragraph_issues(p, runs, options.proof, true));
  std::pair<std::vector<para::Issue>, std::vector<para::ByteRange>> out;
  for (const auto& [s, e, grammar] : marks) out.first.push_back(para::Issue{s, e, grammar});
  out.second = std::move(ambiguous);
  return out;
}

}  // namespace folimo::layout
