#pragma once
// A test whose work must end in a kill: the work runs in a child (a death test, which runs the test from its
// start again), which takes the parent's data home from the environment key and makes no folder of its own
// (it is killed, so nothing would remove one). The work kills itself with SIGKILL once it got where it should;
// before that it returns why it could not.

#include <QtGlobal>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

inline void ExpectKilledChild(const char* homeKey, const std::function<std::string()>& work)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string failure = work();
            std::fprintf(stderr, "%s\n", failure.c_str());
            std::fflush(stderr);
            std::_Exit(1);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    qunsetenv(homeKey);
}
