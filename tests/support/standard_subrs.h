// The standard subroutines of a Type 1 font in the assembler's text: 0 to 2 for flex, 3 for
// hint replacement, and 4, the hint subroutine that calls the subroutine named on the stack.
#pragma once

namespace wxr::test {

#define WXR_TEST_FLEX_AND_REPLACEMENT_SUBRS                        \
    "@subr 0\n3 0 callothersubr pop pop setcurrentpoint return\n" \
    "@subr 1\n0 1 callothersubr return\n"                          \
    "@subr 2\n0 2 callothersubr return\n"                          \
    "@subr 3\nreturn\n"

// Subroutines 0 to 3.
inline constexpr const char* kFlexAndReplacementSubrs = WXR_TEST_FLEX_AND_REPLACEMENT_SUBRS;
// Subroutines 0 to 4.
inline constexpr const char* kStandardSubrs =
    WXR_TEST_FLEX_AND_REPLACEMENT_SUBRS "@subr 4\n1 3 callothersubr pop callsubr return\n";

#undef WXR_TEST_FLEX_AND_REPLACEMENT_SUBRS

}  // namespace wxr::test
