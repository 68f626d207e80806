// The built-in English lists: the supplement of modern words, the stop words,
// the technical words and the product terms.

#include "proof/terms.h"

#include <unordered_set>

#include "base/text.h"
#include "proof/uni.h"

namespace folimo::proof {

namespace {

constexpr std::string_view kSupplement = R"(# Words the English list lacks; base forms only.
airbag
airfare
autocomplete
autocorrect
autofill
autoformat
autosave
backend
bitcoin
bitmap
blockchain
blog
blogger
bluetooth
captcha
caregiver
carpool
cellphone
chatbot
chatroom
checkbox
checklist
childcare
clamour
clickable
colourful
colourisation
colourise
colourless
configurable
copyedit
coronavirus
covid
crowdfunding
crowdsource
crypto
cryptocurrency
customizable
customization
cyber
cybersecurity
cyberspace
database
dataset
daycare
desktop
download
downloadable
downsize
dropdown
earbud
ebook
ecommerce
email
emoji
emoticon
endeavour
esports
facebook
favicon
fintech
firewall
flowchart
folimo
foodie
freeware
frontend
fundraiser
gameplay
gamification
geeky
geolocation
gigabit
gigabyte
github
glamour
globalization
google
groupthink
hackathon
hardcode
hashtag
healthcare
homepage
homeschool
honour
honourable
honourably
hotspot
hyperlink
hypertext
inbox
incentivize
infographic
instagram
internet
interoperability
intranet
ipad
iphone
javascript
kickstart
kilobyte
laptop
lifestyle
linkedin
linux
livestream
lockdown
login
logout
lowercase
makeover
malware
manoeuvrable
megabyte
megapixel
meme
metadata
microchip
microsoft
middleware
mindset
multicultural
multiplayer
multitask
nerdy
netbook
netflix
newsfeed
nuvex
offboard
offline
onboard
online
onscreen
outsource
paediatric
paralegal
passcode
petabyte
phishing
photobomb
playdate
playlist
plugin
podcast
popup
prequel
printout
prioritise
prioritization
prioritize
privatise
ransomware
recyclable
rigour
ringtone
roadmap
rollout
runtime
scalability
screencast
screensaver
screenshot
scrollbar
selfie
signup
sitemap
skillset
smartphone
smartwatch
smiley
snowboard
spellcheck
spellchecker
spreadsheet
spyware
stakeholder
standup
startup
subfolder
sunscreen
superfood
superuser
synthesise
tagline
takeout
techie
telecommute
teleconference
telehealth
telemedicine
terabyte
textbox
timeline
timestamp
toolbar
toolkit
touchpad
touchscreen
trackball
trackpad
travelogue
upcycle
upload
uppercase
upsell
upskill
usability
username
videoconference
videogame
vlog
vlogger
voicemail
walkthrough
webcam
webcast
webinar
weblog
webmaster
webpage
website
whatsapp
whiteboard
wifi
wiki
wikipedia
wireframe
workaround
workflow
workforce
workplace
workspace
workstation
youtube
)";

constexpr std::string_view kStopWords =
    "a an the and or but if of to in on at by for with from as is am are was were be been being it its we us our "
    "you your he him his she her they them their i me my mine this that these those there here what which who whom "
    "whose when where why how all any both each few more most other some such no nor not only own same so than too "
    "very can will just should now do does did done has have had having may might must shall would could up down "
    "out over under again further then once off into onto upon about above below between through during before "
    "after until while because per via vs etc ok yes yeah oh ah hi hey bye one two three four five six seven eight "
    "nine ten first last next new old get got go goes went gone see saw seen say said make made take took come came "
    "give gave know knew think thought look want need use used find found tell told ask asked feel felt try left "
    "keep let put mean set run show turn move live play pay hear hold bring begin seem help talk start";

constexpr std::string_view kTechnical =
    "backend backends callout callouts codec codecs dialogs endnote endnotes faq faqs glyph glyphs jitter macos mib "
    "gib kib msi ocr preflight redaction redactions resave resaving retitle retitled sandboxed selectable src "
    "subfolder subfolders ui unmodelled ungroup ungrouped untick wayland vibrance liquify unicode metadata plugin "
    "plugins login logins workflow workflows toolbar toolbars tooltip tooltips";

constexpr std::string_view kProductTerms = R"(# Product and technical names accepted as written.
[en]
Hunspell
Unicode
AppImage
Cmd
Ctrl
PDFs
Tesseract
WebAssembly
Wayland
macOS
MSI
OCR
RTL
SVG
UTF
DeepSeek
LongCat
GLM
Qwen
JCode
OpenAI
ChatGPT
Claude
Gemini
Llama
Mistral
Kimi
Grok
MiniMax
GitHub
GitLab
PyTorch
TensorFlow
Kubernetes
PostgreSQL
SQLite
JSON
YAML
API
CLI
GPU
CUDA
iOS
Linux
Ubuntu
Debian
NuWrite
Nuvex
Folimo
CMake
[ar]
)";

template <class F>
void each_line(std::string_view text, F f) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view line = base::trim_white(text.substr(pos, nl == std::string_view::npos ? nl : nl - pos));
    if (!line.empty() && line[0] != '#') f(line);
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
}

bool in_spaced_list(std::string_view list, std::string_view word) {
  if (word.empty()) return false;
  for (size_t pos = 0; pos <= list.size();) {
    size_t sp = list.find(' ', pos);
    std::string_view w = list.substr(pos, sp == std::string_view::npos ? sp : sp - pos);
    if (w == word) return true;
    if (sp == std::string_view::npos) break;
    pos = sp + 1;
  }
  return false;
}

struct Terms {
  std::unordered_set<std::string> en, ar;
};

const Terms& product_sets() {
  static const Terms* t = [] {
    auto* out = new Terms;
    int section = 0;  // 0 none, 1 en, 2 ar
    each_line(kProductTerms, [&](std::string_view line) {
      if (line == "[en]")
        section = 1;
      else if (line == "[ar]")
        section = 2;
      else if (section == 1)
        out->en.insert(uni::lower(line));
      else if (section == 2)
        out->ar.insert(std::string(line));
    });
    return out;
  }();
  return *t;
}

}  // namespace

bool in_supplement(std::string_view word) {
  static const auto* set = [] {
    auto* s = new std::unordered_set<std::string>;
    each_line(kSupplement, [&](std::string_view l) { s->insert(std::string(l)); });
    return s;
  }();
  return set->contains(std::string(word));
}

void each_supplement_word(const std::function<void(std::string_view)>& f) { each_line(kSupplement, f); }

bool is_stop_word(std::string_view word) { return in_spaced_list(kStopWords, word); }
bool is_technical_word(std::string_view word) { return in_spaced_list(kTechnical, word); }

namespace product_terms {
bool contains(std::string_view word, ProofLang lang) {
  if (lang.kind == ProofLang::Kind::En) return product_sets().en.contains(uni::lower(word));
  if (lang.kind == ProofLang::Kind::Ar) return product_sets().ar.contains(std::string(word));
  return false;
}
}  // namespace product_terms

}  // namespace folimo::proof
