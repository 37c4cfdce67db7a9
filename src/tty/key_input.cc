/*
 * Turns the terminal's bytes into a queue of key codes: feed() has them split into pieces,
 * take_pieces() decodes those, and next() hands out the keys, settling held-back bytes once the
 * queue is empty and their deadline reached.
 */
#include "tty/key_input.h"

#include <cstddef>
#include <utility>

namespace tabscope {

KeyInput::KeyInput(std::vector<NamedSequence> named, bool utf8)
    : sequences_(std::move(named), utf8), utf8_(utf8) {}

void KeyInput::feed(std::string_view bytes, Clock::time_point now) {
  keys_.erase(keys_.begin(), keys_.begin() + static_cast<std::ptrdiff_t>(next_key_));
  next_key_ = 0;
  sequences_.feed(bytes, pieces_);
  take_pieces();
  // Each read that leaves bytes waiting starts the delay anew: ESC at 0 ms, then '[' at 20 ms,
  // puts the deadline at 45 ms.
  if (sequences_.waiting()) deadline_ = now + kEscapeDelay;
}

std::optional<int> KeyInput::next(Clock::time_point now) {
  if (next_key_ == keys_.size() && sequences_.waiting() && now >= deadline_) {
    sequences_.flush(pieces_);
    take_pieces();
  }
  if (next_key_ == keys_.size()) return std::nullopt;
  return keys_[next_key_++];
}

std::optional<KeyInput::Clock::time_point> KeyInput::deadline() const {
  if (!sequences_.waiting()) return std::nullopt;
  return deadline_;
}

void KeyInput::discard() {
  keys_.clear();
  next_key_ = 0;
  sequences_.discard();
  utf8_keys_.reset();
}

void KeyInput::take_pieces() {
  for (const InputPiece& piece : pieces_) {
    if (piece.kind == InputPiece::kKey) {
      utf8_keys_.reset();  // a sequence breaks a character begun before it
      keys_.push_back(piece.value);
      continue;
    }
    const KeyRead read = utf8_ ? utf8_keys_.feed(static_cast<uint8_t>(piece.value))
                               : decode_character(static_cast<char32_t>(piece.value), false);
    if (read.kind == KeyRead::kKey) keys_.push_back(read.code);
  }
  // The splitter appends to pieces_, so pieces left here would become keys a second time.
  pieces_.clear();
}

}  // namespace tabscope
