#include "formats/sheet/xls.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>

#include <fmt/format.h>

#include "base/utf8.h"
#include "docx/cfb.h"

namespace folimo::formats::sheet::xls {

namespace {

enum : uint16_t {
  kBof = 0x0809,
  kEof = 0x000A,
  kFilepass = 0x002F,
  kDatemode = 0x0022,
  kBoundsheet = 0x0085,
  kXf = 0x00E0,
  kFormat = 0x041E,
  kSst = 0x00FC,
  kContinue = 0x003C,
  kFormula = 0x0006,
  kString = 0x0207,
  kMulrk = 0x00BD,
  kRk = 0x027E,
  kNumber = 0x0203,
  kLabel = 0x0204,
  kRstring = 0x00D6,
  kLabelsst = 0x00FD,
  kBoolerr = 0x0205,
};

constexpr size_t kMaxXf = 65'536;

uint16_t u16(std::string_view d, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(d[at]) | static_cast<uint8_t>(d[at + 1]) << 8);
}
uint32_t u32(std::string_view d, size_t at) { return uint32_t{u16(d, at)} | uint32_t{u16(d, at + 2)} << 16; }
double f64(std::string_view d, size_t at) {
  uint64_t v = uint64_t{u32(d, at)} | uint64_t{u32(d, at + 4)} << 32;
  return std::bit_cast<double>(v);
}

struct Record {
  uint16_t type;
  std::string_view data;
  size_t next;  // offset of the following record
};

// The record at `at` when its header lies inside the stream; data cut at the end.
std::optional<Record> record_at(std::string_view s, size_t at) {
  if (at > s.size() || s.size() - at < 4) return std::nullopt;
  uint16_t type = u16(s, at), len = u16(s, at + 2);
  size_t start = at + 4;
  size_t end = std::min(s.size(), start + len);
  return Record{type, s.substr(start, end - start), start + len};
}

double rk(uint32_t v) {
  double x;
  if (v & 2)
    x = static_cast<double>(static_cast<int32_t>(v) >> 2);
  else
    x = std::bit_cast<double>(uint64_t{v & 0xFFFFFFFCu} << 32);
  if (v & 1) x /= 100;
  return x;
}

std::string error_text(uint8_t code) {
  switch (code) {
    case 0x00:
      return "#NULL!";
    case 0x07:
      return "#DIV/0!";
    case 0x0F:
      return "#VALUE!";
    case 0x17:
      return "#REF!";
    case 0x1D:
      return "#NAME?";
    case 0x24:
      return "#NUM!";
    default:
      return "#N/A";
  }
}

std::string units_text(const std::u16string& u) {
  std::string out;
  for (size_t i = 0; i < u.size(); ++i) {
    char32_t c = u[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    base::utf8::append(out, c);
  }
  return out;
}

}  // namespace

bool Pieces::bytes(size_t n, uint8_t* out) {
  for (size_t k = 0; k < n; ++k) {
    while (piece < pieces.size() && off >= pieces[piece].size()) {
      ++piece;
      off = 0;
    }
    if (piece >= pieces.size()) return false;
    out[k] = static_cast<uint8_t>(pieces[piece][off++]);
  }
  return true;
}

std::optional<std::string> Pieces::chars(size_t count, bool wide) {
  std::u16string units;
  units.reserve(std::min(count, kMaxCellChars));
  for (size_t k = 0; k < count; ++k) {
    if (piece >= pieces.size() || off >= pieces[piece].size()) {
      // A continuation: the next non-empty piece opens with a flags byte.
      size_t p = piece + 1;
      while (p < pieces.size() && pieces[p].empty()) ++p;
      if (p >= pieces.size()) return units_text(units);
      piece = p;
      off = 0;
      wide = (static_cast<uint8_t>(pieces[piece][off++]) & 1) != 0;
      if (off >= pieces[piece].size()) {
        --k;
        continue;
      }
    }
    char16_t u;
    if (!wide) {
      u = static_cast<uint8_t>(pieces[piece][off++]);
    } else {
      uint8_t lo = static_cast<uint8_t>(pieces[piece][off++]);
      uint8_t hi;
      if (off < pieces[piece].size()) {
        hi = static_cast<uint8_t>(pieces[piece][off++]);
      } else {
        size_t p = piece + 1;
        while (p < pieces.size() && pieces[p].empty()) ++p;
        if (p >= pieces.size()) return std::nullopt;
        piece = p;
        off = 0;
        hi = static_cast<uint8_t>(pieces[piece][off++]);
      }
      u = static_cast<char16_t>(lo | hi << 8);
    }
    if (units.size() < kMaxCellChars) units += u;
  }
  return units_text(units);
}

std::optional<std::string> unicode_string(std::string_view data, size_t pos) {
  if (pos + 2 >= data.size()) return std::nullopt;
  uint16_t count = u16(data, pos);
  bool wide = (static_cast<uint8_t>(data[pos + 2]) & 1) != 0;
  Pieces p{{data.substr(pos + 3)}};
  return p.chars(count, wide);
}

bool is_xls(std::string_view bytes) {
  if (bytes.size() < 8 || !bytes.starts_with(kSignature)) return false;
  auto r = docx::cfb::Reader::open(bytes);
  if (!r) return false;
  return r->is_stream("/Workbook") || r->is_stream("/Book");
}

std::expected<std::string, std::string> workbook_stream(std::string_view bytes) {
  auto r = docx::cfb::Reader::open(bytes);
  if (!r) return std::unexpected(fmt::format("not a valid Excel 97\u20132003 workbook ({})", r.error()));
  if (r->is_stream("/Workbook")) {
    auto e = r->find("/Workbook");
    if (e && e->size > kMaxPartBytes) return std::unexpected(std::string("the workbook is too large"));
    auto s = r->read("/Workbook", kMaxPartBytes);
    if (!s) return std::unexpected(fmt::format("the Workbook stream can't be read ({})", s.error()));
    return std::move(*s);
  }
  if (r->is_stream("/Book"))
    return std::unexpected(std::string(
        "this is an Excel 5.0/95 workbook, which isn't supported; save it as .xlsx (Excel Workbook) and select it "
        "again"));
  return std::unexpected(std::string("not an Excel workbook (no Workbook stream)"));
}

std::expected<Globals, std::string> globals(std::string_view s) {
  auto bof = record_at(s, 0);
  if (!bof || bof->type != kBof)
    return std::unexpected(std::string("not an Excel 97\u20132003 workbook (no BIFF8 BOF record)"));
  if (bof->data.size() < 2 || u16(bof->data, 0) != 0x0600)
    return std::unexpected(
        std::string("this Excel workbook is older than Excel 97 and isn't supported; save it as .xlsx and select it "
                    "again"));
  Globals g;
  std::vector<uint16_t> xfs;
  std::map<uint16_t, std::optional<DateKind>> formats;
  size_t at = bof->next;
  while (auto rec = record_at(s, at)) {
    at = rec->next;
    std::string_view d = rec->data;
    if (rec->type == kEof) break;
    switch (rec->type) {
      case kFilepass:
        return std::unexpected(std::string(
            "the workbook is password-protected; remove the password in Excel (or save it as .xlsx) and select it "
            "again"));
      case kDatemode:
        g.date1904 = d.size() >= 2 && u16(d, 0) == 1;
        break;
      case kBoundsheet: {
        if (g.sheets.size() >= kMaxSheets || d.size() < 6 || static_cast<uint8_t>(d[5]) != 0) break;
        std::string name;
        if (d.size() >= 8) {
          Pieces p{{d.substr(8)}};
          name = p.chars(static_cast<uint8_t>(d[6]), (static_cast<uint8_t>(d[7]) & 1) != 0).value_or("");
        }
        g.sheets.emplace_back(std::move(name), u32(d, 0));
        break;
      }
      case kXf:
        if (xfs.size() < kMaxXf) xfs.push_back(d.size() >= 4 ? u16(d, 2) : 0);
        break;
      case kFormat:
        if (formats.size() < kMaxXf && d.size() >= 2)
          if (auto code = unicode_string(d, 2)) formats[u16(d, 0)] = custom_date(*code);
        break;
      case kSst: {
        Pieces p;
        p.pieces.push_back(d.size() >= 8 ? d.substr(8) : std::string_view());
        while (auto c = record_at(s, at)) {
          if (c->type != kContinue) break;
          p.pieces.push_back(c->data);
          at = c->next;
        }
        size_t n = d.size() >= 8 ? std::min<size_t>(u32(d, 4), kMaxCells) : 0;
        for (size_t i = 0; i < n; ++i) {
          uint8_t h[3];
          if (!p.bytes(3, h)) break;
          uint16_t count = static_cast<uint16_t>(h[0] | h[1] << 8);
          uint8_t flags = h[2];
          uint32_t runs = 0, ext = 0;
          uint8_t b[4];
          if (flags & 8) {
            if (!p.bytes(2, b)) break;
            runs = static_cast<uint32_t>(b[0] | b[1] << 8);
          }
          if (flags & 4) {
            if (!p.bytes(4, b)) break;
            ext = static_cast<uint32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
          }
          auto str = p.chars(count, flags & 1);
          if (!str) break;
          uint64_t skip = uint64_t{runs} * 4 + ext;
          bool ok = true;
          for (uint64_t k = 0; k < skip; ++k) {
            uint8_t x;
            if (!p.bytes(1, &x)) {
              ok = false;
              break;
            }
          }
          if (!ok) break;
          g.sst.push_back(std::move(*str));
        }
        break;
      }
      default:
        break;
    }
  }
  g.date_kinds.reserve(xfs.size());
  for (uint16_t id : xfs) {
    auto it = formats.find(id);
    g.date_kinds.push_back(it != formats.end() ? it->second : builtin_date(id));
  }
  return g;
}

std::expected<std::vector<std::string>, std::string> sheet_names(std::string_view bytes) {
  auto s = workbook_stream(bytes);
  if (!s) return std::unexpected(s.error());
  auto g = globals(*s);
  if (!g) return std::unexpected(g.error());
  std::vector<std::string> out;
  for (auto& [n, off] : g->sheets) out.push_back(n);
  return out;
}

std::expected<SheetRows, std::string> read_rows(std::string_view bytes, const SheetChoice& choice) {
  auto s = workbook_stream(bytes);
  if (!s) return std::unexpected(s.error());
  auto g = globals(*s);
  if (!g) return std::unexpected(g.error());
  SheetRows out;
  for (auto& [n, off] : g->sheets) out.sheets.push_back(n);
  auto pos = resolve(out.sheets, choice);
  if (!pos) return std::unexpected(pos.error());
  size_t start = g->sheets[*pos].second;
  auto bof = record_at(*s, start);
  if (!bof || bof->type != kBof) return std::unexpected(std::string("the sheet can't be found in the workbook"));

  std::map<uint32_t, std::map<uint32_t, std::string>> store;
  uint64_t stored = 0;
  auto put = [&](uint32_t row, uint32_t col, std::string text) {
    if (col >= kMaxCols || text.empty()) return;
    auto& r = store[row];
    auto it = r.find(col);
    if (it != r.end()) {
      it->second = std::move(text);
      return;
    }
    if (stored >= kMaxCells) {
      if (r.empty()) store.erase(row);
      return;
    }
    ++stored;
    r.emplace(col, std::move(text));
  };
  auto num_text = [&](double v, uint16_t xf) {
    if (xf < g->date_kinds.size() && g->date_kinds[xf])
      if (auto d = serial_date(v, g->date1904, *g->date_kinds[xf])) return *d;
    return number(v);
  };
  std::optional<std::pair<uint32_t, uint32_t>> pending;
  size_t at = bof->next;
  while (auto rec = record_at(*s, at)) {
    at = rec->next;
    std::string_view d = rec->data;
    if (rec->type == kEof || rec->type == kBof) break;
    if (rec->type == kString) {
      auto text = unicode_string(d, 0);
      if (pending && text) put(pending->first, pending->second, std::move(*text));
      pending.reset();
      continue;
    }
    if (d.size() < 6) continue;
    uint32_t row = u16(d, 0), col = u16(d, 2);
    uint16_t xf = u16(d, 4);
    switch (rec->type) {
      case kNumber:
        if (d.size() >= 14) put(row, col, num_text(f64(d, 6), xf));
        break;
      case kRk:
        if (d.size() >= 10) put(row, col, num_text(rk(u32(d, 6)), xf));
        break;
      case kMulrk: {
        size_t n = d.size() < 12 ? 0 : (d.size() - 6) / 6;
        for (size_t k = 0; k < n; ++k) {
          size_t at6 = 4 + 6 * k;
          if (at6 + 6 > d.size()) break;
          uint32_t c = std::min<uint32_t>(col + static_cast<uint32_t>(k), 65535);
          put(row, c, num_text(rk(u32(d, 6 + 6 * k)), u16(d, at6)));
        }
        break;
      }
      case kLabel:
      case kRstring:
        if (auto t = unicode_string(d, 6)) put(row, col, std::move(*t));
        break;
      case kLabelsst:
        if (d.size() >= 10) {
          uint32_t ix = u32(d, 6);
          if (ix < g->sst.size()) put(row, col, g->sst[ix]);
        }
        break;
      case kBoolerr:
        if (d.size() == 6) {
          put(row, col, "FALSE");
        } else {
          uint8_t v = static_cast<uint8_t>(d[6]);
          if (d.size() < 8 || d[7] == 0)
            put(row, col, v ? "TRUE" : "FALSE");
          else
            put(row, col, error_text(v));
        }
        break;
      case kFormula:
        if (d.size() < 14) break;
        if (u16(d, 12) == 0xFFFF) {
          uint8_t kind = static_cast<uint8_t>(d[6]);
          if (kind == 0)
            pending = std::make_pair(row, col);
          else if (kind == 1)
            put(row, col, d[8] ? "TRUE" : "FALSE");
          else if (kind == 2)
            put(row, col, error_text(static_cast<uint8_t>(d[8])));
        } else {
          put(row, col, num_text(f64(d, 6), xf));
        }
        break;
      default:
        break;
    }
  }
  Grid grid;
  for (auto& [r, cols] : store) {
    if (cols.empty()) continue;
    std::vector<std::string> list(cols.rbegin()->first + 1);
    for (auto& [c, t] : cols) list[c] = std::move(t);
    grid.push(std::move(list), 1);
  }
  out.rows = std::move(grid.rows);
  return out;
}

}  // namespace folimo::formats::sheet::xls
