/*
 * Turns the bytes of each read into a queue of key codes: feed() and the flush in next() both go
 * through take(), which appends in typing order.
 */
#include "tty/key_input.h"

#include <utility>

namespace tabscope {

KeyInput::KeyInput(std::vector<NamedSequence> named, bool utf8)
    : sequences_(std::move(named), utf8), utf8_(utf8) {}

void KeyInput::feed(std::string_view bytes, Clock::time_point now) {
  std::vector<InputPiece> pieces;
  sequences_.feed(bytes, pieces);
  take(pieces);
  // Each read that leaves bytes pending restarts the delay; a stale deadline_ is never consulted,
  // as its readers check waiting() first.
  if (sequences_.waiting()) deadline_ = now + kEscapeDelay;
}

std::optional<int> KeyInput::next(Clock::time_point now) {
  // Queued keys go out first; a lone ESC read at 0 ms becomes Escape from 25 ms on.
  if (keys_.empty() && sequences_.waiting() && now >= deadline_) {
    std::vector<InputPiece> pieces;
    sequences_.flush(pieces);
    take(pieces);
  }
  if (keys_.empty()) return std::nullopt;
  const int key = keys_.front();
  keys_.pop_front();
  return key;
}

std::optional<KeyInput::Clock::time_point> KeyInput::deadline() const {
  if (!sequences_.waiting()) return std::nullopt;
  return deadline_;
}

void KeyInput::discard() {
  keys_.clear();
  sequences_.discard();
  // Otherwise a character half read before the discard could join bytes typed after it.
  utf8_keys_.reset();
}

void KeyInput::take(const std::vector<InputPiece>& pieces) {
  for (const InputPiece& piece : pieces) {
    if (piece.kind == InputPiece::kKey) {
      utf8_keys_.reset();  // a sequence breaks a character begun before it
      keys_.push_back(piece.value);
      continue;
    }
    const KeyRead read = utf8_ ? utf8_keys_.feed(static_cast<uint8_t>(piece.value))
                               : decode_character(static_cast<char32_t>(piece.value), false);
    if (read.kind == KeyRead::kKey) keys_.push_back(read.code);
  }
}

}  // namespace tabscope
