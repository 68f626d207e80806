#include "encoder.h"

#include <array>
#include <cctype>
#include <charconv>

namespace nuwrite_jbig2 {

namespace {

// T.88 Table E.1: Qe, next index after an MPS, after an LPS, and whether an
// LPS switches the sense of the MPS.
struct State {
  uint16_t qe;
  uint8_t nmps, nlps, swtch;
};
constexpr std::array<State, 47> kStates = {{
    {0x5601, 1, 1, 1},   {0x3401, 2, 6, 0},   {0x1801, 3, 9, 0},   {0x0AC1, 4, 12, 0},  {0x0521, 5, 29, 0},
    {0x0221, 38, 33, 0}, {0x5601, 7, 6, 1},   {0x5401, 8, 14, 0},  {0x4801, 9, 14, 0},  {0x3801, 10, 14, 0},
    {0x3001, 11, 17, 0}, {0x2401, 12, 18, 0}, {0x1C01, 13, 20, 0}, {0x1601, 29, 21, 0}, {0x5601, 15, 14, 1},
    {0x5401, 16, 14, 0}, {0x5101, 17, 15, 0}, {0x4801, 18, 16, 0}, {0x3801, 19, 17, 0}, {0x3401, 20, 18, 0},
    {0x3001, 21, 19, 0}, {0x2801, 22, 19, 0}, {0x2401, 23, 20, 0}, {0x2201, 24, 21, 0}, {0x1C01, 25, 22, 0},
    {0x1801, 26, 23, 0}, {0x1601, 27, 24, 0}, {0x1401, 28, 25, 0}, {0x1201, 29, 26, 0}, {0x1101, 30, 27, 0},
    {0x0AC1, 31, 28, 0}, {0x09C1, 32, 29, 0}, {0x08A1, 33, 30, 0}, {0x0521, 34, 31, 0}, {0x0441, 35, 32, 0},
    {0x02A1, 36, 33, 0}, {0x0221, 37, 34, 0}, {0x0141, 38, 35, 0}, {0x0111, 39, 36, 0}, {0x0085, 40, 37, 0},
    {0x0049, 41, 38, 0}, {0x0025, 42, 39, 0}, {0x0015, 43, 40, 0}, {0x0009, 44, 41, 0}, {0x0005, 45, 42, 0},
    {0x0001, 45, 43, 0}, {0x5601, 46, 46, 0},
}};

// The MQ encoder of T.88 Annex E.2.
class MqEncoder {
 public:
  MqEncoder() : index_(1 << 16, 0), mps_(1 << 16, 0) { buf_.push_back(0); }  // byte before the first is a dummy

  void encode(uint32_t cx, int d) {
    const State& s = kStates[index_[cx]];
    if (d == mps_[cx]) {
      a_ -= s.qe;
      if ((a_ & 0x8000) == 0) {
        if (a_ < s.qe)
          a_ = s.qe;
        else
          c_ += s.qe;
        index_[cx] = s.nmps;
        renorm();
      } else {
        c_ += s.qe;
      }
    } else {
      a_ -= s.qe;
      if (a_ < s.qe)
        c_ += s.qe;
      else
        a_ = s.qe;
      if (s.swtch) mps_[cx] = static_cast<uint8_t>(1 - mps_[cx]);
      index_[cx] = s.nlps;
      renorm();
    }
  }

  std::vector<uint8_t> finish() {
    // SETBITS, then two bytes out.
    uint32_t temp = c_ + a_;
    c_ |= 0xFFFF;
    if (c_ >= temp) c_ -= 0x8000;
    c_ <<= ct_;
    byte_out();
    c_ <<= ct_;
    byte_out();
    std::vector<uint8_t> out(buf_.begin() + 1, buf_.end());
    out.push_back(0xFF);  // the terminating marker
    out.push_back(0xAC);
    return out;
  }

 private:
  void renorm() {
    do {
      a_ <<= 1;
      c_ <<= 1;
      if (--ct_ == 0) byte_out();
    } while ((a_ & 0x8000) == 0);
  }
  void byte_out() {
    uint8_t& b = buf_.back();
    if (b == 0xFF) {
      push_high();
    } else if (c_ < 0x8000000) {
      push_low();
    } else {
      ++b;
      if (b == 0xFF) {
        c_ &= 0x7FFFFFF;
        push_high();
      } else {
        push_low();
      }
    }
  }
  void push_high() {
    buf_.push_back(static_cast<uint8_t>(c_ >> 20));
    c_ &= 0xFFFFF;
    ct_ = 7;
  }
  void push_low() {
    buf_.push_back(static_cast<uint8_t>(c_ >> 19));
    c_ &= 0x7FFFF;
    ct_ = 8;
  }

  uint32_t a_ = 0x8000, c_ = 0;
  int ct_ = 12;
  std::vector<uint8_t> buf_;
  std::vector<uint8_t> index_;
  std::vector<uint8_t> mps_;
};

void be32(std::string& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>((v >> s) & 0xFF));
}

void be16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v & 0xFF));
}

// T.88 7.2: number, flags (type; one-byte page association), no referred-to
// segments, page 1, data length.
void segment_header(std::string& out, uint32_t number, uint8_t type, uint32_t length) {
  be32(out, number);
  out.push_back(static_cast<char>(type));
  out.push_back(0);
  out.push_back(1);
  be32(out, length);
}

constexpr uint32_t kPixelsPerMetre = 11811;  // 300 dpi

}  // namespace

bool read_pbm(std::string_view b, Bitmap& out, std::string& error) {
  size_t i = 0;
  if (!b.starts_with("P4")) {
    error = "not a binary PBM file";
    return false;
  }
  i = 2;
  uint64_t nums[2];
  for (uint64_t& n : nums) {
    while (i < b.size() && (std::isspace(static_cast<unsigned char>(b[i])) || b[i] == '#')) {
      if (b[i] == '#')
        while (i < b.size() && b[i] != '\n') ++i;
      else
        ++i;
    }
    auto [end, ec] = std::from_chars(b.data() + i, b.data() + b.size(), n);
    if (ec != std::errc() || n == 0 || n > 1'000'000) {
      error = "bad PBM header";
      return false;
    }
    i = static_cast<size_t>(end - b.data());
  }
  if (i >= b.size() || !std::isspace(static_cast<unsigned char>(b[i]))) {
    error = "bad PBM header";
    return false;
  }
  ++i;
  out.width = static_cast<uint32_t>(nums[0]);
  out.height = static_cast<uint32_t>(nums[1]);
  uint64_t need = static_cast<uint64_t>(out.stride()) * out.height;
  if (b.size() - i < need) {
    error = "PBM data is truncated";
    return false;
  }
  out.rows.assign(b.begin() + static_cast<std::ptrdiff_t>(i), b.begin() + static_cast<std::ptrdiff_t>(i + need));
  return true;
}

std::vector<uint8_t> encode_generic(const Bitmap& img) {
  MqEncoder mq;
  const int64_t w = img.width, h = img.height;
  // T.88 6.2.5.3, template 0 with the nominal adaptive pixels
  // A1 (3,-1), A2 (-3,-1), A3 (2,-2), A4 (-2,-2).
  for (int64_t y = 0; y < h; ++y) {
    for (int64_t x = 0; x < w; ++x) {
      uint32_t cx = 0;
      cx |= img.pixel(x - 1, y) << 0;
      cx |= img.pixel(x - 2, y) << 1;
      cx |= img.pixel(x - 3, y) << 2;
      cx |= img.pixel(x - 4, y) << 3;
      cx |= img.pixel(x + 3, y - 1) << 4;
      cx |= img.pixel(x + 2, y - 1) << 5;
      cx |= img.pixel(x + 1, y - 1) << 6;
      cx |= img.pixel(x, y - 1) << 7;
      cx |= img.pixel(x - 1, y - 1) << 8;
      cx |= img.pixel(x - 2, y - 1) << 9;
      cx |= img.pixel(x - 3, y - 1) << 10;
      cx |= img.pixel(x + 2, y - 2) << 11;
      cx |= img.pixel(x + 1, y - 2) << 12;
      cx |= img.pixel(x, y - 2) << 13;
      cx |= img.pixel(x - 1, y - 2) << 14;
      cx |= img.pixel(x - 2, y - 2) << 15;
      mq.encode(cx, img.pixel(x, y));
    }
  }
  return mq.finish();
}

std::string encode_page(const Bitmap& img) {
  std::string out;
  // Page information (type 48): size, resolution, flags, no striping.
  segment_header(out, 0, 48, 19);
  be32(out, img.width);
  be32(out, img.height);
  be32(out, kPixelsPerMetre);
  be32(out, kPixelsPerMetre);
  out.push_back(1);  // eventually lossless
  be16(out, 0);
  // Immediate lossless generic region (type 38) covering the page.
  std::vector<uint8_t> data = encode_generic(img);
  uint32_t length = 17 + 1 + 8 + static_cast<uint32_t>(data.size());
  segment_header(out, 1, 38, length);
  be32(out, img.width);
  be32(out, img.height);
  be32(out, 0);
  be32(out, 0);
  out.push_back(0);  // combination operator OR
  out.push_back(0);  // arithmetic, template 0, no typical prediction
  for (int8_t at : {3, -1, -3, -1, 2, -2, -2, -2}) out.push_back(static_cast<char>(at));
  out.append(reinterpret_cast<const char*>(data.data()), data.size());
  return out;
}

}  // namespace nuwrite_jbig2
