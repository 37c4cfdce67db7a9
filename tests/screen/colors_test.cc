#include "screen/colors.h"

#include <gtest/gtest.h>

namespace tabscope {
namespace {

struct ColorCase {
  const char* text;
  int standard;  // -1: the pair keeps its earlier setting
  int enhanced;
};

// Each string is applied over settings whose pairs are 1Eh/5Ah ("E+/B" style numbers),
// so that "kept" is visible.
ColorSettings marked() {
  ColorSettings s = ColorSettings::start();
  read_color_string("14/1,10/5", s);
  return s;
}

TEST(ColorString, AttributesOfThePairs) {
  const ColorCase cases[] = {
      {"N/W", 0x70, -1},          {"B+/N", 0x09, -1},         {"G+/N", 0x0A, -1},
      {"BG+/N,N/BG", 0x0B, 0x30}, {"N/BG,BG+/N", 0x30, 0x0B}, {"R+/N", 0x0C, -1},
      {"RB+/N", 0x0D, -1},        {"GR+/N", 0x0E, -1},        {"W+/N", 0x0F, -1},
      {"W/N", 0x07, -1},          {"W/N,N/W", 0x07, 0x70},    {"N/W,W/N", 0x70, 0x07},
      {"w/b", 0x17, -1},          {"W/B", 0x17, -1},          {"W/B+", 0x9F, -1},
      {"", 0x07, 0x70},           {"   ", 0x07, 0x70},        {"I", 0x70, -1},
      {"+W/N", 0x0F, -1},         {"GB/N", 0x03, -1},         {"BR*/N", 0x85, -1},
      {"X/W", 0x00, -1},          {"U/N", 0x00, -1},          {"7/1", 0x17, -1},
      {"15/9", 0x9F, -1},         {"3/B", 0x13, -1},          {"W/N/R,,N/W", 0x07, -1},
      {"?!#/%", 0x00, -1},        {",N/W", 0x1E, 0x70},
  };
  for (const ColorCase& c : cases) {
    ColorSettings s = marked();
    // Taken before the string is read, these are the values expected wherever the case says -1.
    const uint8_t kept_standard = pair_attribute(s.standard, false);
    const uint8_t kept_enhanced = pair_attribute(s.enhanced, false);
    read_color_string(c.text, s);
    EXPECT_EQ(pair_attribute(s.standard, false), c.standard < 0 ? kept_standard : c.standard)
        << '"' << c.text << '"';
    EXPECT_EQ(pair_attribute(s.enhanced, false), c.enhanced < 0 ? kept_enhanced : c.enhanced)
        << '"' << c.text << '"';
  }
}

TEST(ColorString, EmptyRestoresStartValues) {
  // Commas with only blanks around them also count as empty: all settings are reset, whereas a
  // single empty part beside a filled one is merely skipped.
  for (const char* text : {"", " ", "  ,  "}) {
    ColorSettings s = marked();
    read_color_string(text, s);
    EXPECT_EQ(s, ColorSettings::start()) << '"' << text << '"';
    EXPECT_EQ(pair_attribute(s.unselected, false), 0x70);
  }
}

TEST(ColorString, UnselectedFollowsEnhancedUnlessGiven) {
  ColorSettings s = ColorSettings::start();
  read_color_string("W/N,GR+/B", s);
  EXPECT_EQ(s.unselected, s.enhanced);
  // The third and fourth parts are the border, red 4, and the background, green 2. The fifth sets
  // the unselected pair, which otherwise copies the enhanced one.
  read_color_string("W/N,GR+/B,R,G,N/W", s);
  EXPECT_EQ(pair_attribute(s.unselected, false), 0x70);
  EXPECT_EQ(pair_attribute(s.enhanced, false), 0x1E);
  EXPECT_EQ(s.border.bits, 4);
  EXPECT_EQ(s.background.bits, 2);
}

TEST(ColorString, UnderlineOnlyOnMonochrome) {
  ColorSettings s = ColorSettings::start();
  read_color_string("U/N", s);
  EXPECT_EQ(pair_attribute(s.standard, false), 0x00);
  // Monochrome uses foreground 1 for underline; in colour the same U gives black.
  EXPECT_EQ(pair_attribute(s.standard, true), 0x01);
}

TEST(ColorString, NeverReadsPastItsText) {
  // Every short string over a small alphabet, read where more colour text follows it in
  // memory: what follows must change nothing (and under the sanitizers, a string that
  // ends the buffer must not fault).
  const std::string alphabet = "NBGRW+*IUX 09,/a";
  // Sixteen characters in three places make 4096 strings.
  for (std::size_t a = 0; a < alphabet.size(); ++a) {
    for (std::size_t b = 0; b < alphabet.size(); ++b) {
      for (std::size_t c = 0; c < alphabet.size(); ++c) {
        const std::string text = {alphabet[a], alphabet[b], alphabet[c]};
        ColorSettings alone = ColorSettings::start();
        read_color_string(text, alone);
        // The added text holds letters, signs, a slash and a comma, so reading even one character
        // too far could change the result.
        const std::string followed = text + "R+/W*,GR";
        ColorSettings in_longer = ColorSettings::start();
        // The view covers just the first three characters, though the buffer goes on behind them.
        read_color_string(std::string_view(followed.data(), text.size()), in_longer);
        ASSERT_EQ(in_longer, alone) << '"' << text << '"';
      }
    }
  }
}

TEST(ColorString, ReadByTheCompilerAsAtRunTime) {
  // The program's scheme is read in constant expressions; the same reading at run time
  // (from a copy the compiler cannot see through) must agree.
  static constexpr ColorString kRead[] = {"BG+/N,N/BG", "N/BG,BG+/N", "RB+/N", "W/N,N/W", " "};
  for (const ColorString& read : kRead) {
    const std::string copy(read.text());
    ColorSettings at_start = ColorSettings::start();
    ColorSettings at_run = ColorSettings::start();
    read.apply_to(at_start);
    read_color_string(copy, at_run);
    EXPECT_EQ(at_start, at_run) << '"' << copy << '"';
  }
}

}  // namespace
}  // namespace tabscope
