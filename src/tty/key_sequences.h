// Splits the bytes a terminal sends into keys: a burst that begins with ESC is one key,
// named by the terminal's key table or else "some other key"; other bytes are handed on
// one by one to be read as characters. Pure code: the table comes from terminfo
// (tty/terminfo.h), the escape delay is kept by KeyInput (tty/key_input.h).
//
// Where a sequence ends is told by the key table (the longest sequence it names that the
// input begins with) and by the shapes terminals send, whichever is longer: CSI (ESC [,
// parameter and intermediate bytes, one final byte), SS3 (ESC O, a final byte), a
// control string (ESC P, ESC ], ESC X, ESC ^, ESC _ up to BEL or ESC \), ESC ESC before
// any of these (Alt), or ESC and one character (Alt and that key); an X10 mouse report
// is ESC [ M and three bytes, unless the table names ESC [ M as a key of its own. The
// bytes are scanned once however they are split into reads, and a sequence longer than
// kMaxKept keeps only what tells where it ends.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tabscope {

// A sequence the terminal's key table names, and its key code.
struct NamedSequence {
  NamedSequence(std::string_view sequence, int key) : bytes(sequence), code(key) {}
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
  // The most bytes of one unfinished sequence kept back.
  static constexpr std::size_t kMaxKept = 4096;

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
  void discard();

 private:
  void split(std::vector<InputPiece>& out, bool final);
  void shorten();
  // The length of the key at the start of `s` (which begins with ESC), or 0 when more
  // bytes are needed to tell; `final`: no more bytes will come. Notes how far the shape
  // of an unfinished one was scanned.
  std::size_t escape_length(std::string_view s, bool final);
  int code_of(std::string_view sequence) const;
  // Calls `visit` with each named sequence that begins with ESC and may begin `s` or be
  // begun by it, in the table's order within a chain, until it returns true.
  template <class Visit>
  void visit_candidates(std::string_view s, Visit visit) const;

  // Chains of the table's sequences that begin with ESC: those of three bytes or more
  // by their two bytes after ESC, the shorter ones in a chain of their own; so a key
  // looks at the few sequences it may be, not the hundred an entry names.
  static constexpr std::size_t kChains = 256;
  static constexpr std::size_t kShortChain = kChains;
  static std::size_t chain_of(std::string_view s);
  // Made when the first sequence comes: a run that never sees one pays nothing for them.
  void make_chains();

  std::vector<NamedSequence> named_;
  std::array<int32_t, kChains + 1> chain_heads_;  // each chain's first, -1 where empty
  std::vector<int32_t> chain_next_;               // each sequence's next in its chain, or -1
  bool chained_ = false;                          // the chains are made
  // The code of each single control byte the table names (00h-1Fh, then 7Fh), or
  // kKeyOther: a typed control key is looked up, not searched for.
  std::array<int, 33> control_codes_;
  bool utf8_;
  bool x10_mouse_;           // ESC [ M begins a mouse report
  std::string pending_;      // the bytes of an unfinished sequence, or none
  std::size_t scanned_ = 0;  // how much of it was scanned without finding its end
  bool overlong_ = false;    // some of it was dropped: it is a key of no use
};

}  // namespace tabscope
