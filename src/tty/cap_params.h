// The terminfo string language (what tparm and tputs do), for the capability strings the
// output engine sends: parameters put in by the string's own program (%p1 %d %i %? ...),
// and padding ($<5>) dropped, as terminals on a pseudo-terminal or a modern console
// need none. Pure code, so that every string can be expanded without the library.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tabscope {

// `cap` with the parameters `params` (p1, p2, ... in order) put in and its padding
// dropped. A malformed string gives what it gives up to the fault; missing parameters
// count as 0.
std::string expand_cap(std::string_view cap, std::initializer_list<int> params = {});

// A parameterized string made ready once for the many expansions of a session: one
// that only puts its parameters in, each as a decimal or a character, offset by %i or by
// a constant added or taken away (%p1 %p2 %d %c %i %{n}%+ %{n}%- %'c'%+, %% and plain
// text, as the moves, erasures and repeats of every entry we know do), keeps its pieces,
// so that an expansion's length is known without making it, and it is written straight
// onto the output; any other string is expanded by expand_cap each time. Either way the
// bytes are those of expand_cap(cap, {a, b}). A string of the other kind is kept as a
// view: the caller keeps it alive as long as this object.
class ParamCap {
 public:
  // No string: the entry has none.
  ParamCap() = default;
  explicit ParamCap(std::string_view cap);

  bool empty() const { return !simple_ && general_.empty(); }
  // Whether write() can make the expansion (else append_to, through expand_cap).
  bool simple() const { return simple_; }
  // The length of the expansion for parameters `a` and `b`; inline, as a move weighs
  // several of them.
  [[gnu::always_inline]] std::size_t length(int a, int b = 0) const {
    if (!simple_) return general_length(a, b);
    // The moves have one parameter or two: those without a loop.
    if (slot_count_ == 0) return text_size_;
    std::size_t n = text_size_ + slot_length(slots_[0], a, b);
    if (slot_count_ == 1) return n;
    n += slot_length(slots_[1], a, b);
    for (uint8_t i = 2; i < slot_count_; ++i) n += slot_length(slots_[i], a, b);
    return n;
  }
  // The fewest bytes any expansion takes (each parameter puts in one at least); 1 for a
  // string of the other kind, which may take any number.
  std::size_t least_length() const { return simple_ ? text_size_ + slot_count_ : 1; }
  // The room write() needs, whatever the parameters.
  static constexpr std::size_t kMostWritten = 24 + 4 * 11 + 8;
  // A simple string's expansion for `a` and `b` written at `out`, which has room for
  // kMostWritten bytes; where it ends.
  [[gnu::always_inline]] char* write(char* out, int a, int b = 0) const {
    uint8_t from = 0;
    for (uint8_t i = 0; i < slot_count_; ++i) {
      out = copy_text(out, from, slots_[i].text_end);
      const int v = value(slots_[i], a, b);
      if (slots_[i].character) {
        *out++ = v == 0 ? '\x80' : static_cast<char>(v);  // as expand_cap sends a NUL
      } else {
        out = write_decimal(out, v);
      }
      from = slots_[i].text_end;
    }
    return copy_text(out, from, text_size_);
  }
  // Appends the expansion for `a` and `b` to `out`, of either kind.
  void append_to(std::string& out, int a, int b = 0) const;

 private:
  // A parameter put in after the text before it (up to `text_end`): parameter `param`
  // (0 for %p1) plus `added` (what %i added before it and the constant), as a decimal
  // or as the character of that number.
  struct Slot {
    uint8_t text_end;
    uint8_t param;
    bool character;
    int added;
  };
  static constexpr std::size_t kMostText = 24;
  static constexpr std::size_t kMostSlots = 4;
  // A piece of text goes out as one word of 8 bytes where it fits: write() may store up
  // to 8 bytes past the expansion's end, and text_ holds 8 bytes more than its text.
  static constexpr std::size_t kOverhang = 8;
  static_assert(kMostWritten >= kMostText + kMostSlots * 11 + kOverhang);

  bool compile(std::string_view cap);
  bool compile_slot(std::string_view cap, std::size_t& at, int added);
  std::size_t general_length(int a, int b) const;
  [[gnu::always_inline]] static int value(const Slot& slot, int a, int b) {
    return (slot.param == 0 ? a : slot.param == 1 ? b : 0) + slot.added;
  }
  [[gnu::always_inline]] static std::size_t slot_length(const Slot& slot, int a, int b) {
    return slot.character ? 1 : decimal_length(value(slot, a, b));
  }
  [[gnu::always_inline]] char* copy_text(char* out, uint8_t from, uint8_t to) const {
    if (to - from <= static_cast<int>(kOverhang)) {
      std::memcpy(out, text_.data() + from, kOverhang);
      return out + (to - from);
    }
    for (uint8_t i = from; i < to; ++i) *out++ = text_[i];
    return out;
  }
  // How many characters `value` takes in decimal; the few digits of a screen's numbers
  // without a loop.
  [[gnu::always_inline]] static std::size_t decimal_length(int value) {
    auto magnitude = static_cast<unsigned>(value);
    if (magnitude < 10) return 1;
    if (magnitude < 100) return 2;
    std::size_t n = value < 0 ? 2 : 1;
    if (value < 0) magnitude = 0U - magnitude;
    for (; magnitude >= 10; magnitude /= 10) ++n;
    return n;
  }
  // `value` in decimal at `out` (at most 11 characters); where it ends.
  [[gnu::always_inline]] static char* write_decimal(char* out, int value) {
    auto magnitude = static_cast<unsigned>(value);
    if (magnitude < 10) {
      *out = static_cast<char>('0' + magnitude);
      return out + 1;
    }
    if (magnitude < 100) {
      out[0] = static_cast<char>('0' + magnitude / 10);
      out[1] = static_cast<char>('0' + magnitude % 10);
      return out + 2;
    }
    if (value < 0) {
      *out++ = '-';
      magnitude = 0U - magnitude;
    }
    char digits[10];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    while (n > 0) *out++ = digits[--n];
    return out;
  }

  std::string_view general_;  // the string, when it is not of the simple kind
  bool simple_ = false;
  std::array<char, kMostText + kOverhang> text_{};  // the plain text, padding dropped
  uint8_t text_size_ = 0;
  std::array<Slot, kMostSlots> slots_{};
  uint8_t slot_count_ = 0;
};

// A colour string (setaf, setab) made ready for the sixteen colours: one simple string
// (as ParamCap has it), or a text, a choice among simple strings by
// "%?%p1%{n}%<%t...%e...%;" (the first whose bound the colour is below, else the last),
// and a text, as the entries with more than eight colours have it. The choices no colour
// below sixteen takes are passed over. Any other string is not ready, and goes through
// expand_cap. The bytes are those of expand_cap(cap, {c}).
class ColorCap {
 public:
  static constexpr int kColors = 16;

  ColorCap() = default;
  explicit ColorCap(std::string_view cap);

  bool ready() const { return count_ > 0; }
  // The expansion for colour `c` (0 to 15), when ready().
  std::string expand(int c) const;

 private:
  static constexpr std::size_t kMostChoices = 3;
  bool compile(std::string_view cap);
  bool add(std::string_view before, std::string_view choice, std::string_view after, int below);

  std::array<ParamCap, kMostChoices> choices_;
  std::array<int, kMostChoices> below_{};  // choice i serves the colours below below_[i]
  uint8_t count_ = 0;
};

}  // namespace tabscope
