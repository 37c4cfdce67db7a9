#include "tty/cap_params.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdio>

namespace tabscope {

namespace {
constexpr int kParams = 9;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Where padding ($<...>: digits, '.', '*', '/' and one '>') that follows the '$' before
// `at` ends; 0 when what follows is no padding.
std::size_t padding_end(std::string_view cap, std::size_t at) {
  if (at >= cap.size() || cap[at] != '<') return 0;
  std::size_t i = at + 1;
  while (i < cap.size() && (is_digit(cap[i]) || cap[i] == '.' || cap[i] == '*' || cap[i] == '/')) {
    ++i;
  }
  if (i >= cap.size() || cap[i] != '>' || i == at + 1) return 0;
  return i + 1;
}

void append_decimal(std::string& out, int value) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// The evaluation of one string: the parameters, the stack and the variables.
class Expansion {
 public:
  Expansion(std::string_view cap, std::initializer_list<int> params) : cap_(cap) {
    int i = 0;
    for (const int p : params) {
      if (i < kParams) params_[i++] = p;
    }
  }

  // The expansion fits the string's own small buffer mostly: no reserve, no allocation.
  std::string run() {
    while (at_ < cap_.size()) {
      const char c = cap_[at_++];
      if (c == '$' && padding()) continue;
      if (c != '%') {
        out_ += c;
      } else if (at_ < cap_.size()) {
        percent(cap_[at_++]);
      }
    }
    return out_;
  }

 private:
  // Skips $<...>, true if it was padding.
  bool padding() {
    const std::size_t end = padding_end(cap_, at_);
    if (end == 0) return false;
    at_ = end;
    return true;
  }

  int pop() {
    if (depth_ == 0) return 0;
    const int v = stack_[--depth_];
    return v;
  }
  // A string pushes a few values at most; one that pushes more loses the deepest.
  void push(int v) {
    if (depth_ == stack_.size()) {
      std::copy(stack_.begin() + 1, stack_.end(), stack_.begin());
      --depth_;
    }
    stack_[depth_++] = v;
  }

  void percent(char c) {
    switch (c) {
      case '%':
        out_ += '%';
        return;
      case 'c':
        character();
        return;
      case 'p':
        param();
        return;
      case 'P':
        store();
        return;
      case 'g':
        fetch();
        return;
      case '\'':
        char_constant();
        return;
      case '{':
        int_constant();
        return;
      case 'l':
        pop();
        push(0);
        return;  // only numbers are passed: no string has a length
      case 'i':
        ++params_[0];
        ++params_[1];
        return;
      case '?':
      case ';':
        return;
      case 't':
        if (pop() == 0) skip_to_else();
        return;
      case 'e':
        skip_to_end();
        return;
      case '!':
        push(!pop());
        return;
      case '~':
        push(~pop());
        return;
      default:
        break;
    }
    if (binary(c)) return;
    --at_;
    format();
  }

  static bool is_binary(char c) {
    switch (c) {
      case '+':
      case '-':
      case '*':
      case '/':
      case 'm':
      case '&':
      case '|':
      case '^':
      case '=':
      case '<':
      case '>':
      case 'A':
      case 'O':
        return true;
      default:
        return false;
    }
  }

  bool binary(char c) {
    if (!is_binary(c)) return false;
    const int b = pop();
    const int a = pop();
    switch (c) {
      case '+':
        push(a + b);
        break;
      case '-':
        push(a - b);
        break;
      case '*':
        push(a * b);
        break;
      case '/':
        push(b == 0 ? 0 : a / b);
        break;
      case 'm':
        push(b == 0 ? 0 : a % b);
        break;
      case '&':
        push(a & b);
        break;
      case '|':
        push(a | b);
        break;
      case '^':
        push(a ^ b);
        break;
      case '=':
        push(a == b);
        break;
      case '<':
        push(a < b);
        break;
      case '>':
        push(a > b);
        break;
      case 'A':
        push(a && b);
        break;
      case 'O':
        push(a || b);
        break;
      default:
        break;
    }
    return true;
  }

  // A NUL would end the string on its way out: it goes as 80h, as the library sends it.
  void character() {
    const int c = pop();
    out_ += c == 0 ? '\x80' : static_cast<char>(c);
  }

  void param() {
    if (at_ < cap_.size() && cap_[at_] >= '1' && cap_[at_] <= '9') push(params_[cap_[at_] - '1']);
    ++at_;
  }
  int* variable() {
    if (at_ >= cap_.size()) return nullptr;
    const char v = cap_[at_++];
    if (v >= 'a' && v <= 'z') return &dynamic_[v - 'a'];
    if (v >= 'A' && v <= 'Z') return &static_[v - 'A'];
    return nullptr;
  }
  void store() {
    const int v = pop();
    if (int* var = variable()) *var = v;
  }
  void fetch() {
    const int* var = variable();
    push(var ? *var : 0);
  }
  void char_constant() {
    if (at_ < cap_.size()) push(static_cast<unsigned char>(cap_[at_++]));
    if (at_ < cap_.size() && cap_[at_] == '\'') ++at_;
  }
  void int_constant() {
    int v = 0;
    bool negative = at_ < cap_.size() && cap_[at_] == '-';
    if (negative) ++at_;
    while (at_ < cap_.size() && is_digit(cap_[at_])) v = v * 10 + (cap_[at_++] - '0');
    if (at_ < cap_.size() && cap_[at_] == '}') ++at_;
    push(negative ? -v : v);
  }

  // A false %t: on to the matching %e (its else part) or %; at this depth.
  void skip_to_else() { skip(true); }
  // The end of a then part: on past the matching %;.
  void skip_to_end() { skip(false); }
  void skip(bool stop_at_else) {
    int depth = 0;
    while (at_ < cap_.size()) {
      if (cap_[at_++] != '%' || at_ >= cap_.size()) continue;
      const char c = cap_[at_++];
      if (c == '?') {
        ++depth;
      } else if (c == ';') {
        if (depth-- == 0) return;
      } else if (c == 'e' && stop_at_else && depth == 0) {
        return;
      }
    }
  }

  // %[[:]flags][width[.precision]][doxXs]: printf of the value on the stack.
  void format() {
    if (at_ < cap_.size() && cap_[at_] == 'd') {  // the common case, without printf
      ++at_;
      append_decimal(out_, pop());
      return;
    }
    std::string spec = "%";
    if (at_ < cap_.size() && cap_[at_] == ':') ++at_;
    while (at_ < cap_.size() &&
           std::string_view("-+# ").find(cap_[at_]) != std::string_view::npos) {
      spec += cap_[at_++];
    }
    while (at_ < cap_.size() && (is_digit(cap_[at_]) || cap_[at_] == '.')) spec += cap_[at_++];
    if (at_ >= cap_.size()) return;
    const char conv = cap_[at_++];
    if (std::string_view("doxX").find(conv) == std::string_view::npos) {
      if (conv == 's') pop();  // no string parameters: nothing to print
      return;
    }
    spec += conv;
    std::array<char, 64> text{};
    const int n = std::snprintf(text.data(), text.size(), spec.c_str(), pop());
    if (n > 0)
      out_.append(text.data(), std::min<std::size_t>(static_cast<std::size_t>(n), text.size() - 1));
  }

  std::string_view cap_;
  std::size_t at_ = 0;
  std::array<int, kParams> params_{};
  std::array<int, 26> dynamic_{};
  std::array<int, 26> static_{};
  std::array<int, 16> stack_{};
  std::size_t depth_ = 0;
  std::string out_;
};
}  // namespace

std::string expand_cap(std::string_view cap, std::initializer_list<int> params) {
  return Expansion(cap, params).run();
}

ParamCap::ParamCap(std::string_view cap) {
  if (cap.empty()) return;
  simple_ = compile(cap);
  if (!simple_) general_ = cap;
}

// Reads `cap` as Expansion::run would, keeping its text and where each parameter goes
// in; false at anything else of the language, or when the pieces do not fit.
bool ParamCap::compile(std::string_view cap) {
  int added = 0;  // what the %i so far added to %p1 and %p2
  for (std::size_t at = 0; at < cap.size();) {
    const char c = cap[at++];
    if (c == '$') {
      if (const std::size_t end = padding_end(cap, at)) {
        at = end;
        continue;
      }
    }
    if (c != '%' || (at < cap.size() && cap[at] == '%')) {
      if (c == '%') ++at;
      if (text_size_ == kMostText) return false;
      text_[text_size_++] = c;
    } else if (at == cap.size()) {
      break;  // a '%' that ends the string puts nothing in
    } else if (cap[at] == 'i') {
      if (added == UINT8_MAX) return false;  // more than a string of ours holds
      ++at;
      ++added;
    } else if (!compile_slot(cap, at, added)) {
      return false;
    }
  }
  return true;
}

namespace {
// A small constant at `at` (after "%{" digits "}", or "%'" a character "'"), moving `at`
// past it; -1 for anything else.
int small_constant(std::string_view cap, std::size_t& at) {
  if (cap.substr(at, 2) == "%'" && cap.size() >= at + 4 && cap[at + 3] == '\'') {
    const int v = static_cast<unsigned char>(cap[at + 2]);
    at += 4;
    return v;
  }
  if (cap.substr(at, 2) != "%{") return -1;
  std::size_t i = at + 2;
  int v = 0;
  for (; i < cap.size() && is_digit(cap[i]) && i < at + 6; ++i) v = v * 10 + (cap[i] - '0');
  if (i == at + 2 || i >= cap.size() || cap[i] != '}') return -1;
  at = i + 1;
  return v;
}
}  // namespace

// "%pN", a constant added or taken away if any, then "%d" or "%c", from the 'p' at `at`;
// false where it is not that.
bool ParamCap::compile_slot(std::string_view cap, std::size_t& at, int added) {
  if (slot_count_ == kMostSlots || cap.size() < at + 2 || cap[at] != 'p' || cap[at + 1] < '1' ||
      cap[at + 1] > '9') {
    return false;
  }
  const auto param = static_cast<uint8_t>(cap[at + 1] - '1');
  std::size_t i = at + 2;
  int offset = param < 2 ? added : 0;
  if (const int k = small_constant(cap, i); k >= 0) {
    if (cap.substr(i, 2) == "%+") {
      offset += k;
    } else if (cap.substr(i, 2) == "%-") {
      offset -= k;
    } else {
      return false;
    }
    i += 2;
  }
  if (cap.substr(i, 2) != "%d" && cap.substr(i, 2) != "%c") return false;
  slots_[slot_count_++] = {text_size_, param, cap[i + 1] == 'c', offset};
  at = i + 2;
  return true;
}

std::size_t ParamCap::general_length(int a, int b) const {
  return expand_cap(general_, {a, b}).size();
}

void ParamCap::append_to(std::string& out, int a, int b) const {
  if (!simple_) {
    out += expand_cap(general_, {a, b});
    return;
  }
  std::array<char, kMostWritten> made;
  out.append(made.data(), write(made.data(), a, b));
}

namespace {
// Where "%" `code` is in `s` from `from`, reading it as the language does (a doubled '%'
// is text); npos if nowhere. For ';', the one that closes the choice open at `from`.
std::size_t find_code(std::string_view s, char code, std::size_t from = 0) {
  int depth = 0;
  for (std::size_t i = from; i + 1 < s.size(); ++i) {
    if (s[i] != '%') continue;
    const char c = s[++i];
    if (code == ';' && c == '?') ++depth;
    if (c == code && (code != ';' || depth-- == 0)) return i - 1;
  }
  return std::string_view::npos;
}
}  // namespace

ColorCap::ColorCap(std::string_view cap) {
  if (!compile(cap)) count_ = 0;
}

// One choice, for the colours below `below`: its string, the text before and after it
// with the choice's own between, which must be simple.
bool ColorCap::add(std::string_view before, std::string_view choice, std::string_view after,
                   int below) {
  std::array<char, 64> text;
  if (count_ == kMostChoices || before.size() + choice.size() + after.size() > text.size()) {
    return false;
  }
  char* end = std::copy(before.begin(), before.end(), text.data());
  end = std::copy(choice.begin(), choice.end(), end);
  end = std::copy(after.begin(), after.end(), end);
  choices_[count_] = ParamCap(std::string_view(text.data(), end - text.data()));
  if (!choices_[count_].simple()) return false;  // it would keep a view of `text`
  below_[count_++] = below;
  return true;
}

// The pieces of `cap`, each choice checked by ParamCap, which takes no %? %t %e %; in it.
bool ColorCap::compile(std::string_view cap) {
  const std::size_t open = find_code(cap, '?');
  if (open == std::string_view::npos) return add(cap, {}, {}, INT_MAX);
  const std::string_view before = cap.substr(0, open);
  std::string_view rest = cap.substr(open + 2);
  const std::size_t close = find_code(rest, ';');
  if (close == std::string_view::npos || before.find('%') != std::string_view::npos) return false;
  const std::string_view after = rest.substr(close + 2);
  if (after.find('%') != std::string_view::npos) return false;
  rest = rest.substr(0, close);
  constexpr std::string_view kTest = "%p1%{";
  constexpr std::string_view kThen = "}%<%t";
  int below = 0;
  while (below < kColors && rest.substr(0, kTest.size()) == kTest) {
    std::size_t at = kTest.size();
    for (below = 0; at < rest.size() && at < kTest.size() + 4 && is_digit(rest[at]); ++at) {
      below = below * 10 + (rest[at] - '0');
    }
    if (at == kTest.size() || rest.substr(at, kThen.size()) != kThen) return false;
    const std::size_t part = at + kThen.size();
    const std::size_t end = find_code(rest, 'e', part);
    if (end == std::string_view::npos) return false;
    if (!add(before, rest.substr(part, end - part), after, below)) return false;
    rest = rest.substr(end + 2);
  }
  // Past a bound of sixteen the rest is for colours never asked for.
  return below >= kColors || add(before, rest, after, INT_MAX);
}

std::string ColorCap::expand(int c) const {
  uint8_t i = 0;
  while (i + 1 < count_ && c >= below_[i]) ++i;
  std::array<char, ParamCap::kMostWritten> made;
  return {made.data(), choices_[i].write(made.data(), c)};
}

}  // namespace tabscope
