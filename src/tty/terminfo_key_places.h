// The places of terminfo's key capabilities in the terminal library's table of strings,
// in its order (term.h's, which compiled entries share): the entry's keys are read by
// their places, not looked up by name. The extended keys an entry may add (kUP5 ...) come
// after these and are not among them. The places are the library's own; its test holds
// each to the name the library gives it.
#pragma once

#include <cstdint>
#include <string_view>

namespace tabscope {

struct KeyPlace {
  uint16_t place;
  std::string_view name;
};

inline constexpr KeyPlace kKeyPlaces[] = {
    {55, "kbs"},   {56, "ktbc"},  {57, "kclr"},  {58, "kctab"}, {59, "kdch1"}, {60, "kdl1"},
    {61, "kcud1"}, {62, "krmir"}, {63, "kel"},   {64, "ked"},   {65, "kf0"},   {66, "kf1"},
    {67, "kf10"},  {68, "kf2"},   {69, "kf3"},   {70, "kf4"},   {71, "kf5"},   {72, "kf6"},
    {73, "kf7"},   {74, "kf8"},   {75, "kf9"},   {76, "khome"}, {77, "kich1"}, {78, "kil1"},
    {79, "kcub1"}, {80, "kll"},   {81, "knp"},   {82, "kpp"},   {83, "kcuf1"}, {84, "kind"},
    {85, "kri"},   {86, "khts"},  {87, "kcuu1"}, {139, "ka1"},  {140, "ka3"},  {141, "kb2"},
    {142, "kc1"},  {143, "kc3"},  {148, "kcbt"}, {158, "kbeg"}, {159, "kcan"}, {160, "kclo"},
    {161, "kcmd"}, {162, "kcpy"}, {163, "kcrt"}, {164, "kend"}, {165, "kent"}, {166, "kext"},
    {167, "kfnd"}, {168, "khlp"}, {169, "kmrk"}, {170, "kmsg"}, {171, "kmov"}, {172, "knxt"},
    {173, "kopn"}, {174, "kopt"}, {175, "kprv"}, {176, "kprt"}, {177, "krdo"}, {178, "kref"},
    {179, "krfr"}, {180, "krpl"}, {181, "krst"}, {182, "kres"}, {183, "ksav"}, {184, "kspd"},
    {185, "kund"}, {186, "kBEG"}, {187, "kCAN"}, {188, "kCMD"}, {189, "kCPY"}, {190, "kCRT"},
    {191, "kDC"},  {192, "kDL"},  {193, "kslt"}, {194, "kEND"}, {195, "kEOL"}, {196, "kEXT"},
    {197, "kFND"}, {198, "kHLP"}, {199, "kHOM"}, {200, "kIC"},  {201, "kLFT"}, {202, "kMSG"},
    {203, "kMOV"}, {204, "kNXT"}, {205, "kOPT"}, {206, "kPRV"}, {207, "kPRT"}, {208, "kRDO"},
    {209, "kRPL"}, {210, "kRIT"}, {211, "kRES"}, {212, "kSAV"}, {213, "kSPD"}, {214, "kUND"},
    {216, "kf11"}, {217, "kf12"}, {218, "kf13"}, {219, "kf14"}, {220, "kf15"}, {221, "kf16"},
    {222, "kf17"}, {223, "kf18"}, {224, "kf19"}, {225, "kf20"}, {226, "kf21"}, {227, "kf22"},
    {228, "kf23"}, {229, "kf24"}, {230, "kf25"}, {231, "kf26"}, {232, "kf27"}, {233, "kf28"},
    {234, "kf29"}, {235, "kf30"}, {236, "kf31"}, {237, "kf32"}, {238, "kf33"}, {239, "kf34"},
    {240, "kf35"}, {241, "kf36"}, {242, "kf37"}, {243, "kf38"}, {244, "kf39"}, {245, "kf40"},
    {246, "kf41"}, {247, "kf42"}, {248, "kf43"}, {249, "kf44"}, {250, "kf45"}, {251, "kf46"},
    {252, "kf47"}, {253, "kf48"}, {254, "kf49"}, {255, "kf50"}, {256, "kf51"}, {257, "kf52"},
    {258, "kf53"}, {259, "kf54"}, {260, "kf55"}, {261, "kf56"}, {262, "kf57"}, {263, "kf58"},
    {264, "kf59"}, {265, "kf60"}, {266, "kf61"}, {267, "kf62"}, {268, "kf63"}, {355, "kmous"}};

}  // namespace tabscope
