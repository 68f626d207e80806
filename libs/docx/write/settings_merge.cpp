// Merging a kept settings part with the generated one, on text spans of the
// top-level children, so settings the model lacks survive byte for byte.

#include <algorithm>

#include "base/utf8.h"
#include "docx/write/shared.h"

namespace folimo::docx::write::settings_merge {

bool writes(std::string_view name) {
  static constexpr std::string_view kWritten[] = {"w:linkStyles",
                                                  "w:footnotePr",
                                                  "w:endnotePr",
                                                  "w:mirrorMargins",
                                                  "w:attachedTemplate",
                                                  "w:removeDateAndTime",
                                                  "w:evenAndOddHeaders",
                                                  "w:displayBackgroundShape",
                                                  "w:consecutiveHyphenLimit",
                                                  "w:removePersonalInformation",
                                                  "w:documentProtection",
                                                  "w:doNotHyphenateCaps",
                                                  "w:autoHyphenation",
                                                  "w:hyphenationZone",
                                                  "w:trackRevisions",
                                                  "w:defaultTabStop",
                                                  "w:characterSpacingControl",
                                                  "w:drawingGridVerticalSpacing",
                                                  "w:drawingGridHorizontalSpacing",
                                                  "m:mathPr"};
  return std::find(std::begin(kWritten), std::end(kWritten), name) != std::end(kWritten);
}

namespace {

// The order of the children of w:settings in WordprocessingML.
constexpr std::string_view kOrder[] = {"w:writeProtection",
                                       "w:view",
                                       "w:zoom",
                                       "w:removePersonalInformation",
                                       "w:removeDateAndTime",
                                       "w:doNotDisplayPageBoundaries",
                                       "w:displayBackgroundShape",
                                       "w:printPostScriptOverText",
                                       "w:printFractionalCharacterWidth",
                                       "w:printFormsData",
                                       "w:embedTrueTypeFonts",
                                       "w:embedSystemFonts",
                                       "w:saveSubsetFonts",
                                       "w:saveFormsData",
                                       "w:mirrorMargins",
                                       "w:alignBordersAndEdges",
                                       "w:bordersDoNotSurroundHeader",
                                       "w:bordersDoNotSurroundFooter",
                                       "w:gutterAtTop",
                                       "w:hideSpellingErrors",
                                       "w:hideGrammaticalErrors",
                                       "w:activeWritingStyle",
                                       "w:proofState",
                                       "w:formsDesign",
                                       "w:attachedTemplate",
                                       "w:linkStyles",
                                       "w:stylePaneFormatFilter",
                                       "w:stylePaneSortMethod",
                                       "w:documentType",
                                       "w:mailMerge",
                                       "w:revisionView",
                                       "w:trackRevisions",
                                       "w:doNotTrackMoves",
                                       "w:doNotTrackFormatting",
                                       "w:documentProtection",
                                       "w:autoFormatOverride",
                                       "w:styleLockTheme",
                                       "w:styleLockQFSet",
                                       "w:defaultTabStop",
                                       "w:autoHyphenation",
                                       "w:consecutiveHyphenLimit",
                                       "w:hyphenationZone",
                                       "w:doNotHyphenateCaps",
                                       "w:showEnvelope",
                                       "w:summaryLength",
                                       "w:clickAndTypeStyle",
                                       "w:defaultTableStyle",
                                       "w:evenAndOddHeaders",
                                       "w:bookFoldRevPrinting",
                                       "w:bookFoldPrinting",
                                       "w:bookFoldPrintingSheets",
                                       "w:drawingGridHorizontalSpacing",
                                       "w:drawingGridVerticalSpacing",
                                       "w:displayHorizontalDrawingGridEvery",
                                       "w:displayVerticalDrawingGridEvery",
                                       "w:doNotUseMarginsForDrawingGridOrigin",
                                       "w:drawingGridHorizontalOrigin",
                                       "w:drawingGridVerticalOrigin",
                                       "w:doNotShadeFormData",
                                       "w:noPunctuationKerning",
                                       "w:characterSpacingControl",
                                       "w:printTwoOnOne",
                                       "w:strictFirstAndLastChars",
                                       "w:noLineBreaksAfter",
                                       "w:noLineBreaksBefore",
                                       "w:savePreviewPicture",
                                       "w:doNotValidateAgainstSchema",
                                       "w:saveInvalidXml",
                                       "w:ignoreMixedContent",
                                       "w:alwaysShowPlaceholderText",
                                       "w:doNotDemarcateInvalidXml",
                                       "w:saveXmlDataOnly",
                                       "w:useXSLTWhenSaving",
                                       "w:saveThroughXslt",
                                       "w:showXMLTags",
                                       "w:alwaysMergeEmptyNamespace",
                                       "w:updateFields",
                                       "w:hdrShapeDefaults",
                                       "w:footnotePr",
                                       "w:endnotePr",
                                       "w:compat",
                                       "w:docVars",
                                       "w:rsids",
                                       "m:mathPr",
                                       "w:attachedSchema",
                                       "w:themeFontLang",
                                       "w:clrSchemeMapping",
                                       "w:doNotIncludeSubdocsInStats",
                                       "w:doNotAutoCompressPictures",
                                       "w:forceUpgrade",
                                       "w:captions",
                                       "w:readModeInkLockDown",
                                       "w:smartTagType",
                                       "sl:schemaLibrary",
                                       "w:shapeDefaults",
                                       "w:doNotEmbedSmartTags",
                                       "w:decimalSymbol",
                                       "w:listSeparator"};

bool owned(std::string_view name) { return writes(name) || name == "w:compat"; }

size_t rank(std::string_view name) {
  return static_cast<size_t>(std::find(std::begin(kOrder), std::end(kOrder), name) - std::begin(kOrder));
}

// The compatibility-mode setting element inside a w:compat text: [start, end).
std::optional<std::pair<size_t, size_t>> mode_setting(std::string_view text) {
  size_t at = text.find("w:name=\"compatibilityMode\"");
  if (at == std::string_view::npos) return std::nullopt;
  size_t lt = text.rfind('<', at);
  size_t gt = text.find('>', at);
  if (lt == std::string_view::npos || gt == std::string_view::npos) return std::nullopt;
  return std::pair{lt, gt + 1};
}

}  // namespace

std::optional<std::tuple<size_t, size_t, std::vector<Child>>> children(std::string_view t) {
  size_t root = t.find("<w:settings");
  if (root == std::string_view::npos) return std::nullopt;
  size_t gt = t.find('>', root);
  if (gt == std::string_view::npos || (gt > 0 && t[gt - 1] == '/')) return std::nullopt;
  const size_t start = gt + 1;
  size_t end = t.rfind("</w:settings>");
  if (end == std::string_view::npos || end < start) return std::nullopt;
  std::vector<Child> out;
  size_t depth = 0, i = start;
  Child cur;
  for (;;) {
    size_t lt = t.find('<', i);
    if (lt == std::string_view::npos || lt >= end) break;
    if (t.substr(lt, 4) == "<!--") {
      size_t e = t.find("-->", lt + 4);
      if (e == std::string_view::npos) return std::nullopt;
      i = e + 3;
      continue;
    }
    if (t.substr(lt, 2) == "<?") {
      size_t e = t.find("?>", lt + 2);
      if (e == std::string_view::npos) return std::nullopt;
      i = e + 2;
      continue;
    }
    if (t.substr(lt, 2) == "<!") return std::nullopt;
    size_t close = t.find('>', lt);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view tag = t.substr(lt, close - lt + 1);
    i = close + 1;
    if (tag.starts_with("</")) {
      if (depth == 0) return std::nullopt;
      if (--depth == 0) {
        cur.end = i;
        out.push_back(cur);
      }
      continue;
    }
    bool empty = tag.ends_with("/>");
    if (depth == 0) {
      size_t n = 1;
      while (n < tag.size() && tag[n] != ' ' && tag[n] != '\t' && tag[n] != '\n' && tag[n] != '\r' && tag[n] != '/' &&
             tag[n] != '>')
        ++n;
      cur = Child{std::string(tag.substr(1, n - 1)), lt, 0};
      if (empty) {
        cur.end = i;
        out.push_back(cur);
        continue;
      }
    }
    if (!empty) ++depth;
  }
  if (depth != 0) return std::nullopt;
  return std::make_tuple(start, end, std::move(out));
}

std::optional<std::string> merge_compat(std::string_view kept, std::string_view generated) {
  auto g = mode_setting(generated);
  if (!g) return std::string(kept);
  std::string_view gen = generated.substr(g->first, g->second - g->first);
  if (auto k = mode_setting(kept)) {
    std::string out(kept);
    out.replace(k->first, k->second - k->first, gen);
    return out;
  }
  size_t end = kept.rfind("</w:compat>");
  if (end == std::string_view::npos) return std::nullopt;
  std::string out(kept);
  out.insert(end, gen);
  return out;
}

std::optional<std::string> merge(std::string_view kept, std::string_view generated) {
  if (!base::utf8::is_valid(kept) || !base::utf8::is_valid(generated)) return std::nullopt;
  auto k = children(kept);
  auto g = children(generated);
  if (!k || !g) return std::nullopt;
  const auto& [kstart, kend, kids] = *k;
  const auto& gkids = std::get<2>(*g);
  std::string_view head = kept.substr(0, kstart);
  for (std::string_view prefix : {"w", "m", "r"}) {
    bool used = std::any_of(gkids.begin(), gkids.end(), [&](const Child& c) {
      return c.name.size() > prefix.size() && c.name.starts_with(prefix) && c.name[prefix.size()] == ':';
    });
    if (used && head.find("xmlns:" + std::string(prefix) + "=") == std::string_view::npos) return std::nullopt;
  }
  auto text_of = [](std::string_view t, const Child& c) { return t.substr(c.start, c.end - c.start); };
  std::vector<bool> taken(gkids.size(), false);
  auto take = [&](std::string_view name) -> std::optional<size_t> {
    for (size_t i = 0; i < gkids.size(); ++i)
      if (!taken[i] && gkids[i].name == name) {
        taken[i] = true;
        return i;
      }
    return std::nullopt;
  };
  std::vector<std::pair<std::string, std::string>> list;
  for (const Child& c : kids) {
    std::string_view text = text_of(kept, c);
    if (c.name == "w:compat") {
      if (auto gi = take("w:compat")) {
        auto merged = merge_compat(text, text_of(generated, gkids[*gi]));
        if (!merged) return std::nullopt;
        list.emplace_back(c.name, std::move(*merged));
      } else {
        list.emplace_back(c.name, std::string(text));
      }
    } else if (owned(c.name)) {
      if (auto gi = take(c.name)) list.emplace_back(c.name, std::string(text_of(generated, gkids[*gi])));
    } else if (text.find("r:id=") == std::string_view::npos) {
      list.emplace_back(c.name, std::string(text));
    }
  }
  for (size_t i = 0; i < gkids.size(); ++i) {
    if (taken[i] || !owned(gkids[i].name)) continue;
    size_t r = rank(gkids[i].name);
    auto pos = std::find_if(list.begin(), list.end(), [&](const auto& e) { return rank(e.first) > r; });
    list.insert(pos, {gkids[i].name, std::string(text_of(generated, gkids[i]))});
  }
  std::string out(head);
  for (const auto& [_, text] : list) out += text;
  out += kept.substr(kend);
  return out;
}

}  // namespace folimo::docx::write::settings_merge
