#include "tty/cap_params.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

namespace tabscope {

namespace {
constexpr int kParams = 9;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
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

  std::string run() {
    out_.reserve(cap_.size() + 8);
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
  // Skips $<...> (digits, '.', '*', '/' and one '>'), true if it was padding.
  bool padding() {
    if (at_ >= cap_.size() || cap_[at_] != '<') return false;
    std::size_t i = at_ + 1;
    while (i < cap_.size() &&
           (is_digit(cap_[i]) || cap_[i] == '.' || cap_[i] == '*' || cap_[i] == '/')) {
      ++i;
    }
    if (i >= cap_.size() || cap_[i] != '>' || i == at_ + 1) return false;
    at_ = i + 1;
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

  bool binary(char c) {
    static constexpr std::string_view kOps = "+-*/m&|^=<>AO";
    if (kOps.find(c) == std::string_view::npos) return false;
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
      char digits[16];
      const auto end = std::to_chars(digits, digits + sizeof digits, pop()).ptr;
      out_.append(digits, end);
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

}  // namespace tabscope
