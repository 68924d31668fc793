#pragma once
// Slots that switch something on and off: each call flips what its read gives, a second call flips it back.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ui/main_window.h"

struct TToggleCase {
    void (MainWindow::*slot)();
    std::function<bool()> read;
};

inline void ExpectEachSlotTogglesTwice(MainWindow& window, const std::vector<TToggleCase>& cases)
{
    int i = 0;
    for (const TToggleCase& c : cases) {
        SCOPED_TRACE(i++);
        const bool start = c.read();
        (window.*c.slot)();
        EXPECT_NE(c.read(), start);
        (window.*c.slot)();
        EXPECT_EQ(c.read(), start);
    }
}
