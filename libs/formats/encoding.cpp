#include "formats/encoding.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <uchardet/uchardet.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include "base/text.h"
#include "base/utf8.h"
#include "docx/xml.h"

namespace folimo::formats::encoding {

namespace {

struct Enc {
  std::string_view name;  // WHATWG
  std::string_view icu;   // ICU converter, empty when decoded by our own code
  std::string_view labels;
};

// The WHATWG Encoding Standard's label table.
constexpr Enc kEncodings[] = {
    {"UTF-8", "", "unicode-1-1-utf-8 unicode11utf8 unicode20utf8 utf-8 utf8 x-unicode20utf8"},
    {"IBM866", "ibm-866", "866 cp866 csibm866 ibm866"},
    {"ISO-8859-2", "ISO-8859-2",
     "csisolatin2 iso-8859-2 iso-ir-101 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 l2 latin2"},
    {"ISO-8859-3", "ISO-8859-3",
     "csisolatin3 iso-8859-3 iso-ir-109 iso8859-3 iso88593 iso_8859-3 iso_8859-3:1988 l3 latin3"},
    {"ISO-8859-4", "ISO-8859-4",
     "csisolatin4 iso-8859-4 iso-ir-110 iso8859-4 iso88594 iso_8859-4 iso_8859-4:1988 l4 latin4"},
    {"ISO-8859-5", "ISO-8859-5",
     "csisolatincyrillic cyrillic iso-8859-5 iso-ir-144 iso8859-5 iso88595 iso_8859-5 iso_8859-5:1988"},
    {"ISO-8859-6", "ISO-8859-6",
     "arabic asmo-708 csiso88596e csiso88596i csisolatinarabic ecma-114 iso-8859-6 iso-8859-6-e iso-8859-6-i "
     "iso-ir-127 iso8859-6 iso88596 iso_8859-6 iso_8859-6:1987"},
    {"ISO-8859-7", "ISO-8859-7",
     "csisolatingreek ecma-118 elot_928 greek greek8 iso-8859-7 iso-ir-126 iso8859-7 iso88597 iso_8859-7 "
     "iso_8859-7:1987 sun_eu_greek"},
    {"ISO-8859-8", "ISO-8859-8",
     "csiso88598e csisolatinhebrew hebrew iso-8859-8 iso-8859-8-e iso-ir-138 iso8859-8 iso88598 iso_8859-8 "
     "iso_8859-8:1988 visual"},
    {"ISO-8859-8-I", "ISO-8859-8", "csiso88598i iso-8859-8-i logical"},
    {"ISO-8859-10", "ISO-8859-10", "csisolatin6 iso-8859-10 iso-ir-157 iso8859-10 iso885910 l6 latin6"},
    {"ISO-8859-13", "ISO-8859-13", "iso-8859-13 iso8859-13 iso885913"},
    {"ISO-8859-14", "ISO-8859-14", "iso-8859-14 iso8859-14 iso885914"},
    {"ISO-8859-15", "ISO-8859-15", "csisolatin9 iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9"},
    {"ISO-8859-16", "ISO-8859-16", "iso-8859-16"},
    {"KOI8-R", "KOI8-R", "cskoi8r koi koi8 koi8-r koi8_r"},
    {"KOI8-U", "KOI8-U", "koi8-ru koi8-u"},
    {"macintosh", "macintosh", "csmacintosh mac macintosh x-mac-roman"},
    {"windows-874", "windows-874", "dos-874 iso-8859-11 iso8859-11 iso885911 tis-620 windows-874"},
    {"windows-1250", "windows-1250", "cp1250 windows-1250 x-cp1250"},
    {"windows-1251", "windows-1251", "cp1251 windows-1251 x-cp1251"},
    {"windows-1252", "",
     "ansi_x3.4-1968 ascii cp1252 cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 iso88591 iso_8859-1 "
     "iso_8859-1:1987 l1 latin1 us-ascii windows-1252 x-cp1252"},
    {"windows-1253", "windows-1253", "cp1253 windows-1253 x-cp1253"},
    {"windows-1254", "windows-1254",
     "cp1254 csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 l5 latin5 "
     "windows-1254 x-cp1254"},
    {"windows-1255", "windows-1255", "cp1255 windows-1255 x-cp1255"},
    {"windows-1256", "windows-1256", "cp1256 windows-1256 x-cp1256"},
    {"windows-1257", "windows-1257", "cp1257 windows-1257 x-cp1257"},
    {"windows-1258", "windows-1258", "cp1258 windows-1258 x-cp1258"},
    {"x-mac-cyrillic", "x-mac-cyrillic", "x-mac-cyrillic x-mac-ukrainian"},
    {"GBK", "gb18030", "chinese csgb2312 csiso58gb231280 gb2312 gb_2312 gb_2312-80 gbk iso-ir-58 x-gbk"},
    {"gb18030", "gb18030", "gb18030"},
    {"Big5", "Big5-HKSCS", "big5 big5-hkscs cn-big5 csbig5 x-x-big5"},
    {"EUC-JP", "EUC-JP", "cseucpkdfmtjapanese euc-jp x-euc-jp"},
    {"ISO-2022-JP", "ISO-2022-JP", "csiso2022jp iso-2022-jp"},
    {"Shift_JIS", "Shift_JIS", "csshiftjis ms932 ms_kanji shift-jis shift_jis sjis windows-31j x-sjis"},
    {"EUC-KR", "windows-949",
     "cseuckr csksc56011987 euc-kr iso-ir-149 korean ks_c_5601-1987 ks_c_5601-1989 ksc5601 ksc_5601 windows-949"},
    {"replacement", "", "csiso2022kr hz-gb-2312 iso-2022-cn iso-2022-cn-ext iso-2022-kr replacement"},
    {"UTF-16BE", "", "unicodefffe utf-16be"},
    {"UTF-16LE", "", "csunicode iso-10646-ucs-2 ucs-2 unicode unicodefeff utf-16 utf-16le"},
    {"x-user-defined", "", "x-user-defined"},
};

const std::unordered_map<std::string, const Enc*>& label_map() {
  static const auto* map = [] {
    auto* m = new std::unordered_map<std::string, const Enc*>();
    for (const Enc& e : kEncodings) {
      std::string_view rest = e.labels;
      while (!rest.empty()) {
        size_t sp = rest.find(' ');
        m->emplace(std::string(rest.substr(0, sp)), &e);
        if (sp == std::string_view::npos) break;
        rest.remove_prefix(sp + 1);
      }
    }
    return m;
  }();
  return *map;
}

const Enc* find(std::string_view name) {
  for (const Enc& e : kEncodings)
    if (e.name == name) return &e;
  return nullptr;
}

// windows-1252 bytes 80-9F; the five unassigned bytes keep their own value.
constexpr char16_t k1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string icu_decode(std::string_view bytes, std::string_view converter) {
  UErrorCode err = U_ZERO_ERROR;
  std::unique_ptr<UConverter, decltype(&ucnv_close)> cnv(ucnv_open(std::string(converter).c_str(), &err), &ucnv_close);
  if (U_FAILURE(err) || !cnv) return windows_1252(bytes);
  ucnv_setToUCallBack(cnv.get(), UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &err);
  std::u16string units;
  units.reserve(bytes.size());
  const char* src = bytes.data();
  const char* end = src + bytes.size();
  UChar buf[8192];
  do {
    UChar* target = buf;
    err = U_ZERO_ERROR;
    ucnv_toUnicode(cnv.get(), &target, buf + std::size(buf), &src, end, nullptr, true, &err);
    units.append(buf, static_cast<size_t>(target - buf));
  } while (err == U_BUFFER_OVERFLOW_ERROR);
  std::string out(units.size() * 3, '\0');
  int32_t len = 0;
  err = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &len, units.data(),
                     static_cast<int32_t>(units.size()), 0xFFFD, nullptr, &err);
  if (U_FAILURE(err)) return windows_1252(bytes);
  out.resize(static_cast<size_t>(len));
  return out;
}

}  // namespace

std::optional<std::string_view> lookup(std::string_view label) {
  std::string key = base::ascii_lower(base::trim_white(label));
  const auto& m = label_map();
  auto it = m.find(key);
  if (it == m.end()) return std::nullopt;
  return it->second->name;
}

std::string windows_1252(std::string_view bytes) {
  // The UTF-8 form of every byte from 80 up, made once.
  static const auto* high = [] {
    auto* t = new std::array<std::string, 128>();
    for (size_t b = 0x80; b < 0x100; ++b) base::utf8::append((*t)[b - 0x80], b < 0xA0 ? k1252[b - 0x80] : b);
    return t;
  }();
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  size_t i = 0;
  while (i < bytes.size()) {
    size_t run = i;
    while (run < bytes.size() && static_cast<unsigned char>(bytes[run]) < 0x80) ++run;
    out.append(bytes, i, run - i);
    if (run >= bytes.size()) break;
    out += (*high)[static_cast<unsigned char>(bytes[run]) - 0x80];
    i = run + 1;
  }
  return out;
}

std::string decode(std::string_view bytes, std::string_view name) {
  if (name == "UTF-8") return base::utf8::is_valid(bytes) ? std::string(bytes) : base::utf8::to_valid_lossy(bytes);
  if (name == "windows-1252") return windows_1252(bytes);
  if (name == "UTF-16LE") return docx::xml::utf16_to_utf8(bytes, false);
  if (name == "UTF-16BE") return docx::xml::utf16_to_utf8(bytes, true);
  if (name == "replacement") return bytes.empty() ? std::string() : std::string("\uFFFD");
  if (name == "x-user-defined") {
    std::string out;
    for (char ch : bytes) {
      auto b = static_cast<unsigned char>(ch);
      if (b < 0x80)
        out += ch;
      else
        base::utf8::append(out, 0xF780 + (b - 0x80));
    }
    return out;
  }
  const Enc* e = find(name);
  if (!e || e->icu.empty()) return windows_1252(bytes);
  return icu_decode(bytes, e->icu);
}

std::string_view detect(std::string_view bytes) {
  constexpr size_t kWindow = 1'048'576;
  std::unique_ptr<std::remove_pointer_t<uchardet_t>, decltype(&uchardet_delete)> ud(uchardet_new(), &uchardet_delete);
  if (!ud) return "windows-1252";
  std::string_view head = bytes.substr(0, std::min(bytes.size(), kWindow));
  if (uchardet_handle_data(ud.get(), head.data(), head.size()) != 0) return "windows-1252";
  uchardet_data_end(ud.get());
  std::string guess = base::ascii_lower(uchardet_get_charset(ud.get()));
  // Detector names that are no WHATWG label.
  static const std::pair<std::string_view, std::string_view> kExtra[] = {{"mac-cyrillic", "x-mac-cyrillic"},
                                                                         {"cp949", "EUC-KR"},
                                                                         {"uhc", "EUC-KR"},
                                                                         {"mac-centraleurope", "windows-1250"},
                                                                         {"ibm855", "windows-1251"},
                                                                         {"ibm852", "ISO-8859-2"},
                                                                         {"viscii", "windows-1258"}};
  for (const auto& [from, to] : kExtra)
    if (guess == from) return to;
  if (auto n = lookup(guess); n && *n != "replacement" && *n != "UTF-16LE" && *n != "UTF-16BE") return *n;
  return "windows-1252";
}

}  // namespace folimo::formats::encoding
