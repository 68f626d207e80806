#include "docbin/read.h"

#include <algorithm>

#include <fmt/format.h>

#include "docbin/bytes.h"
#include "docbin/crypt.h"
#include "docbin/drawing.h"
#include "docbin/fib.h"
#include "docbin/fkp.h"
#include "docbin/fmt.h"
#include "docbin/list.h"
#include "docbin/metadata.h"
#include "docbin/notes.h"
#include "docbin/officeart.h"
#include "docbin/piece.h"
#include "docbin/sections.h"
#include "docbin/stsh.h"
#include "docbin/table.h"
#include "docbin/walk.h"

namespace folimo::docbin {

inline constexpr size_t kMaxParts = 50'000;

bool is_encrypted(std::string_view bytes) {
  auto cfb = docx::cfb::Reader::open(bytes);
  if (!cfb) return false;
  auto w = stream(*cfb, "WordDocument");
  return w && w->size() >= kFibBase && bytes::w16(*w, 0) == kWordMagic && (bytes::b8(*w, 0x0B) & 1);
}

namespace {

struct Streams {
  std::string word, table, data;
};

// Cuts a sub-story range to its story and moves it into document CPs.
std::optional<std::pair<uint32_t, uint32_t>> sub_range(uint32_t start, uint32_t end, uint32_t story, uint32_t len) {
  end = std::min(end, len);
  if (start >= end) return std::nullopt;
  uint64_t s = uint64_t{story} + start, e = uint64_t{story} + end;
  if (e > 0xFFFFFFFFu) return std::nullopt;
  return std::pair{static_cast<uint32_t>(s), static_cast<uint32_t>(e)};
}

uint32_t sat_add(uint32_t a, uint32_t b) {
  return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{a} + b, 0xFFFFFFFFu));
}

std::expected<doc::Document, DocbinError> assemble(const docx::cfb::Reader& cfb, const Streams& st, const Fib& fib) {
  std::string_view word = st.word, table = st.table;
  auto clx = fib.pair(pair::Clx).value_or(std::pair<uint32_t, uint32_t>{0, 0});
  auto pieces = PieceTable::parse(table, clx.first, clx.second);
  if (!pieces) return std::unexpected(pieces.error());
  auto ffn = fib.pair(pair::SttbfFfn).value_or(std::pair<uint32_t, uint32_t>{0, 0});
  std::vector<std::string> fonts = stsh::fonts(table, ffn.first, ffn.second);
  auto sh = fib.pair(pair::Stshf).value_or(std::pair<uint32_t, uint32_t>{0, 0});
  auto raw = stsh::parse(table, sh.first, sh.second);
  if (!raw) return std::unexpected(raw.error());
  auto cb = fib.pair(pair::PlcfBteChpx).value_or(std::pair<uint32_t, uint32_t>{0, 0});
  auto chp = Bins::parse(table, cb.first, cb.second);
  if (!chp) return std::unexpected(chp.error());
  auto pb = fib.pair(pair::PlcfBtePapx).value_or(std::pair<uint32_t, uint32_t>{0, 0});
  auto pap = Bins::parse(table, pb.first, pb.second);
  if (!pap) return std::unexpected(pap.error());

  doc::Document d = doc::Document::make();
  if (auto core = metadata::read(cfb)) d.core = *core;
  d.body.clear();
  d.styles = fmt::stylesheet(*raw, fonts);
  d.numbering = list::parse(table, fib, fonts);

  auto secs = sections::parse(word, table, fib);
  auto hdd = sections::header_stories(table, fib);
  uint32_t ftnStart = fib.ccpText, hddStart = sat_add(ftnStart, fib.ccpFtn), atnStart = sat_add(hddStart, fib.ccpHdd),
           ednStart = sat_add(atnStart, fib.ccpAtn), txbxStart = sat_add(ednStart, fib.ccpEdn),
           hdrTxbxStart = sat_add(txbxStart, fib.ccpTxbx);
  Pictures pics;
  uint64_t budget = std::min<uint64_t>(2 * uint64_t{word.size()}, kMaxWalkChars);

  officeart::Content content;
  if (auto dg = fib.pair(pair::DggInfo); dg && fib.rg.size() >= 102 && uint64_t{dg->first} + dg->second <= table.size())
    content = officeart::content(table.substr(dg->first, dg->second));

  WalkCtx base;
  base.word = word;
  base.data = st.data;
  base.pieces = &*pieces;
  base.chp = &*chp;
  base.pap = &*pap;
  base.fonts = &fonts;
  base.raw = &*raw;
  base.char_budget = &budget;

  auto full = [&](doc::PartKind) { return d.parts.size() >= kMaxParts; };

  // Text boxes first: shapes refer to their parts.
  drawing::DrawingContext dctx;
  dctx.blips = content.blips;
  dctx.delay = word;
  auto boxes = [&](size_t k, uint32_t story, uint32_t len) {
    auto p = fib.pair(k);
    if (!p) return;
    for (auto& [id, s, e] : drawing::textbox_stories(table, p->first, p->second)) {
      if (full(doc::PartKind::textBox) || dctx.textboxes.contains(id)) continue;
      auto r = sub_range(s, e, story, len);
      if (!r) continue;
      auto blocks = table::assemble(walk(base, r->first, r->second, pics));
      uint32_t n = d.add_part(doc::PartKind::textBox, std::move(blocks));
      if (n != 0) dctx.textboxes.emplace(id, n);
    }
  };
  boxes(pair::PlcftxbxTxt, txbxStart, fib.ccpTxbx);
  boxes(pair::PlcfHdrtxbxTxt, hdrTxbxStart, fib.ccpHdrTxbx);

  std::vector<std::pair<uint32_t, doc::InlineObject>> objects;
  if (auto p = fib.pair(pair::PlcSpaMom))
    objects = drawing::anchors(table, p->first, p->second, 0, content.main, dctx, pics);
  if (auto p = fib.pair(pair::PlcSpaHdr)) {
    auto more = drawing::anchors(table, p->first, p->second, hddStart, content.header, dctx, pics);
    for (auto& o : more) objects.push_back(std::move(o));
  }
  std::stable_sort(objects.begin(), objects.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  WalkCtx anchored = base;
  anchored.objects = objects;

  struct HeaderRec {
    size_t section, slot;
    uint32_t part;
  };
  std::vector<HeaderRec> headers;
  for (size_t s = 0; s < secs.size(); ++s)
    for (size_t k = 0; k < 6; ++k) {
      size_t i = 6 + 6 * s + k;
      if (i >= hdd.size() || full(doc::PartKind::header)) continue;
      auto r = sub_range(hdd[i].first, hdd[i].second, hddStart, fib.ccpHdd);
      if (!r) continue;
      auto blocks = table::assemble(walk(anchored, r->first, r->second, pics));
      if (blocks.empty()) continue;
      bool footer = k == 2 || k == 3 || k == 5;
      auto n = d.try_add_part(footer ? doc::PartKind::footer : doc::PartKind::header, std::move(blocks));
      if (n) headers.push_back(HeaderRec{s, k, *n});
    }

  std::vector<NoteLink> notes;
  auto read_notes = [&](size_t ref, size_t txt, uint32_t story, uint32_t len, doc::NoteKind kind) {
    for (const auto& n : notes::parse_notes(table, fib, ref, txt)) {
      auto r = sub_range(n.start, n.end, story, len);
      if (!r) continue;
      auto blocks = table::assemble(walk(anchored, r->first, r->second, pics));
      if (blocks.empty() || full(doc::PartKind::footnote)) continue;
      auto id = d.try_add_part(kind == doc::NoteKind::footnote ? doc::PartKind::footnote : doc::PartKind::endnote,
                               std::move(blocks));
      if (id) notes.push_back(NoteLink{n.ref, kind, *id});
    }
  };
  read_notes(pair::PlcffndRef, pair::PlcffndTxt, ftnStart, fib.ccpFtn, doc::NoteKind::footnote);
  read_notes(pair::PlcfendRef, pair::PlcfendTxt, ednStart, fib.ccpEdn, doc::NoteKind::endnote);
  std::stable_sort(notes.begin(), notes.end(), [](const NoteLink& a, const NoteLink& b) { return a.cp < b.cp; });

  // Comments: each text range of the comment story becomes a comment part.
  std::vector<std::pair<uint32_t, uint32_t>> comments;
  {
    auto refs = notes::comment_refs(table, fib);
    auto authors = notes::comment_authors(table, fib);
    auto txt = fib.pair(pair::PlcfandTxt);
    auto cps = txt ? notes::plc_of(table, txt->first, txt->second, 0) : std::nullopt;
    for (size_t i = 0; cps && i < refs.size() && i + 1 < cps->size(); ++i) {
      auto r = sub_range((*cps)[i], (*cps)[i + 1], atnStart, fib.ccpAtn);
      if (!r || full(doc::PartKind::comment)) continue;
      auto blocks = table::assemble(walk(anchored, r->first, r->second, pics));
      auto part = d.try_add_part(doc::PartKind::comment, std::move(blocks));
      if (!part) continue;
      uint32_t id = static_cast<uint32_t>(d.comments.size());
      doc::Comment c;
      c.part = *part;
      c.initials = refs[i].initials;
      if (refs[i].author < authors.size()) c.author = authors[refs[i].author];
      d.comments.emplace(id, std::move(c));
      comments.emplace_back(refs[i].cp, id);
    }
    std::stable_sort(comments.begin(), comments.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }

  auto bookmarks = notes::parse_bookmarks(table, fib);
  std::vector<uint32_t> ends;
  for (const auto& s : secs) ends.push_back(s.end);
  std::sort(ends.begin(), ends.end());

  WalkCtx main = anchored;
  main.notes = notes;
  main.bookmarks = bookmarks;
  main.section_ends = ends;
  main.comments = comments;
  auto paras = walk(main, 0, fib.ccpText, pics);

  for (size_t i = 0; i < secs.size(); ++i) {
    doc::SectionProps sp = secs[i].props;
    for (const auto& h : headers) {
      if (h.section != i) continue;
      switch (h.slot) {
        case 0:
          sp.headers.even = h.part;
          break;
        case 1:
          sp.headers.default_ = h.part;
          break;
        case 2:
          sp.footers.even = h.part;
          break;
        case 3:
          sp.footers.default_ = h.part;
          break;
        case 4:
          sp.headers.first = h.part;
          break;
        case 5:
          sp.footers.first = h.part;
          break;
        default:
          break;
      }
    }
    if (i + 1 == secs.size()) {
      d.lastSection = sp;
    } else if (secs[i].end < fib.ccpText) {
      for (auto& p : paras)
        if (p.cp_after == secs[i].end) {
          p.para.section = sp;
          break;
        }
    }
  }
  d.media = std::move(pics.media);
  d.body = table::assemble(std::move(paras));
  d.ensure_nonempty();
  return d;
}

}  // namespace

std::expected<doc::Document, DocbinError> read_with_password(std::string_view bytes,
                                                             std::optional<std::string_view> password) {
  auto cfb = docx::cfb::Reader::open(bytes);
  if (!cfb) return std::unexpected(DocbinError::not_compound(cfb.error()));
  Streams st;
  auto w = stream(*cfb, "WordDocument");
  if (!w) return std::unexpected(DocbinError::not_word97("no WordDocument stream"));
  if (w->size() > kMaxStream)
    return std::unexpected(DocbinError::limit(::fmt::format("WordDocument stream is {} bytes", w->size())));
  st.word = std::move(*w);
  bool encrypted = st.word.size() >= kFibBase && bytes::w16(st.word, 0) == kWordMagic && (bytes::b8(st.word, 0x0B) & 1);
  uint16_t flags = bytes::w16(st.word, 0x0A);
  uint32_t lkey = bytes::d32(st.word, 0x0E);
  bool which = (bytes::b8(st.word, 0x0B) & 2) != 0;
  if (!encrypted) {
    auto fib = Fib::parse(st.word);
    if (!fib) return std::unexpected(fib.error());
    which = fib->whichTblStm;
  }
  auto t = stream(*cfb, which ? "1Table" : "0Table");
  if (!t) t = stream(*cfb, which ? "0Table" : "1Table");
  st.table = t ? std::move(*t) : std::string{};
  if (st.table.size() > kMaxStream)
    return std::unexpected(DocbinError::limit(::fmt::format("Table stream is {} bytes", st.table.size())));
  st.data = stream(*cfb, "Data").value_or(std::string{});
  if (st.data.size() > kMaxStream)
    return std::unexpected(DocbinError::limit(::fmt::format("Data stream is {} bytes", st.data.size())));
  if (encrypted) {
    if (!password) return std::unexpected(DocbinError::password_required());
    auto cipher = crypt::Cipher::open(flags, lkey, st.table, *password);
    if (!cipher) return std::unexpected(cipher.error());
    cipher->decrypt(st.word, kFibBase);
    cipher->decrypt(st.table, cipher->is_xor() ? 0 : cipher->header_len);
    cipher->decrypt(st.data, 0);
  }
  auto fib = Fib::parse(st.word);
  if (!fib) return std::unexpected(fib.error());
  if (fib->rg.size() < 68 || fib->rg[67] == 0)
    return std::unexpected(DocbinError::malformed("the FIB has no piece table (Clx)"));
  return assemble(*cfb, st, *fib);
}

}  // namespace folimo::docbin
