#pragma once
// JSON form of the whole document: its numbered parts, note separators,
// settings, review and descriptive records, numbering, the media and kept
// package part stores, and the addresses (story, path, position) that
// commands take and give. Reading a whole document allows deeper nesting
// than other values, and writing one checks that it can be read back.

#include <memory>
#include <set>

#include <fmt/format.h>

#include "doc/document.h"
#include "doc/json/math_json.h"
#include "doc/json/section_json.h"
#include "doc/json/styles_json.h"
#include "doc/json/table_json.h"
#include "doc/numbering.h"
#include "json/codec.h"

namespace folimo::doc {

// How deep a document's JSON text may nest. Documents nest as deep as their
// tables, groups and equations do, far beyond the limit of other values; the
// reader's recursion stays well within a thread's stack at this depth.
inline constexpr unsigned kDocumentDepthLimit = 1024;

// ---- Addresses ----

}  // namespace folimo::doc

namespace folimo::json {

// "body", or {"part": N}; {"body": null} is read as the body too.
template <>
struct Codec<doc::StoryRef> {
  static void write(Writer& w, const doc::StoryRef& s) {
    if (s.is_body()) return w.string("body");
    w.begin_object();
    w.key("part");
    w.uinteger(*s.part_id());
    w.end_object();
  }
  static bool read(Reader& r, doc::StoryRef& s) {
    static constexpr std::string_view kNames[] = {"body", "part"};
    Kind k = r.peek();
    if (k == Kind::Error) return false;
    const size_t at = r.pos();
    if (k == Kind::String) {
      std::string_view name;
      if (!r.read_string_view(name)) return false;
      if (name == "body") {
        s = doc::StoryRef::body();
        return true;
      }
      if (name == "part") return r.fail_at(at, msg::invalid_type("unit variant", "newtype variant"));
      return r.fail_at(at, msg::unknown_variant(name, kNames));
    }
    if (k != Kind::Object) return r.type_error("enum StoryRef");
    r.begin_object();
    std::string_view key;
    if (!r.next_key(key)) return r.ok() && r.fail_at(r.pos() - 1, msg::invalid_length(0, "map with a single key"));
    if (key == "body") {
      if (!r.read_null()) return false;
      s = doc::StoryRef::body();
    } else if (key == "part") {
      uint32_t n;
      if (!Codec<uint32_t>::read(r, n)) return false;
      s = doc::StoryRef::part(n);
    } else {
      return r.fail_at(r.key_start(), msg::unknown_variant(key, kNames));
    }
    if (r.next_key(key)) return r.fail_at(r.key_start(), msg::invalid_length(2, "map with a single key"));
    return r.ok();
  }
};

// A path is its indices; any list of u32 is read, its use checks it.
template <>
struct Codec<doc::Path> {
  static void write(Writer& w, const doc::Path& p) { Codec<std::vector<uint32_t>>::write(w, p.ix.to_vector()); }
  static bool read(Reader& r, doc::Path& p) {
    std::vector<uint32_t> ix;
    if (!Codec<std::vector<uint32_t>>::read(r, ix)) return false;
    p.ix = base::SmallVec<uint32_t, 4>(ix);
    return true;
  }
};

}  // namespace folimo::json

namespace folimo::doc {

inline constexpr FieldInfo<Pos> kPosFields[] = {
    field<&Pos::story>("story", Need::Required),
    field<&Pos::path>("path", Need::Required),
    field<&Pos::off>("off", Need::Required),
};
inline RecordInfo<Pos> json_record(const Pos*) { return {"Pos", kPosFields}; }

// ---- Numbering ----

// A level read from {} is a fresh level: its text is "%1.".
inline Level json_default(const Level*) {
  Level l;
  l.text = "%1.";
  return l;
}
inline constexpr FieldInfo<Level> kLevelFields[] = {
    field<&Level::start>("start"),
    field<&Level::format>("format"),
    field<&Level::text>("text"),
    field<&Level::align>("align"),
    field<&Level::indent>("indent"),
    field<&Level::hanging>("hanging"),
    field<&Level::suffix>("suffix"),
    field<&Level::chr>("chr"),
    field<&Level::restart>("restart"),
    field<&Level::restartAfter, When::Present>("restartAfter"),
    field<&Level::tab, When::Present>("tab"),
    field<&Level::legal>("legal"),
    field<&Level::style>("style"),
};
inline RecordInfo<Level> json_record(const Level*) { return {"Level", kLevelFields}; }

inline constexpr FieldInfo<AbstractNum> kAbstractNumFields[] = {
    field<&AbstractNum::id>("id"),
    field<&AbstractNum::name>("name"),
    field<&AbstractNum::levels>("levels"),
    field<&AbstractNum::nsid, When::Present>("nsid"),
    field<&AbstractNum::tmpl, When::Present>("tmpl"),
    field<&AbstractNum::multi_level_type, When::Present>("multi_level_type"),
};
inline RecordInfo<AbstractNum> json_record(const AbstractNum*) { return {"AbstractNum", kAbstractNumFields}; }

inline constexpr FieldInfo<Num> kNumFields[] = {
    field<&Num::id>("id"),
    field<&Num::abstractId>("abstractId"),
    field<&Num::startOverrides>("startOverrides"),
    field<&Num::levelOverrides, When::NotEmpty>("levelOverrides"),
};
inline RecordInfo<Num> json_record(const Num*) { return {"Num", kNumFields}; }

inline constexpr FieldInfo<Numbering> kNumberingFields[] = {
    field<&Numbering::abstracts>("abstracts"),
    field<&Numbering::nums>("nums"),
};
inline RecordInfo<Numbering> json_record(const Numbering*) { return {"Numbering", kNumberingFields}; }

// ---- Settings ----

inline constexpr FieldInfo<Zoom> kZoomFields[] = {
    field<&Zoom::percent>("percent", Need::Required),
    field<&Zoom::fit>("fit"),
};
inline RecordInfo<Zoom> json_record(const Zoom*) { return {"Zoom", kZoomFields}; }

// A page picture names a media entry, or none yet.
inline bool is_safe_media_ref(std::string_view name) { return name.empty() || is_safe_media_name(name); }
using MediaRef = CheckedName<&is_safe_media_ref, &kMediaNameExpected>;

inline constexpr FieldInfo<PagePicture> kPagePictureFields[] = {
    field<&PagePicture::media, When::Always, MediaRef>("media"),
    field<&PagePicture::fill_type>("fill_type"),
    field<&PagePicture::title>("title"),
};
inline RecordInfo<PagePicture> json_record(const PagePicture*) { return {"PagePicture", kPagePictureFields}; }

inline constexpr FieldInfo<Watermark> kWatermarkFields[] = {
    field<&Watermark::text>("text"),
    field<&Watermark::font>("font"),
    field<&Watermark::color>("color"),
    field<&Watermark::diagonal>("diagonal"),
    field<&Watermark::semitransparent>("semitransparent"),
};
inline RecordInfo<Watermark> json_record(const Watermark*) { return {"Watermark", kWatermarkFields}; }

inline constexpr FieldInfo<Settings> kSettingsFields[] = {
    field<&Settings::trackChanges>("trackChanges"),
    field<&Settings::defaultTab>("defaultTab"),
    field<&Settings::evenOddHeaders>("evenOddHeaders"),
    field<&Settings::mirrorMargins>("mirrorMargins"),
    field<&Settings::autoHyphenation>("autoHyphenation"),
    field<&Settings::hyphenationZone>("hyphenationZone"),
    field<&Settings::hyphenateCaps>("hyphenateCaps"),
    field<&Settings::consecutiveHyphenLimit>("consecutiveHyphenLimit"),
    field<&Settings::pageColor>("pageColor"),
    field<&Settings::pagePicture>("pagePicture"),
    field<&Settings::watermark>("watermark"),
    field<&Settings::majorFont>("majorFont"),
    field<&Settings::minorFont>("minorFont"),
    field<&Settings::themeColors>("themeColors"),
    field<&Settings::themeName>("themeName"),
    field<&Settings::footnoteFormat>("footnoteFormat"),
    field<&Settings::endnoteFormat>("endnoteFormat"),
    field<&Settings::footnotePr, When::NotEmpty>("footnotePr"),
    field<&Settings::endnotePr, When::NotEmpty>("endnotePr"),
    field<&Settings::protection>("protection"),
    field<&Settings::protectFormatting, When::True>("protectFormatting"),
    field<&Settings::protectHash, When::NotEmpty>("protectHash"),
    field<&Settings::compatMode>("compatMode"),
    field<&Settings::romanFonts, When::NotEmpty>("romanFonts"),
    field<&Settings::sumParagraphSpacing, When::True>("sumParagraphSpacing"),
    field<&Settings::allowSpaceOfSameStyleInTable>("allowSpaceOfSameStyleInTable"),
    field<&Settings::gridH>("gridH"),
    field<&Settings::gridV>("gridV"),
    field<&Settings::math, When::Present>("math"),
    field<&Settings::bibStyle, When::Present>("bibStyle"),
    field<&Settings::attachedTemplate, When::Present>("attachedTemplate"),
    field<&Settings::linkStyles>("linkStyles"),
    field<&Settings::zoom, When::Present>("zoom"),
    field<&Settings::removePersonalInfo, When::True>("removePersonalInfo"),
    field<&Settings::removeDateTime, When::True>("removeDateTime"),
};
inline RecordInfo<Settings> json_record(const Settings*) { return {"Settings", kSettingsFields}; }

// ---- Review and descriptive records ----

inline constexpr FieldInfo<Comment> kCommentFields[] = {
    field<&Comment::author>("author"),
    field<&Comment::initials>("initials"),
    field<&Comment::date>("date"),
    field<&Comment::parent>("parent"),
    field<&Comment::resolved>("resolved"),
    field<&Comment::part>("part"),
    field<&Comment::durableId, When::Present>("durableId"),
    field<&Comment::dateUtc, When::Present>("dateUtc"),
};
inline RecordInfo<Comment> json_record(const Comment*) { return {"Comment", kCommentFields}; }

inline constexpr FieldInfo<Revision> kRevisionFields[] = {
    field<&Revision::kind>("kind"),
    field<&Revision::author>("author"),
    field<&Revision::date>("date"),
    field<&Revision::move_name, When::Present>("move_name"),
};
inline RecordInfo<Revision> json_record(const Revision*) { return {"Revision", kRevisionFields}; }

inline constexpr FieldInfo<Source> kSourceFields[] = {
    field<&Source::tag>("tag"),         field<&Source::kind>("kind"),         field<&Source::author>("author"),
    field<&Source::title>("title"),     field<&Source::year>("year"),         field<&Source::publisher>("publisher"),
    field<&Source::city>("city"),       field<&Source::journal>("journal"),   field<&Source::volume>("volume"),
    field<&Source::pages>("pages"),     field<&Source::url>("url"),           field<&Source::editor>("editor"),
    field<&Source::edition>("edition"), field<&Source::issue>("issue"),       field<&Source::month>("month"),
    field<&Source::day>("day"),         field<&Source::accessed>("accessed"), field<&Source::doi>("doi"),
};
inline RecordInfo<Source> json_record(const Source*) { return {"Source", kSourceFields}; }

inline constexpr FieldInfo<CustomProp> kCustomPropFields[] = {
    field<&CustomProp::name>("name"),
    field<&CustomProp::kind>("kind"),
    field<&CustomProp::value>("value"),
};
inline RecordInfo<CustomProp> json_record(const CustomProp*) { return {"CustomProp", kCustomPropFields}; }

inline constexpr FieldInfo<CoreProps> kCorePropsFields[] = {
    field<&CoreProps::title>("title"),
    field<&CoreProps::subject>("subject"),
    field<&CoreProps::creator>("creator"),
    field<&CoreProps::keywords>("keywords"),
    field<&CoreProps::description>("description"),
    field<&CoreProps::category>("category"),
    field<&CoreProps::lastModifiedBy>("lastModifiedBy"),
    field<&CoreProps::created>("created"),
    field<&CoreProps::modified>("modified"),
    field<&CoreProps::revision>("revision"),
};
inline RecordInfo<CoreProps> json_record(const CoreProps*) { return {"CoreProps", kCorePropsFields}; }

// ---- Parts and the document ----

inline constexpr FieldInfo<TextBody> kTextBodyFields[] = {
    field<&TextBody::vert>("vert"),   field<&TextBody::anchor>("anchor"),   field<&TextBody::next>("next"),
    field<&TextBody::inset>("inset"), field<&TextBody::autoFit>("autoFit"),
};
inline RecordInfo<TextBody> json_record(const TextBody*) { return {"TextBody", kTextBodyFields}; }

inline constexpr FieldInfo<Part> kPartFields[] = {
    field<&Part::kind>("kind", Need::Required),
    field<&Part::blocks>("blocks", Need::Required),
    field<&Part::body, When::NotEmpty>("body"),
};
inline RecordInfo<Part> json_record(const Part*) { return {"Part", kPartFields}; }

inline constexpr FieldInfo<NoteSeparators> kNoteSeparatorsFields[] = {
    field<&NoteSeparators::separator>("separator"),
    field<&NoteSeparators::continuationSeparator>("continuationSeparator"),
    field<&NoteSeparators::continuationNotice>("continuationNotice"),
};
inline RecordInfo<NoteSeparators> json_record(const NoteSeparators*) {
  return {"NoteSeparators", kNoteSeparatorsFields};
}

// A store of named bytes whose names are checked on reading.
template <bool (*Safe)(std::string_view), const std::string_view* Expected>
struct ByteStore {
  using Map = std::map<std::string, std::shared_ptr<const Bytes>>;
  static void write(json::Writer& w, const Map& m) {
    w.begin_object();
    for (const auto& [name, bytes] : m) {
      w.key(name);
      w.bytes(bytes ? std::span<const uint8_t>(*bytes) : std::span<const uint8_t>());
    }
    w.end_object();
  }
  static bool read(json::Reader& r, Map& m) {
    m.clear();
    if (!r.begin_object()) return false;
    std::string_view key;
    while (r.next_key(key)) {
      if (!Safe(key))
        return r.fail_at(r.key_start(), json::msg::invalid_value("string \"" + std::string(key) + "\"", *Expected));
      std::string name(key);
      auto bytes = std::make_shared<Bytes>();
      if (!r.read_bytes(*bytes)) return false;
      m[std::move(name)] = std::move(bytes);  // a name given twice keeps the later bytes
    }
    return r.ok();
  }
};
using MediaStore = ByteStore<&is_safe_media_name, &kMediaNameExpected>;
using PartStore = ByteStore<&is_safe_part_name, &kPartNameExpected>;

// Linked text boxes form chains through "next"; a chain that comes back to
// itself would send every walk along it round forever, so it is refused.
inline std::string check_document(const Document& d) {
  for (const auto& [start, part] : d.parts) {
    std::set<uint32_t> seen{start};
    std::optional<uint32_t> next = part.body.next;
    while (next) {
      if (!seen.insert(*next).second) return fmt::format("the text boxes linked from part {} form a cycle", start);
      auto it = d.parts.find(*next);
      if (it == d.parts.end()) break;
      next = it->second.body.next;
    }
  }
  return {};
}

inline Document json_default(const Document*) { return Document::make(); }
inline constexpr FieldInfo<Document> kDocumentFields[] = {
    field<&Document::body>("body"),
    field<&Document::lastSection>("lastSection"),
    field<&Document::parts>("parts"),
    field<&Document::styles>("styles"),
    field<&Document::numbering>("numbering"),
    field<&Document::comments>("comments"),
    field<&Document::revisions>("revisions"),
    field<&Document::settings>("settings"),
    field<&Document::core>("core"),
    field<&Document::sources>("sources"),
    field<&Document::customProps>("customProps"),
    field<&Document::footnoteSeparators, When::NotEmpty>("footnoteSeparators"),
    field<&Document::endnoteSeparators, When::NotEmpty>("endnoteSeparators"),
    field<&Document::media, When::NotEmpty, MediaStore>("media"),
    field<&Document::passthrough, When::NotEmpty, PartStore>("passthrough"),
};
inline RecordInfo<Document> json_record(const Document*) { return {"Document", kDocumentFields, &check_document}; }

// ---- Whole documents ----

// The pretty text of a document file; fails only for a document nested too
// deeply to be read back.
inline std::expected<std::string, std::string> document_to_pretty(const Document& d) {
  return json::to_text_within(d, json::Layout::Pretty, kDocumentDepthLimit);
}

// The same text streamed into a sink (a document file written as it is
// made, never held whole in memory); the sink's first error ends the write
// and is returned, as is a document nested too deeply to be read back.
inline std::expected<void, std::string> write_document_pretty(const Document& d, json::Sink& sink) {
  return json::write_to_within(d, json::Layout::Pretty, sink, kDocumentDepthLimit);
}

// The compact text of a recovery snapshot into a sink; the sink's first error
// ends the write and is returned.
inline std::expected<void, std::string> write_document_compact(const Document& d, json::Sink& sink) {
  return json::write_to_within(d, json::Layout::Compact, sink, kDocumentDepthLimit);
}

// A document from its JSON text, pretty or compact.
inline std::expected<Document, json::Error> document_from_text(std::string_view text) {
  return json::from_text<Document>(text, kDocumentDepthLimit);
}

}  // namespace folimo::doc
