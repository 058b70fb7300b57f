/*
 * Evaluates an integer expression by recursive descent while reading it, without building a tree.
 * sum calls product, product calls atom, and atom goes back to sum for parentheses, max arguments
 * and indices, which gives the usual precedence. Names are resolved through the LengthContext
 * callbacks. A failure travels up as nullopt, with its message in the caller's error string.
 */
#include "length_expr.h"

#include <cctype>

namespace zeltfx {

namespace {

class Parser {
 public:
  Parser(std::string_view s, const LengthContext& ctx, std::string& error)
      : s_(s), ctx_(ctx), error_(error) {}

  std::optional<std::int64_t> run() {
    auto v = sum();
    skip();
    // A complete value followed by more text is an error: "4 5" parses 4 and then reports "5" as
    // unexpected.
    if (v && at_ < s_.size()) return fail("unexpected \"" + std::string(s_.substr(at_)) + "\"");
    return v;
  }

 private:
  std::optional<std::int64_t> fail(const std::string& what) {
    // Keeps the first message, so a later failure cannot hide the cause. This relies on
    // eval_length clearing the string beforehand.
    if (error_.empty()) error_ = what;
    return std::nullopt;
  }
  void skip() {
    while (at_ < s_.size() && s_[at_] == ' ') ++at_;
  }
  bool eat(char c) {
    skip();
    if (at_ < s_.size() && s_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  std::string name() {
    skip();
    std::size_t start = at_;
    while (at_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[at_])) || s_[at_] == '_'))
      ++at_;
    return std::string(s_.substr(start, at_ - start));
  }

  // Works from left to right: 10 - 3 - 2 becomes 7, then 5.
  std::optional<std::int64_t> sum() {
    auto v = product();
    while (v) {
      if (eat('+')) {
        auto r = product();
        if (!r) return r;
        *v += *r;
      } else if (eat('-')) {
        auto r = product();
        if (!r) return r;
        *v -= *r;
      } else {
        break;
      }
    }
    return v;
  }

  // Also from left to right, so truncation happens at each step: 7 / 2 * 2 gives 3 * 2 = 6, not 7.
  std::optional<std::int64_t> product() {
    auto v = atom();
    while (v) {
      char op = 0;
      if (eat('*')) op = '*';
      else if (eat('/')) op = '/';
      else if (eat('%')) op = '%';
      else break;
      auto r = atom();
      if (!r) return r;
      if (op == '*') {
        *v *= *r;
      } else if (*r == 0) {
        return fail("division by zero");
      } else {
        *v = op == '/' ? *v / *r : *v % *r;
      }
      // Values stay far below 2^62: every operand is a 32-bit value or a
      // product of at most three of them divided down.
      if (*v > (std::int64_t{1} << 62) || *v < -(std::int64_t{1} << 62))
        return fail("length out of range");
    }
    return v;
  }

  std::optional<std::int64_t> atom() {
    skip();
    if (eat('(')) {
      auto v = sum();
      if (v && !eat(')')) return fail("missing )");
      return v;
    }
    // The sign applies to the next atom only, so -7 % 4 is (-7) % 4 = -3.
    if (eat('-')) {
      auto v = atom();
      if (v) *v = -*v;
      return v;
    }
    if (at_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[at_]))) {
      std::int64_t v = 0;
      while (at_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[at_])))
        v = v * 10 + (s_[at_++] - '0');
      return v;
    }
    const std::string n = name();
    if (n.empty()) return fail("expected a value");
    if (n == "max") {
      if (!eat('(')) return fail("max needs (");
      auto a = sum();
      // An empty a already has its message and is passed on as it is; only a missing comma needs a
      // new one.
      if (!a || !eat(',')) return a ? fail("max needs two values") : a;
      auto b = sum();
      if (!b || !eat(')')) return b ? fail("missing )") : b;
      return *a > *b ? *a : *b;
    }
    // Like max, these words are reserved: without a parenthesis they fail instead of being looked
    // up as parameters.
    if (n == "width" || n == "height") {
      if (!eat('(')) return fail(n + " needs (");
      const std::string arg = name();
      if (!eat(')')) return fail("missing )");
      auto v = ctx_.size(arg, n == "height");
      if (!v) return fail("no bitmap named " + arg);
      return v;
    }
    // The index is a full expression, so r[n - 1] works.
    if (eat('[')) {
      auto index = sum();
      if (!index || !eat(']')) return index ? fail("missing ]") : index;
      auto v = ctx_.element(n, *index);
      if (!v) return fail(n + " has no element " + std::to_string(*index));
      return v;
    }
    auto v = ctx_.value(n);
    if (!v) return fail("no parameter named " + n);
    return v;
  }

  std::string_view s_;
  const LengthContext& ctx_;
  std::string& error_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<std::int64_t> eval_length(std::string_view expr, const LengthContext& ctx,
                                        std::string& error) {
  error.clear();
  return Parser(expr, ctx, error).run();
}

}  // namespace zeltfx
