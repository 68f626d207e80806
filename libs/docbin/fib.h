#pragma once
// The file information block (FIB) at the start of the WordDocument stream,
// and the streams of the compound file that the reader uses.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docbin/error.h"
#include "docx/cfb.h"

namespace folimo::docbin {

inline constexpr uint64_t kMaxStream = 1'073'741'824;
inline constexpr uint64_t kMaxChars = 100'000'000;
inline constexpr size_t kFibBase = 68;
inline constexpr uint16_t kWordMagic = 0xA5EC;
inline constexpr uint16_t kWord95Magic = 0xA5DC;

// Pair numbers of the fc/lcb table that the reader uses.
namespace pair {
inline constexpr size_t Stshf = 1, PlcffndRef = 2, PlcffndTxt = 3, PlcfandRef = 4, PlcfandTxt = 5, PlcfSed = 6,
                        PlcfHdd = 11, PlcfBteChpx = 12, PlcfBtePapx = 13, SttbfFfn = 15, SttbfBkmk = 21, PlcfBkf = 22,
                        PlcfBkl = 23, Clx = 33, GrpXstAtnOwners = 36, PlcSpaMom = 40, PlcSpaHdr = 41, PlcfendRef = 46,
                        PlcfendTxt = 47, DggInfo = 50, PlcftxbxTxt = 56, PlcfHdrtxbxTxt = 58, PlfLst = 73, PlfLfo = 74;
}

struct Fib {
  std::vector<uint32_t> rg;  // fc/lcb words: 2k is fc, 2k + 1 lcb of pair k
  uint32_t ccpText = 0, ccpFtn = 0, ccpHdd = 0, ccpAtn = 0, ccpEdn = 0, ccpTxbx = 0, ccpHdrTxbx = 0;
  bool whichTblStm = false;

  static std::expected<Fib, DocbinError> parse(std::string_view word);
  // The (fc, lcb) of a pair, none when the table is too short for it.
  std::optional<std::pair<uint32_t, uint32_t>> pair(size_t k) const;
};

// A stream of the compound file read whole (at most one byte past the
// stream limit, so that the caller can refuse it); none when it can't be read.
std::optional<std::string> stream(const docx::cfb::Reader& cfb, std::string_view name);

}  // namespace folimo::docbin
