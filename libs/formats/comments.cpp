#include "formats/comments.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include <fmt/format.h>

#include "base/text.h"
#include "base/utf8.h"
#include "formats/html.h"
#include "formats/markdown.h"

namespace folimo::formats::comments {

namespace {

std::string collapse(std::string_view s) {
  std::string out;
  for (std::string_view w : base::split_white(s)) {
    if (!out.empty()) out += ' ';
    out += w;
  }
  return out;
}

std::string author_of(const doc::Comment& c) {
  std::string_view a = base::trim_white(c.author);
  return a.empty() ? std::string(kDefaultAuthor) : std::string(a);
}

std::string cut_anchor(std::string_view s) {
  std::string c = collapse(s);
  size_t chars = 0, i = 0;
  while (i < c.size() && chars < kMaxAnchorChars) {
    i = base::utf8::next_char_start(c, i);
    ++chars;
  }
  if (i >= c.size()) return c;
  return fmt::format("{}…", std::string_view(c).substr(0, i));
}

void add(std::vector<uint8_t>& out, std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }

}  // namespace

std::string text_of(const doc::Document& d, uint32_t part) {
  return collapse(d.story_text(doc::StoryRef::part(part), doc::TextView::Plain));
}

std::vector<Note> notes(const doc::Document& d) {
  if (d.comments.empty()) return {};
  std::vector<uint32_t> order;
  std::set<uint32_t> seen;
  std::vector<uint32_t> open;
  std::map<uint32_t, std::string> buffers;
  std::vector<uint32_t> prefix;
  std::vector<doc::Path> paths;
  doc::walk(d.body, prefix, paths, 0);
  for (const doc::Path& path : paths) {
    const doc::Paragraph* p = d.para(doc::StoryRef::body(), path);
    if (!p) continue;
    const std::string& t = p->text;
    size_t obj = 0;
    for (size_t i = 0; i < t.size();) {
      size_t next = base::utf8::next_char_start(t, i);
      if (t.compare(i, doc::kAnchorLen, doc::kAnchor) == 0) {
        const doc::InlineObject* o = obj < p->objects.size() ? &p->objects[obj] : nullptr;
        ++obj;
        if (o) {
          if (auto* cs = o->as<doc::obj::CommentStart>()) {
            if (seen.insert(cs->id).second) order.push_back(cs->id);
            if (std::find(open.begin(), open.end(), cs->id) == open.end() && open.size() < kMaxOpen) {
              open.push_back(cs->id);
              buffers[cs->id];
            }
          } else if (auto* ce = o->as<doc::obj::CommentEnd>()) {
            open.erase(std::remove(open.begin(), open.end(), ce->id), open.end());
          }
        }
      } else {
        for (uint32_t id : open) buffers[id].append(t, i, next - i);
      }
      i = next;
    }
    for (uint32_t id : open) buffers[id] += ' ';
  }
  for (const auto& [id, c] : d.comments)
    if (!seen.count(id)) order.push_back(id);

  auto root_of = [&](uint32_t id) {
    uint32_t cur = id;
    for (size_t step = 0; step < kMaxParentSteps; ++step) {
      auto it = d.comments.find(cur);
      if (it == d.comments.end() || !it->second.parent || *it->second.parent == cur ||
          !d.comments.count(*it->second.parent))
        break;
      cur = *it->second.parent;
    }
    return cur;
  };
  std::map<uint32_t, std::vector<uint32_t>> replies;
  std::set<uint32_t> is_reply;
  for (const auto& [id, c] : d.comments) {
    uint32_t r = root_of(id);
    if (r != id) {
      replies[r].push_back(id);
      is_reply.insert(id);
    }
  }
  std::vector<Note> out;
  for (uint32_t id : order) {
    if (out.size() >= kMaxNotes) break;
    if (is_reply.count(id)) continue;
    auto it = d.comments.find(id);
    if (it == d.comments.end()) continue;
    Note n;
    n.author = author_of(it->second);
    if (auto b = buffers.find(id); b != buffers.end()) n.anchor = cut_anchor(b->second);
    n.text = text_of(d, it->second.part);
    for (uint32_t r : replies[id]) {
      auto rc = d.comments.find(r);
      if (rc == d.comments.end()) continue;
      n.replies.emplace_back(author_of(rc->second), text_of(d, rc->second.part));
    }
    out.push_back(std::move(n));
  }
  return out;
}

std::vector<uint8_t> append(std::vector<uint8_t> bytes, std::string_view ext, const doc::Document& d) {
  std::vector<Note> list = notes(d);
  if (list.empty()) return bytes;
  if (ext == "txt" || ext == "text") {
    add(bytes, "\r\n\r\nComments\r\n");
    for (size_t i = 0; i < list.size(); ++i) {
      const Note& n = list[i];
      add(bytes, fmt::format("\r\n[{}] {}", i + 1, n.author));
      if (!n.anchor.empty()) add(bytes, fmt::format(" on “{}”", n.anchor));
      add(bytes, fmt::format(": {}\r\n", n.text));
      for (const auto& [a, t] : n.replies) add(bytes, fmt::format("    {}: {}\r\n", a, t));
    }
    return bytes;
  }
  if (ext == "md" || ext == "markdown") {
    using markdown::escape;
    add(bytes, "\n\n## Comments\n\n");
    for (size_t i = 0; i < list.size(); ++i) {
      const Note& n = list[i];
      add(bytes, fmt::format("{}. **{}**", i + 1, escape(n.author)));
      if (!n.anchor.empty()) add(bytes, fmt::format(" on “{}”", escape(n.anchor)));
      add(bytes, fmt::format(": {}\n", escape(n.text)));
      for (const auto& [a, t] : n.replies) add(bytes, fmt::format("    - **{}**: {}\n", escape(a), escape(t)));
    }
    return bytes;
  }
  if (ext == "htm" || ext == "html" || ext == "xhtml") {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!base::utf8::is_valid(text)) return bytes;
    using html::esc;
    std::string block = "<section class=\"comments\">\n<h2>Comments</h2>\n<ol>\n";
    for (size_t i = 0; i < list.size(); ++i) {
      const Note& n = list[i];
      block += fmt::format("<li id=\"comment-{}\"><p><strong>{}</strong>", i + 1, esc(n.author));
      if (!n.anchor.empty()) block += fmt::format(" on <q>{}</q>", esc(n.anchor));
      block += fmt::format(": {}</p>", esc(n.text));
      if (!n.replies.empty()) {
        block += "<ul>";
        for (const auto& [a, t] : n.replies) block += fmt::format("<li><strong>{}</strong>: {}</li>", esc(a), esc(t));
        block += "</ul>";
      }
      block += "</li>\n";
    }
    block += "</ol>\n</section>\n";
    size_t at = text.rfind("</body>");
    if (at == std::string_view::npos) at = bytes.size();
    bytes.insert(bytes.begin() + static_cast<ptrdiff_t>(at), block.begin(), block.end());
    return bytes;
  }
  return bytes;
}

}  // namespace folimo::formats::comments
