// Splits the bytes a terminal sends into keys: a burst that begins with ESC is one key,
// named by the terminal's key table or else "some other key"; other bytes are handed on
// one by one to be read as characters. Pure code: the table comes from terminfo
// (tty/terminfo.h), the escape delay is kept by KeyInput (tty/key_input.h).
//
// Where a sequence ends is told first by the key table (the longest sequence it names
// that the input begins with) and otherwise by the shapes terminals send: CSI (ESC [,
// parameter and intermediate bytes, one final byte), SS3 (ESC O, a final byte), a
// control string (ESC P, ESC ], ESC X, ESC ^, ESC _ up to BEL or ESC \), ESC ESC before
// any of these (Alt), or ESC and one character (Alt and that key).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tabscope {

// A sequence the terminal's key table names, and its key code.
struct NamedSequence {
  std::string bytes;
  int code;
};

// One unit of the input: a whole key, or one byte of the characters typed.
struct InputPiece {
  enum Kind { kKey, kByte } kind;
  int value;  // the key code, or the byte
  bool operator==(const InputPiece&) const = default;
};

class KeySequences {
 public:
  // `named`: the terminal's key table (sequences that begin with ESC, and single control
  // bytes such as DEL for Backspace); `utf8`: whether an Alt-typed character may take
  // several bytes.
  KeySequences(std::vector<NamedSequence> named, bool utf8);

  // Takes the bytes just read and appends what they complete to `out`, in order. Bytes
  // that may still grow into a longer sequence are kept back.
  void feed(std::string_view bytes, std::vector<InputPiece>& out);
  // Whether bytes are kept back: wait the escape delay for more, then call flush().
  bool waiting() const { return !pending_.empty(); }
  // No more bytes came in time: what is kept back is taken as it stands (a lone ESC is
  // Escape, anything longer one key).
  void flush(std::vector<InputPiece>& out);
  // Forgets the bytes kept back.
  void discard() { pending_.clear(); }

 private:
  void split(std::vector<InputPiece>& out, bool final);
  // The length of the key at the start of `s` (which begins with ESC), or 0 when more
  // bytes are needed to tell; `final`: no more bytes will come.
  std::size_t escape_length(std::string_view s, bool final) const;
  int code_of(std::string_view sequence) const;

  std::vector<NamedSequence> named_;
  bool utf8_;
  std::string pending_;
};

}  // namespace tabscope
