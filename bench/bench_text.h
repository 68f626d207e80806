#pragma once
// Generated text for the document benchmarks: mixed English and Arabic words.

#include <random>
#include <string>

namespace bench_text {

// `words` words from a small bilingual vocabulary, ended by a full stop.
inline std::string sentence(std::mt19937& rng, size_t words) {
  static const char* vocab[] = {"the",  "quick", "brown",  "fox",     "jumps", "over", "lazy", "dog",
                                "كتاب", "قلم",   "writer", "chapter", "draft", "النص", "edit", "page"};
  std::string s;
  for (size_t i = 0; i < words; ++i) {
    if (i) s += ' ';
    s += vocab[rng() % 16];
  }
  return s + ".";
}

}  // namespace bench_text
