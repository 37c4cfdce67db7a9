#include "tty/terminal_keys.h"

#include <string_view>
#include <utility>

#include "base/cp437.h"
#include "runtime/keys.h"

namespace tabscope {

namespace {
KeyRead key(int code) {
  return {KeyRead::kKey, code};
}

// The key capabilities of the keys with a code of their own; the keypad's corners (a1 a3
// c1 c3) count as the keys they stand for.
constexpr std::pair<std::string_view, int> kNamedKeys[] = {
    {"kcuu1", kKeyUp},     {"kcud1", kKeyDown},   {"kent", kKeyEnter},   {"kcub1", kKeyLeft},
    {"kcuf1", kKeyRight},  {"kpp", kKeyPageUp},   {"ka3", kKeyPageUp},   {"knp", kKeyPageDown},
    {"kc3", kKeyPageDown}, {"khome", kKeyHome},   {"ka1", kKeyHome},     {"kend", kKeyEnd},
    {"kc1", kKeyEnd},      {"kich1", kKeyInsert}, {"kdch1", kKeyDelete}, {"kbs", kKeyBackspace},
};
constexpr int kFunctionKeys = 63;
}  // namespace

int special_key_code(std::string_view capability) {
  // kf1 ... kf63 (kf0 is a key of its own on a few terminals, without a code), most of
  // an entry's keys, first.
  if (capability.size() > 2 && capability.substr(0, 2) == "kf") {
    int n = 0;
    for (const char c : capability.substr(2)) {
      if (c < '0' || c > '9') return kKeyOther;
      n = n * 10 + (c - '0');
    }
    if (capability[2] != '0' && n >= 1 && n <= kFunctionKeys) return kKeyFunction + n;
    return kKeyOther;
  }
  for (const auto& [name, code] : kNamedKeys) {
    // The second letter tells most names apart before they are compared whole.
    if (capability.size() > 1 && capability[1] == name[1] && capability == name) return code;
  }
  return kKeyOther;
}

KeyRead decode_character(char32_t ch, bool utf8) {
  if (ch == U'\n' || ch == U'\r') return key(kKeyEnter);
  if (ch < 0x80) return key(static_cast<int>(ch));
  if (!utf8) return key(kKeyOther);
  // A character whose glyph stands for a control byte (U+2190 for ESC) is typed, not a
  // control key: those come only from the control bytes themselves.
  const auto byte = unicode_to_cp437(ch);
  if (!byte || *byte < 0x20 || *byte == 0x7F) return key(kKeyOther);
  return key(*byte);
}

KeyRead Utf8Keys::feed(uint8_t byte) {
  const std::optional<char32_t> ch = reader_.feed(byte);
  return ch ? decode_character(*ch, true) : KeyRead{};
}

}  // namespace tabscope
