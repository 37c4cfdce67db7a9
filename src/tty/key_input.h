// The keys in what a terminal sends, in the order they were typed: key sequences as
// KeySequences splits them, characters as terminal_keys decodes them, and a lone ESC
// as Escape once no more bytes have come within the escape delay. Pure code: the bytes
// and the time are handed in by the terminal's reader.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>
#include <vector>

#include "tty/key_sequences.h"
#include "tty/terminal_keys.h"

namespace tabscope {

class KeyInput {
 public:
  using Clock = std::chrono::steady_clock;
  // How long bytes that may begin a longer sequence wait for the rest.
  static constexpr std::chrono::milliseconds kEscapeDelay{25};

  // `named`: the terminal's key table; `utf8`: whether the locale is UTF-8.
  KeyInput(std::vector<NamedSequence> named, bool utf8);

  // Takes the bytes of one read, made at `now`.
  void feed(std::string_view bytes, Clock::time_point now);
  // The next key typed, or nullopt when none is complete. At or after deadline() the
  // bytes held back are taken as they stand.
  std::optional<int> next(Clock::time_point now);
  // When the bytes held back must be settled; nullopt when none are held.
  std::optional<Clock::time_point> deadline() const;
  // Whether a key or bytes held back wait to be taken.
  bool holds_input() const { return next_key_ < keys_.size() || sequences_.waiting(); }
  // Forgets every key not yet taken, and the bytes held back.
  void discard();

 private:
  // Turns the pieces split off into keys.
  void take_pieces();

  KeySequences sequences_;
  bool utf8_;
  Utf8Keys utf8_keys_;
  // The keys not yet taken, from next_key_ on; those taken are dropped when more come
  // (mostly none are left by then: the terminal reads once all are taken).
  std::vector<int> keys_;
  std::size_t next_key_ = 0;
  std::vector<InputPiece> pieces_;  // kept from one read to the next, for its room
  Clock::time_point deadline_{};
};

}  // namespace tabscope
