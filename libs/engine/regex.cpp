#define PCRE2_CODE_UNIT_WIDTH 8
#include "engine/regex.h"

#include <pcre2.h>

#include "base/utf8.h"

namespace folimo::engine {

struct Regex::Impl {
  pcre2_code* code = nullptr;
  pcre2_match_context* mctx = nullptr;
  pcre2_jit_stack* jit_stack = nullptr;
  ~Impl() {
    if (jit_stack) pcre2_jit_stack_free(jit_stack);
    if (mctx) pcre2_match_context_free(mctx);
    if (code) pcre2_code_free(code);
  }
};

namespace {
std::string error_text(int code) {
  PCRE2_UCHAR buf[256];
  int n = pcre2_get_error_message(code, buf, sizeof buf);
  return n < 0 ? std::string("unknown error") : std::string(reinterpret_cast<const char*>(buf), size_t(n));
}
// JIT stack sizes: enough for deeply nested patterns, bounded all the same.
constexpr size_t kJitStackStart = 32 * 1024, kJitStackMax = 1024 * 1024;
}  // namespace

std::expected<Regex, std::string> Regex::compile(std::string_view pattern, bool ignore_case) {
  auto impl = std::make_shared<Impl>();
  pcre2_compile_context* cctx = pcre2_compile_context_create(nullptr);
  pcre2_set_parens_nest_limit(cctx, kNestLimit);
  uint32_t opts = PCRE2_UTF | PCRE2_UCP | (ignore_case ? PCRE2_CASELESS : 0);
  int err = 0;
  PCRE2_SIZE at = 0;
  impl->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), opts, &err, &at, cctx);
  pcre2_compile_context_free(cctx);
  if (!impl->code) return std::unexpected(error_text(err) + " at offset " + std::to_string(at));
  impl->mctx = pcre2_match_context_create(nullptr);
  pcre2_set_match_limit(impl->mctx, kMatchLimit);
  pcre2_set_depth_limit(impl->mctx, kDepthLimit);
  if (pcre2_jit_compile(impl->code, PCRE2_JIT_COMPLETE) == 0) {
    impl->jit_stack = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
    if (impl->jit_stack) pcre2_jit_stack_assign(impl->mctx, nullptr, impl->jit_stack);
  }
  Regex r;
  r.impl_ = std::move(impl);
  return r;
}

std::expected<void, std::string> Regex::each_match(std::string_view text,
                                                   const std::function<bool(const Match&)>& f) const {
  pcre2_match_data* md = pcre2_match_data_create_from_pattern(impl_->code, nullptr);
  auto free_md = std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)>(md, pcre2_match_data_free);
  size_t pos = 0;
  Match m;
  while (pos <= text.size()) {
    int rc = pcre2_match(impl_->code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), pos, 0, md, impl_->mctx);
    if (rc == PCRE2_ERROR_NOMATCH) break;
    if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
        rc == PCRE2_ERROR_JIT_STACKLIMIT)
      return std::unexpected(std::string(kTooComplex));
    if (rc < 0) return std::unexpected(error_text(rc));
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
    uint32_t pairs = pcre2_get_ovector_count(md);
    m.start = ov[0];
    m.end = ov[1];
    m.groups.clear();
    for (uint32_t g = 1; g < pairs; ++g) {
      if (ov[2 * g] == PCRE2_UNSET)
        m.groups.emplace_back(std::nullopt);
      else
        m.groups.emplace_back(std::pair<size_t, size_t>{ov[2 * g], ov[2 * g + 1]});
    }
    if (!f(m)) break;
    if (m.end > m.start) {
      pos = m.end;
    } else {
      if (m.end >= text.size()) break;
      pos = base::utf8::next_char_start(text, m.end);
    }
  }
  return {};
}

}  // namespace folimo::engine
