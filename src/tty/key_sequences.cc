#include "tty/key_sequences.h"

#include <algorithm>
#include <utility>

#include "runtime/keys.h"

namespace tabscope {

namespace {
constexpr char kEsc = '\x1b';
constexpr char kBel = '\x07';

unsigned char at(std::string_view s, std::size_t i) {
  return static_cast<unsigned char>(s[i]);
}

bool is_final(unsigned char c) {
  return c >= 0x40 && c <= 0x7E;
}

// Each scanner below looks at `s` from `from` on: the bytes before it were seen by an
// earlier call that found the sequence unfinished, so a long one is scanned once.

// CSI and SS3: bytes from `lowest` to 3Fh (CSI: parameters and intermediates; SS3: the
// parameters a few terminals send for modifiers), then a final byte. A byte of neither
// kind ends the sequence before it (and is taken afresh). 0: the final byte is still
// to come.
std::size_t final_byte_length(std::string_view s, unsigned char lowest, std::size_t from) {
  for (std::size_t i = std::max<std::size_t>(2, from); i < s.size(); ++i) {
    const unsigned char c = at(s, i);
    if (c >= lowest && c <= 0x3F) continue;
    return is_final(c) ? i + 1 : i;
  }
  return 0;
}

// A control string (DCS, OSC, SOS, PM, APC): up to BEL or the string terminator ESC \.
// The byte before `from` is seen again: it may be the ESC of a terminator cut in two.
std::size_t control_string_length(std::string_view s, std::size_t from) {
  for (std::size_t i = std::max<std::size_t>(3, from) - 1; i < s.size(); ++i) {
    if (s[i] == kBel) return i + 1;
    if (s[i] != kEsc) continue;
    if (i + 1 == s.size()) return 0;
    return s[i + 1] == '\\' ? i + 2 : i;
  }
  return 0;
}

// One character from the start of `s` (not empty): in UTF-8 its lead byte and the
// continuation bytes that follow; a broken character ends at the byte that breaks it.
std::size_t character_length(std::string_view s, bool utf8) {
  const unsigned char lead = at(s, 0);
  if (!utf8 || lead < 0xC2 || lead > 0xF4) return 1;
  const std::size_t size = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  for (std::size_t i = 1; i < size; ++i) {
    if (i == s.size()) return 0;
    if ((at(s, i) & 0xC0) != 0x80) return i;
  }
  return size;
}

bool opens_control_string(char c) {
  return c == 'P' || c == ']' || c == 'X' || c == '^' || c == '_';
}

bool opens_sequence(char c) {
  return c == '[' || c == 'O' || opens_control_string(c);
}

// The length of the sequence the shape of `s` (which begins with ESC) makes, or 0 when
// it is not complete yet.
std::size_t shape_length(std::string_view s, bool utf8, std::size_t from) {
  if (s.size() < 2) return 0;
  const char opener = s[1];
  if (opener == '[') return final_byte_length(s, 0x20, from);
  if (opener == 'O') return final_byte_length(s, 0x30, from);
  if (opens_control_string(opener)) return control_string_length(s, from);
  if (opener == kEsc) {  // Alt with a key that sends a sequence, or Alt-Escape
    if (s.size() < 3) return 0;
    if (!opens_sequence(s[2])) return 2;
    const std::size_t inner = shape_length(s.substr(1), utf8, from == 0 ? 0 : from - 1);
    return inner == 0 ? 0 : inner + 1;
  }
  // Alt and a character
  const std::size_t ch = character_length(s.substr(1), utf8);
  return ch == 0 ? 0 : ch + 1;
}

// An X10 mouse report: ESC [ M and three bytes of any value (button, column, row).
constexpr std::string_view kX10Mouse = "\x1b[M";
constexpr std::size_t kX10MouseLength = 6;

bool is_control_byte(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

// Where a control byte's code stands in a table of them.
std::size_t control_slot(unsigned char c) {
  return c == 0x7F ? 32 : c;
}
}  // namespace

KeySequences::KeySequences(std::vector<NamedSequence> named, bool utf8)
    : named_(std::move(named)), utf8_(utf8), x10_mouse_(true) {
  control_codes_.fill(kKeyOther);
  // The first of the table's entries for a sequence names it, as code_of() finds it.
  for (auto n = named_.rbegin(); n != named_.rend(); ++n) {
    if (n->bytes.size() == 1 && is_control_byte(at(n->bytes, 0))) {
      control_codes_[control_slot(at(n->bytes, 0))] = n->code;
    } else if (n->bytes == kX10Mouse) {
      x10_mouse_ = n->code == kKeyOther;  // ESC [ M as a key of its own
    }
  }
}

// Taken last to first, each sequence goes in front of its chain: a chain is in the
// table's order, and the first of its entries for a sequence names it.
void KeySequences::make_chains() {
  chain_heads_.fill(-1);
  chain_next_.assign(named_.size(), -1);
  for (std::size_t i = named_.size(); i-- > 0;) {
    const std::string_view bytes = named_[i].bytes;
    if (bytes.empty() || bytes[0] != kEsc) continue;
    const std::size_t chain = bytes.size() < 3 ? kShortChain : chain_of(bytes);
    chain_next_[i] = chain_heads_[chain];
    chain_heads_[chain] = static_cast<int32_t>(i);
  }
  chained_ = true;
}

std::size_t KeySequences::chain_of(std::string_view s) {
  return (at(s, 1) * 31U + at(s, 2)) % kChains;
}

// A sequence of three bytes or more that begins `s` or that `s` begins shares its two
// bytes after ESC, and so its chain; shorter ones are few, and a short `s` is rare
// (an Escape alone, or a key split between reads): it looks at them all.
template <class Visit>
void KeySequences::visit_candidates(std::string_view s, Visit visit) const {
  if (s.size() < 3) {
    for (const NamedSequence& n : named_) {
      if (!n.bytes.empty() && n.bytes[0] == kEsc && visit(n)) return;
    }
    return;
  }
  for (const std::size_t chain : {kShortChain, chain_of(s)}) {
    for (int i = chain_heads_[chain]; i >= 0; i = chain_next_[i]) {
      if (visit(named_[i])) return;
    }
  }
}

void KeySequences::feed(std::string_view bytes, std::vector<InputPiece>& out) {
  pending_.append(bytes);
  split(out, false);
}

void KeySequences::flush(std::vector<InputPiece>& out) {
  split(out, true);
}

void KeySequences::discard() {
  pending_.clear();
  scanned_ = 0;
  overlong_ = false;
}

void KeySequences::split(std::vector<InputPiece>& out, bool final) {
  std::size_t done = 0;
  while (done < pending_.size()) {
    const std::string_view rest = std::string_view(pending_).substr(done);
    if (rest[0] != kEsc) {
      const unsigned char c = at(rest, 0);
      const int code = is_control_byte(c) ? control_codes_[control_slot(c)] : kKeyOther;
      out.push_back(code != kKeyOther ? InputPiece{InputPiece::kKey, code}
                                      : InputPiece{InputPiece::kByte, c});
      ++done;
      continue;
    }
    if (!chained_) make_chains();
    const std::size_t length = escape_length(rest, final);
    if (length == 0) break;
    out.push_back({InputPiece::kKey, overlong_ ? kKeyOther : code_of(rest.substr(0, length))});
    done += length;
    scanned_ = 0;
    overlong_ = false;
  }
  pending_.erase(0, done);
  if (pending_.size() > kMaxKept) shorten();
}

// What a sequence still unfinished needs of itself is its opening (up to ESC ESC and
// the opener), to know its shape, and its last byte (an ESC that may begin the string
// terminator); the bytes between only carry it on. They are dropped, and it ends as a
// key of no use.
void KeySequences::shorten() {
  constexpr std::size_t kOpening = 3;
  pending_.erase(kOpening, pending_.size() - kOpening - 1);
  scanned_ = pending_.size();
  overlong_ = true;
}

std::size_t KeySequences::escape_length(std::string_view s, bool final) {
  if (x10_mouse_ && s.substr(0, kX10Mouse.size()) == kX10Mouse) {
    if (s.size() >= kX10MouseLength) return kX10MouseLength;
    return final ? s.size() : 0;
  }
  std::size_t named = 0;
  bool may_grow = false;  // the input so far begins a longer named sequence
  visit_candidates(s, [&](const NamedSequence& n) {
    const std::string_view bytes = n.bytes;
    if (s.substr(0, bytes.size()) == bytes) {
      named = std::max(named, bytes.size());
    } else if (bytes.size() > s.size() && bytes.substr(0, s.size()) == s) {
      may_grow = true;
    }
    return false;
  });
  const std::size_t shape = shape_length(s, utf8_, scanned_);
  if (shape == 0) scanned_ = s.size();
  if (may_grow && !final) return 0;
  // A named sequence that an unfinished one begins with (the mouse's ESC [ <) does not
  // end it: the rest of it would be taken for typed characters.
  if (shape == 0) return final ? s.size() : 0;
  return std::max(named, shape);
}

int KeySequences::code_of(std::string_view sequence) const {
  int code = sequence == std::string_view(&kEsc, 1) ? kKeyEscape : kKeyOther;
  visit_candidates(sequence, [&](const NamedSequence& n) {
    if (n.bytes != sequence) return false;
    code = n.code;
    return true;
  });
  return code;
}

}  // namespace tabscope
