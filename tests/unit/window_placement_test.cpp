// Centring windows on the screen and on the mouse pointer.
#include <gtest/gtest.h>

#include "ui/window_placement.h"

namespace wxr {
namespace {

using screen::Point;
using screen::Rect;

TEST(WindowPlacement, CentredAndKeptOnTheScreen) {
    const Rect screenArea{0, 0, 1024, 768};
    EXPECT_EQ(CenteredOnScreen({5, 5, 400, 300}, screenArea), (Rect{312, 234, 400, 300}));
    EXPECT_EQ(CenteredOnScreen({5, 5, 1200, 900}, screenArea), (Rect{0, 0, 1200, 900}));   // never off the corner

    struct Case {
        Point cursor;
        Rect want;
    };
    const Case cases[] = {
        {{500, 400}, {300, 250, 400, 300}},   // centred on the pointer
        {{10, 10}, {0, 0, 400, 300}},         // pushed right and down
        {{1020, 760}, {624, 468, 400, 300}},  // pushed back left and up
        {{1020, 10}, {624, 0, 400, 300}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CenteredOnCursor({0, 0, 400, 300}, c.cursor, screenArea), c.want) << c.cursor.x << "," << c.cursor.y;
    // Wider than the screen: the left edge wins.
    EXPECT_EQ(CenteredOnCursor({0, 0, 1100, 300}, {500, 400}, screenArea), (Rect{0, 250, 1100, 300}));
}

}  // namespace
}  // namespace wxr
