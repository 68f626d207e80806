// Writing OpenDocument text packages: the body markup with its automatic
// styles, lists, tables, pictures and change regions, then the package
// around it. All markup comes from fixed templates.

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <ctime>

#include <fmt/format.h>

#include "base/text.h"
#include "base/utf8.h"
#include "doc/link.h"
#include "doc/media.h"
#include "formats/escape.h"
#include "formats/model/export.h"
#include "formats/model/util.h"
#include "formats/odt.h"
#include "formats/zip.h"

namespace folimo::formats::odt {

namespace {

using model::Cell;
using model::FBlock;
using model::Fmt;
using model::FTable;
using model::Inline;
using model::Para;
using model::ParaKind;
using model::RevMark;

constexpr size_t kMaxWriteDepth = 8;
constexpr float kDefaultTableWidth = 468;
constexpr std::string_view kGenerator = "Nuvex Viduv";
constexpr std::string_view kNamespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:xlink=\"http://www.w3.org/1999/xlink\""
    " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
    " xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\""
    " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
    " office:version=\"1.3\"";

std::string color(const doc::Rgb& c) { return base::ascii_lower("#" + c.hex()); }

std::string now_utc() {
  std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&t, &tm);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                     tm.tm_min, tm.tm_sec);
}

// A piece of a paragraph group: an inline, or the boundary after paragraph `para`.
struct Item {
  const Inline* in = nullptr;
  const Para* boundary = nullptr;
};

enum class State : uint8_t { plain, inserted, deleted };

struct Seg {
  State state = State::plain;
  std::optional<RevMark> ins, del;
  bool operator==(const Seg&) const = default;
};

Seg seg_of(const Item& it) {
  Seg s;
  if (it.boundary) {
    s.ins = it.boundary->inserted;
    s.del = it.boundary->deleted;
  } else if (auto* t = it.in->as<Inline::Text>()) {
    s.ins = t->fmt.ins;
    s.del = t->fmt.del;
  }
  s.state = s.del ? State::deleted : s.ins ? State::inserted : State::plain;
  if (s.state != State::deleted) s.del.reset();
  if (s.state == State::plain) s.ins.reset();
  return s;
}

class Writer {
 public:
  explicit Writer(bool rtl) : doc_rtl_(rtl) {}

  void blocks(const std::vector<FBlock>& blocks, std::string& out, size_t depth) {
    // Units: a table, or paragraphs whose marks are deleted with the one that follows them.
    struct Unit {
      const FTable* table = nullptr;
      std::vector<const Para*> paras;
    };
    std::vector<Unit> units;
    for (size_t i = 0; i < blocks.size();) {
      if (const FTable* t = blocks[i].table()) {
        units.push_back(Unit{t, {}});
        ++i;
        continue;
      }
      Unit u;
      while (i < blocks.size() && blocks[i].para()) {
        const Para* p = blocks[i].para();
        u.paras.push_back(p);
        ++i;
        if (!p->deleted) break;
      }
      units.push_back(std::move(u));
    }
    for (size_t i = 0; i < units.size();) {
      const Unit& u = units[i];
      if (u.table) {
        if (depth < kMaxWriteDepth) {
          ins_close(out);
          table(*u.table, out, depth);
        }
        ++i;
        continue;
      }
      const Para* first = u.paras[0];
      if (!first->list) {
        para_in(u.paras, out);
        out += '\n';
        ++i;
        continue;
      }
      // A run of list items.
      size_t end = i;
      bool kind = *first->list;
      for (; end < units.size(); ++end) {
        if (units[end].table || !units[end].paras[0]->list) break;
        const Para* p = units[end].paras[0];
        if (end > i && p->level == 0 && *p->list != kind) break;
      }
      std::array<bool, 9> flags;
      flags.fill(kind);
      std::array<bool, 9> seen{};
      for (size_t k = i; k < end; ++k) {
        const Para* p = units[k].paras[0];
        size_t l = std::min<size_t>(p->level, 8);
        if (!seen[l]) {
          seen[l] = true;
          flags[l] = *p->list;
        }
      }
      lists_.push_back(flags);
      size_t style = lists_.size();
      std::vector<bool> open;  // per open list: an item is open
      for (size_t k = i; k < end; ++k) {
        const Para* p = units[k].paras[0];
        size_t target = std::min<size_t>(p->level + 1, 9);
        while (open.size() > target) {
          if (open.back()) out += "</text:list-item>";
          out += "</text:list>";
          open.pop_back();
        }
        while (open.size() < target) {
          if (open.empty()) {
            out += fmt::format("<text:list text:style-name=\"L{}\">", style);
          } else {
            if (!open.back()) {
              out += "<text:list-item>";
              open.back() = true;
            }
            out += "<text:list>";
          }
          open.push_back(false);
        }
        if (open.back()) out += "</text:list-item>";
        out += "<text:list-item>";
        open.back() = true;
        para_in(units[k].paras, out);
      }
      while (!open.empty()) {
        if (open.back()) out += "</text:list-item>";
        out += "</text:list>";
        open.pop_back();
      }
      out += '\n';
      i = end;
    }
  }

  // Ends the open insertion. Between blocks the mark goes before the closing
  // tag of the paragraph written last: a change mark is paragraph content.
  void ins_close(std::string& out) {
    if (!ins_) return;
    std::string mark = fmt::format("<text:change-end text:change-id=\"{}\"/>", ins_->second);
    if (!in_para_ && para_end_buf_ == &out && para_end_at_ <= out.size())
      out.insert(para_end_at_, mark);
    else
      out += mark;
    para_end_buf_ = nullptr;
    ins_.reset();
  }

  std::string finish_content(const doc::Document& d, const std::string& body) {
    std::string tracked;
    if (!regions_.empty() || d.settings.trackChanges) {
      std::string all;
      for (const auto& r : regions_) all += r;
      tracked = fmt::format("<text:tracked-changes text:track-changes=\"{}\">{}</text:tracked-changes>\n",
                            d.settings.trackChanges ? "true" : "false", all);
    }
    std::string st = "<office:automatic-styles>";
    for (size_t i = 0; i < text_styles_.size(); ++i)
      st +=
          fmt::format("<style:style style:name=\"T{}\" style:family=\"text\"><style:text-properties{}/></style:style>",
                      i + 1, text_styles_[i]);
    for (size_t i = 0; i < para_styles_.size(); ++i)
      st += fmt::format(
          "<style:style style:name=\"P{}\" style:family=\"paragraph\" style:parent-style-name=\"{}\">"
          "<style:paragraph-properties{}/></style:style>",
          i + 1, para_styles_[i].first, para_styles_[i].second);
    static constexpr std::string_view kNumFormats[] = {"1", "a", "i"};
    static constexpr std::string_view kBullets[] = {"\u2022", "\u25E6", "\u25AA"};
    for (size_t i = 0; i < lists_.size(); ++i) {
      st += fmt::format("<text:list-style style:name=\"L{}\">", i + 1);
      for (size_t k = 1; k <= 9; ++k) {
        std::string inner = fmt::format(
            "<style:list-level-properties text:list-level-position-and-space-mode=\"label-alignment\">"
            "<style:list-level-label-alignment text:label-followed-by=\"listtab\" text:list-tab-stop-position=\"{}\" "
            "fo:text-indent=\"-18pt\" fo:margin-left=\"{}\"/></style:list-level-properties>",
            pt(36.0f * static_cast<float>(k)), pt(36.0f * static_cast<float>(k)));
        if (lists_[i][k - 1])
          st += fmt::format(
              "<text:list-level-style-number text:level=\"{}\" style:num-suffix=\".\" style:num-format=\"{}\">{}"
              "</text:list-level-style-number>",
              k, kNumFormats[(k - 1) % 3], inner);
        else
          st += fmt::format(
              "<text:list-level-style-bullet text:level=\"{}\" text:bullet-char=\"{}\">{}"
              "</text:list-level-style-bullet>",
              k, kBullets[(k - 1) % 3], inner);
      }
      st += "</text:list-style>";
    }
    for (size_t i = 0; i < table_widths_.size(); ++i) {
      float sum = 0;
      for (float w : table_widths_[i]) sum += w;
      std::string_view mode = table_rtl_[i] ? " style:writing-mode=\"rl-tb\""
                              : doc_rtl_    ? " style:writing-mode=\"lr-tb\""
                                            : "";
      st += fmt::format(
          "<style:style style:name=\"Table{}\" style:family=\"table\"><style:table-properties style:width=\"{}\" "
          "table:align=\"margins\"{}/></style:style>",
          i + 1, pt(sum), mode);
      for (size_t j = 0; j < table_widths_[i].size(); ++j)
        st += fmt::format(
            "<style:style style:name=\"Table{}.C{}\" style:family=\"table-column\">"
            "<style:table-column-properties style:column-width=\"{}\"/></style:style>",
            i + 1, j + 1, pt(table_widths_[i][j]));
    }
    for (size_t i = 0; i < cell_styles_.size(); ++i)
      st += fmt::format(
          "<style:style style:name=\"Cell{}\" style:family=\"table-cell\"><style:table-cell-properties "
          "fo:padding=\"4pt\" fo:border=\"0.5pt solid #000000\"{}/></style:style>",
          i + 1, cell_styles_[i] ? fmt::format(" fo:background-color=\"{}\"", color(*cell_styles_[i])) : "");
    st += "</office:automatic-styles>";
    return fmt::format(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content{}>{}<office:body><office:text>\n{}{}"
        "</office:text></office:body></office:document-content>\n",
        kNamespaces, st, tracked, body);
  }

  struct Picture {
    std::string path;
    model::SharedBytes data;
    std::string mime;
  };
  const std::vector<Picture>& pictures() const { return pictures_; }

 private:
  std::string para_style(const Para& p) {
    std::string base;
    switch (p.kind) {
      case ParaKind::Normal:
      case ParaKind::Rule:
        base = "Standard";
        break;
      case ParaKind::Heading:
        base = fmt::format("Heading_20_{}", p.heading >= 1 && p.heading <= 5 ? p.heading : 6);
        break;
      case ParaKind::Title:
        base = "Title";
        break;
      case ParaKind::Quote:
        base = "Quotations";
        break;
      case ParaKind::Code:
        base = "Preformatted_20_Text";
        break;
    }
    std::string props;
    if (p.align) switch (*p.align) {
        case doc::Align::left:
          props += " fo:text-align=\"start\"";
          break;
        case doc::Align::center:
          props += " fo:text-align=\"center\"";
          break;
        case doc::Align::right:
          props += " fo:text-align=\"end\"";
          break;
        case doc::Align::justify:
        case doc::Align::distribute:
          props += " fo:text-align=\"justify\"";
          break;
      }
    if (p.rtl)
      props += *p.rtl ? " style:writing-mode=\"rl-tb\"" : " style:writing-mode=\"lr-tb\"";
    else if (doc_rtl_)
      props += " style:writing-mode=\"lr-tb\"";
    if (p.page_break) props += " fo:break-before=\"page\"";
    if (p.kind == ParaKind::Rule) props += " fo:border-bottom=\"0.75pt solid #a0a0a0\" fo:padding-bottom=\"1pt\"";
    if (props.empty()) return base;
    for (size_t i = 0; i < para_styles_.size(); ++i)
      if (para_styles_[i].first == base && para_styles_[i].second == props) return fmt::format("P{}", i + 1);
    para_styles_.emplace_back(base, props);
    return fmt::format("P{}", para_styles_.size());
  }

  std::string region(std::string_view kind, const RevMark& mark, std::string_view content) {
    std::string id = fmt::format("ct{}", regions_.size() + 1);
    std::string date(base::trim_white(mark.date));
    if (date.empty()) date = now_utc();
    regions_.push_back(
        fmt::format("<text:changed-region text:id=\"{}\"><text:{}><office:change-info><dc:creator>{}</dc:creator>"
                    "<dc:date>{}</dc:date></office:change-info>{}</text:{}></text:changed-region>",
                    id, kind, x(mark.author), x(date), content, kind));
    return id;
  }

  void ins_open(const RevMark& mark, std::string& out) {
    if (ins_ && ins_->first == mark) return;
    ins_close(out);
    std::string id = region("insertion", mark, "");
    out += fmt::format("<text:change-start text:change-id=\"{}\"/>", id);
    ins_.emplace(mark, id);
  }

  void para_in(const std::vector<const Para*>& group, std::string& out) {
    const Para& p = *group[0];
    std::vector<std::string> names;
    for (const Para* g : group) names.push_back(para_style(*g));
    std::string style = names[0];
    bool heading = p.kind == ParaKind::Heading;
    in_para_ = true;
    if (heading)
      out += fmt::format("<text:h text:style-name=\"{}\" text:outline-level=\"{}\">", style,
                         std::clamp<int>(p.heading, 1, 6));
    else
      out += fmt::format("<text:p text:style-name=\"{}\">", style);
    // Items of the whole group, equations as text, a boundary between paragraphs.
    std::vector<std::vector<Inline>> storage(group.size());
    std::vector<Item> items;
    for (size_t k = 0; k < group.size(); ++k) {
      if (k > 0) items.push_back(Item{nullptr, group[k - 1]});
      const auto& ins = model::equations_as_text(group[k]->inlines, storage[k]);
      for (const Inline& in : ins) items.push_back(Item{&in, nullptr});
    }
    bool written = false;
    size_t para_ix = 0;  // the paragraph of the group the current item belongs to
    for (size_t i = 0; i < items.size();) {
      Seg s = seg_of(items[i]);
      size_t j = i;
      while (j < items.size() && seg_of(items[j]) == s) ++j;
      if (s.state == State::deleted) {
        std::string content = fmt::format("<text:p text:style-name=\"{}\">", names[para_ix]);
        bool w = false;
        for (size_t k = i; k < j; ++k) {
          if (items[k].boundary) {
            ++para_ix;
            content += fmt::format("</text:p><text:p text:style-name=\"{}\">",
                                   para_ix < names.size() ? names[para_ix] : style);
            w = false;
            continue;
          }
          inline_out(*items[k].in, content, w);
        }
        content += "</text:p>";
        if (s.ins)
          ins_open(*s.ins, out);
        else
          ins_close(out);
        std::string id = region("deletion", *s.del, content);
        out += fmt::format("<text:change text:change-id=\"{}\"/>", id);
      } else {
        if (s.state == State::inserted)
          ins_open(*s.ins, out);
        else
          ins_close(out);
        for (size_t k = i; k < j; ++k) {
          if (items[k].boundary) {
            ++para_ix;
            continue;
          }
          inline_out(*items[k].in, out, written);
        }
      }
      i = j;
    }
    in_para_ = false;
    para_end_buf_ = &out;
    para_end_at_ = out.size();
    out += heading ? "</text:h>" : "</text:p>";
  }

  void inline_out(const Inline& in, std::string& out, bool& written) {
    if (auto* t = in.as<Inline::Text>()) {
      std::string body;
      std::string_view s = t->text;
      for (size_t i = 0; i < s.size();) {
        char c = s[i];
        if (c == ' ') {
          size_t n = 0;
          while (i + n < s.size() && s[i + n] == ' ') ++n;
          if (!written)
            body += fmt::format("<text:s text:c=\"{}\"/>", n);
          else {
            body += ' ';
            if (n > 1) body += fmt::format("<text:s text:c=\"{}\"/>", n - 1);
          }
          i += n;
          written = true;
          continue;
        }
        size_t next = base::utf8::next_char_start(s, i);
        if (c == '\t')
          body += "<text:tab/>";
        else if (c == '\n')
          body += "<text:line-break/>";
        else if (c != '\f' && c != '\x0E')
          body += x(s.substr(i, next - i));
        i = next;
        written = true;
      }
      const Fmt& f = t->fmt;
      std::string props;
      if (f.bold)
        props += " fo:font-weight=\"bold\" style:font-weight-asian=\"bold\" style:font-weight-complex=\"bold\"";
      if (f.italic)
        props += " fo:font-style=\"italic\" style:font-style-asian=\"italic\" style:font-style-complex=\"italic\"";
      if (f.underline)
        props +=
            " style:text-underline-style=\"solid\" style:text-underline-width=\"auto\" "
            "style:text-underline-color=\"font-color\"";
      if (f.strike) props += " style:text-line-through-style=\"solid\"";
      if (f.sup)
        props += " style:text-position=\"super 58%\"";
      else if (f.sub)
        props += " style:text-position=\"sub 58%\"";
      if (f.color) props += fmt::format(" fo:color=\"{}\"", color(*f.color));
      if (f.background) props += fmt::format(" fo:background-color=\"{}\"", color(*f.background));
      if (f.size) props += fmt::format(" fo:font-size=\"{}\"", pt(*f.size));
      if (f.mono) {
        props += " fo:font-family=\"'Courier New'\" style:font-family-generic=\"modern\" style:font-pitch=\"fixed\"";
      } else if (f.font) {
        std::string name = *f.font;
        std::erase(name, '\'');
        props += fmt::format(" fo:font-family=\"'{}'\"", x(name));
      }
      if (!props.empty()) {
        size_t n = 0;
        for (; n < text_styles_.size(); ++n)
          if (text_styles_[n] == props) break;
        if (n == text_styles_.size()) text_styles_.push_back(props);
        body = fmt::format("<text:span text:style-name=\"T{}\">{}</text:span>", n + 1, body);
      }
      if (f.link && doc::link::is_safe_href(*f.link))
        body = fmt::format("<text:a xlink:type=\"simple\" xlink:href=\"{}\">{}</text:a>", x(*f.link), body);
      out += body;
    } else if (auto* b = in.as<Inline::Bookmark>()) {
      out += fmt::format("<text:bookmark text:name=\"{}\"/>", x(b->name));
    } else if (auto* img = in.as<Inline::Image>()) {
      if (!img->data) return;
      size_t n = pictures_.size() + 1;
      std::string ext = img->format == "jpeg" ? "jpg" : img->format;
      if (!doc::safe_media_extension(ext)) ext = "bin";
      std::string path = fmt::format("Pictures/image{}.{}", n, ext);
      pictures_.push_back(Picture{path, img->data, std::string(model::mime_of(img->format))});
      out += fmt::format(
          "<draw:frame draw:name=\"Image{}\" text:anchor-type=\"as-char\" svg:width=\"{}\" svg:height=\"{}\" "
          "draw:z-index=\"0\"><draw:image xlink:href=\"{}\" xlink:type=\"simple\" xlink:show=\"embed\" "
          "xlink:actuate=\"onLoad\"/>",
          n, pt(img->width), pt(img->height), x(path));
      if (!img->alt.empty()) out += fmt::format("<svg:desc>{}</svg:desc>", x(img->alt));
      out += "</draw:frame>";
      written = true;
    }
  }

  void table(const FTable& t, std::string& out, size_t depth) {
    size_t m = 1;
    for (const auto& row : t.rows) {
      size_t sum = 0;
      for (const Cell& c : row) sum += model::effective_colspan(c);
      m = std::max(m, sum);
    }
    std::vector<float> widths = t.widths;
    if (widths.size() != m ||
        !std::all_of(widths.begin(), widths.end(), [](float w) { return std::isfinite(w) && w > 0; }))
      widths.assign(m, kDefaultTableWidth / static_cast<float>(m));
    table_widths_.push_back(widths);
    table_rtl_.push_back(t.rtl);
    size_t n = table_widths_.size();
    out += fmt::format("<table:table table:name=\"Table{}\" table:style-name=\"Table{}\">", n, n);
    for (size_t j = 0; j < m; ++j)
      out += fmt::format("<table:table-column table:style-name=\"Table{}.C{}\"/>", n, j + 1);
    size_t headers = 0;
    for (const auto& row : t.rows) {
      if (row.empty() || !std::all_of(row.begin(), row.end(), [](const Cell& c) { return c.header; })) break;
      ++headers;
    }
    if (headers) out += "<table:table-header-rows>";
    for (size_t r = 0; r < t.rows.size(); ++r) {
      out += "<table:table-row>";
      size_t sum = 0;
      for (const Cell& c : t.rows[r]) {
        size_t span = model::effective_colspan(c);
        sum += span;
        if (c.covered) {
          for (size_t k = 0; k < span; ++k) out += "<table:covered-table-cell/>";
          continue;
        }
        size_t cs = 0;
        for (; cs < cell_styles_.size(); ++cs)
          if (cell_styles_[cs] == c.shading) break;
        if (cs == cell_styles_.size()) cell_styles_.push_back(c.shading);
        std::string attrs = fmt::format(" table:style-name=\"Cell{}\" office:value-type=\"string\"", cs + 1);
        if (span >= 2) attrs += fmt::format(" table:number-columns-spanned=\"{}\"", span);
        if (model::effective_rowspan(c) > 1)
          attrs += fmt::format(" table:number-rows-spanned=\"{}\"", model::effective_rowspan(c));
        out += fmt::format("<table:table-cell{}>", attrs);
        if (c.blocks.empty())
          out += "<text:p text:style-name=\"Standard\"/>";
        else
          blocks(c.blocks, out, depth + 1);
        ins_close(out);
        out += "</table:table-cell>";
        for (size_t k = 1; k < span; ++k) out += "<table:covered-table-cell/>";
      }
      for (; sum < m; ++sum) out += "<table:table-cell office:value-type=\"string\"><text:p/></table:table-cell>";
      out += "</table:table-row>";
      if (headers && r + 1 == headers) out += "</table:table-header-rows>";
    }
    out += "</table:table>";
  }

  bool doc_rtl_;
  std::vector<std::string> text_styles_;
  std::vector<std::pair<std::string, std::string>> para_styles_;
  std::vector<std::array<bool, 9>> lists_;
  std::vector<std::vector<float>> table_widths_;
  std::vector<bool> table_rtl_;
  std::vector<std::optional<doc::Rgb>> cell_styles_;
  std::vector<Picture> pictures_;
  std::vector<std::string> regions_;
  std::optional<std::pair<RevMark, std::string>> ins_;
  bool in_para_ = false;
  std::string* para_end_buf_ = nullptr;  // where the last paragraph's closing tag stands
  size_t para_end_at_ = 0;
};

std::string styles_xml(const doc::Document& d) {
  std::string font = d.styles.defaultChr.font.value_or("Aptos");
  std::string s = fmt::format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles{}><office:styles>"
      "<style:default-style style:family=\"paragraph\"><style:paragraph-properties fo:margin-bottom=\"8pt\"/>"
      "<style:text-properties fo:font-family=\"'{}'\" fo:font-size=\"12pt\"/></style:default-style>"
      "<style:style style:name=\"Standard\" style:family=\"paragraph\" style:class=\"text\"/>"
      "<style:style style:name=\"Heading\" style:family=\"paragraph\" style:parent-style-name=\"Standard\" "
      "style:class=\"text\"><style:paragraph-properties fo:margin-top=\"12pt\" fo:margin-bottom=\"4pt\" "
      "fo:keep-with-next=\"always\"/><style:text-properties fo:color=\"#0f4761\"/></style:style>",
      kNamespaces, x(font));
  static constexpr std::string_view kSizes[] = {"20pt", "16pt", "14pt", "12pt", "12pt", "11pt"};
  for (int n = 1; n <= 6; ++n)
    s += fmt::format(
        "<style:style style:name=\"Heading_20_{}\" style:display-name=\"Heading {}\" style:family=\"paragraph\" "
        "style:parent-style-name=\"Heading\" style:next-style-name=\"Standard\" style:default-outline-level=\"{}\" "
        "style:class=\"text\"><style:text-properties fo:font-size=\"{}\"/></style:style>",
        n, n, n, kSizes[n - 1]);
  const doc::SectionProps& sec = d.lastSection;
  s += fmt::format(
      "<style:style style:name=\"Title\" style:family=\"paragraph\" style:parent-style-name=\"Standard\" "
      "style:class=\"chapter\"><style:text-properties fo:font-size=\"28pt\"/></style:style>"
      "<style:style style:name=\"Quotations\" style:family=\"paragraph\" style:parent-style-name=\"Standard\" "
      "style:class=\"html\"><style:paragraph-properties fo:margin-left=\"36pt\" fo:margin-right=\"36pt\"/>"
      "<style:text-properties fo:font-style=\"italic\" fo:color=\"#404040\"/></style:style>"
      "<style:style style:name=\"Preformatted_20_Text\" style:display-name=\"Preformatted Text\" "
      "style:family=\"paragraph\" style:parent-style-name=\"Standard\" style:class=\"html\">"
      "<style:paragraph-properties fo:margin-top=\"0pt\" fo:margin-bottom=\"0pt\"/><style:text-properties "
      "fo:font-family=\"'Courier New'\" style:font-family-generic=\"modern\" style:font-pitch=\"fixed\" "
      "fo:font-size=\"10pt\"/></style:style>"
      "</office:styles><office:automatic-styles>"
      "<style:page-layout style:name=\"pm1\"><style:page-layout-properties fo:page-width=\"{}\" "
      "fo:page-height=\"{}\" fo:margin-top=\"{}\" fo:margin-bottom=\"{}\" fo:margin-left=\"{}\" "
      "fo:margin-right=\"{}\" style:print-orientation=\"{}\"{}/></style:page-layout>"
      "</office:automatic-styles><office:master-styles><style:master-page style:name=\"Standard\" "
      "style:page-layout-name=\"pm1\"/></office:master-styles></office:document-styles>\n",
      pt(sec.pageW), pt(sec.pageH), pt(sec.marginTop), pt(sec.marginBottom), pt(sec.marginLeft), pt(sec.marginRight),
      sec.pageW > sec.pageH ? "landscape" : "portrait", sec.rtl ? " style:writing-mode=\"rl-tb\"" : "");
  return s;
}

std::string meta_xml(const model::Meta& m) {
  std::string s = fmt::format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-meta{}><office:meta><meta:generator>{}"
      "</meta:generator>",
      kNamespaces, kGenerator);
  if (!m.title.empty()) s += fmt::format("<dc:title>{}</dc:title>", x(m.title));
  if (!m.subject.empty()) s += fmt::format("<dc:subject>{}</dc:subject>", x(m.subject));
  if (!m.description.empty()) s += fmt::format("<dc:description>{}</dc:description>", x(m.description));
  if (!m.author.empty())
    s += fmt::format("<meta:initial-creator>{}</meta:initial-creator><dc:creator>{}</dc:creator>", x(m.author),
                     x(m.author));
  std::string_view kw = m.keywords;
  while (!kw.empty()) {
    size_t cut = kw.find_first_of(",;");
    std::string_view piece = base::trim_white(kw.substr(0, cut));
    if (!piece.empty()) s += fmt::format("<meta:keyword>{}</meta:keyword>", x(piece));
    if (cut == std::string_view::npos) break;
    kw.remove_prefix(cut + 1);
  }
  if (!m.created.empty()) {
    std::string_view c = m.created;
    while (c.ends_with('Z')) c.remove_suffix(1);
    s += fmt::format("<meta:creation-date>{}</meta:creation-date>", x(c));
  }
  s += "</office:meta></office:document-meta>\n";
  return s;
}

}  // namespace

std::string x(std::string_view text) {
  std::string valid = base::utf8::is_valid(text) ? std::string(text) : base::utf8::to_valid_lossy(text);
  std::string out;
  out.reserve(valid.size());
  for (size_t i = 0; i < valid.size();) {
    auto c = static_cast<unsigned char>(valid[i]);
    if (c < 0x80) {
      if (!put_entity(out, static_cast<char>(c), true) && ((c >= 0x20 && c != 0x7F) || c == '\t' || c == '\n'))
        out += static_cast<char>(c);
      ++i;
      continue;
    }
    size_t next = base::utf8::next_char_start(valid, i);
    // C1 controls are C2 80 to C2 9F.
    bool c1 = c == 0xC2 && i + 1 < valid.size() && static_cast<unsigned char>(valid[i + 1]) <= 0x9F;
    if (!c1) out.append(valid, i, next - i);
    i = next;
  }
  return out;
}

std::string pt(float points) {
  if (!std::isfinite(points)) points = 0;
  std::string s = fmt::format("{:.2f}", points);
  while (s.ends_with('0')) s.pop_back();
  if (s.ends_with('.')) s.pop_back();
  if (s == "-0") s = "0";
  return s + "pt";
}

std::expected<std::vector<uint8_t>, std::string> export_(const doc::Document& d) {
  model::Flow flow = model::flow_of(d, true);
  Writer w(d.lastSection.rtl);
  std::string body;
  w.blocks(flow.blocks, body, 0);
  w.ins_close(body);
  std::string content = w.finish_content(d, body);
  std::string styles = styles_xml(d);
  std::string meta = meta_xml(flow.meta);
  std::string manifest =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest:manifest "
      "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.3\">\n"
      "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.3\" "
      "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>\n"
      "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
      "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>\n"
      "<manifest:file-entry manifest:full-path=\"meta.xml\" manifest:media-type=\"text/xml\"/>\n";
  for (const auto& p : w.pictures())
    manifest +=
        fmt::format("<manifest:file-entry manifest:full-path=\"{}\" manifest:media-type=\"{}\"/>\n", x(p.path), p.mime);
  manifest += "</manifest:manifest>\n";
  std::vector<zip::Entry> entries = {
      {"mimetype", kMediaType, true},  {"META-INF/manifest.xml", manifest, false},
      {"content.xml", content, false}, {"styles.xml", styles, false},
      {"meta.xml", meta, false},
  };
  for (const auto& p : w.pictures())
    entries.push_back(
        zip::Entry{p.path, std::string_view(reinterpret_cast<const char*>(p.data->data()), p.data->size()), true});
  auto out = zip::write(entries);
  if (!out) return std::unexpected(fmt::format("ODT: {}", out.error()));
  return std::move(*out);
}

}  // namespace folimo::formats::odt
