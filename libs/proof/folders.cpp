// The user's dictionaries folder and the status of installed dictionaries.

#include "proof/further.h"
#include "proof/generation.h"
#include "proof/hp.h"
#include "proof/hunspell.h"
#include "proof/packs.h"
#include "proof/proof.h"

namespace folimo::proof {

namespace {
using K = ProofLang::Kind;
constexpr K kReloaded[] = {K::Pl, K::Pt, K::It, K::Hr, K::Tr};
}  // namespace

void set_dictionaries_folder(std::optional<std::filesystem::path> folder) {
  hp::set_dictionary_dir(folder);
  hunspell::set_dictionary_dir(folder);
  for (K k : kReloaded) further::reload_dictionary({k});
  DICTIONARY_GENERATION.fetch_add(1);
}

std::vector<std::pair<ProofLang, std::optional<std::filesystem::path>>> installed_dictionaries() {
  std::vector<std::pair<ProofLang, std::optional<std::filesystem::path>>> out;
  for (K k : kReloaded) {
    auto pair = hunspell::find(further::locales({k}));
    out.emplace_back(ProofLang{k}, pair ? std::optional(pair->dic) : std::nullopt);
  }
  return out;
}

std::optional<std::string> missing_dictionary(std::optional<std::string_view> tag) {
  ProofLang l = ProofLang::from_tag(tag);
  switch (l.kind) {
    case K::Pl:
      return further::dictionary(l)->stem_count() == 0 ? std::optional<std::string>("pl_PL") : std::nullopt;
    case K::Pt:
      return further::dictionary(l)->stem_count() == 0 ? std::optional<std::string>("pt_BR") : std::nullopt;
    case K::Ar:
      return hp::arabic().status() == hp::CheckerStatus::Ready ? std::nullopt : std::optional<std::string>("ar");
    case K::Pack: {
      const auto& m = packs::manifest();
      if (l.pack >= m.packs.size()) return std::string();
      const auto& e = m.packs[l.pack];
      if (packs::is_installed(e.locale))
        if (hp::Worker* w = packs::worker_for(e.locale); w && w->status() == hp::CheckerStatus::Ready)
          return std::nullopt;
      return e.route;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace folimo::proof
