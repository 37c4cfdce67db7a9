// The terminfo string language (what tparm and tputs do), for the capability strings the
// output engine sends: parameters put in by the string's own program (%p1 %d %i %? ...),
// and padding ($<5>) dropped, as terminals on a pseudo-terminal or a modern console
// need none. Pure code, so that every string can be expanded without the library.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tabscope {

// `cap` with the parameters `params` (p1, p2, ... in order) put in and its padding
// dropped. A malformed string gives what it gives up to the fault; missing parameters
// count as 0.
std::string expand_cap(std::string_view cap, std::initializer_list<int> params = {});

// A parameterized string made ready once for the many expansions of a session: one
// that only puts its parameters in as decimals (%p1 %p2 %d %i, %% and plain text, as
// the moves and erasures of every entry we know do) keeps its pieces, so that an
// expansion's length is known without making it, and it goes straight onto the output;
// any other string is expanded by expand_cap each time. Either way the bytes are those
// of expand_cap(cap, {a, b}). A string of the other kind is kept as a view: the caller
// keeps it alive as long as this object.
class ParamCap {
 public:
  // No string: the entry has none.
  ParamCap() = default;
  explicit ParamCap(std::string_view cap);

  bool empty() const { return !simple_ && general_.empty(); }
  // The length of the expansion for parameters `a` and `b`; inline, as a move weighs
  // several of them.
  [[gnu::always_inline]] std::size_t length(int a, int b = 0) const {
    if (!simple_) return general_length(a, b);
    std::size_t n = text_size_;
    for (uint8_t i = 0; i < slot_count_; ++i) n += decimal_length(value(slots_[i], a, b));
    return n;
  }
  // Appends the expansion for `a` and `b` to `out`.
  void append_to(std::string& out, int a, int b = 0) const;

 private:
  // A parameter put in after the text before it (up to `text_end`): parameter `param`
  // (0 for %p1) plus what %i added before it.
  struct Slot {
    uint8_t text_end;
    uint8_t param;
    uint8_t added;
  };
  static constexpr std::size_t kMostText = 24;
  static constexpr std::size_t kMostSlots = 4;

  bool compile(std::string_view cap);
  std::size_t general_length(int a, int b) const;
  [[gnu::always_inline]] static int value(const Slot& slot, int a, int b) {
    return (slot.param == 0 ? a : slot.param == 1 ? b : 0) + slot.added;
  }
  // How many characters `value` takes in decimal.
  [[gnu::always_inline]] static std::size_t decimal_length(int value) {
    unsigned magnitude =
        value < 0 ? 0U - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    std::size_t n = value < 0 ? 2 : 1;
    for (; magnitude >= 10; magnitude /= 10) ++n;
    return n;
  }

  std::string_view general_;  // the string, when it is not of the simple kind
  bool simple_ = false;
  std::array<char, kMostText> text_{};  // the plain text, padding dropped
  uint8_t text_size_ = 0;
  std::array<Slot, kMostSlots> slots_{};
  uint8_t slot_count_ = 0;
};

}  // namespace tabscope
