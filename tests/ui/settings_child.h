#pragma once
// Readers of settings files that a hostile value could crash, run in a child process: GoogleTest's
// threadsafe death-test style re-runs the test from its start in a new process, up to the check, which
// must end that process normally.

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

// "key=@Variant(...)" holding a list nested depth times: Qt's variant reader recurses once per level, so
// a deep one overflows its stack.
inline QByteArray NestedVariantLine(const char* key, int depth = 200000)
{
    static const QByteArray kLevel = "\\0\\0\\0\\t\\0\\0\\0\\x1";  // a list of one variant
    QByteArray line = QByteArray(key) + "=@Variant(";
    line.reserve(line.size() + kLevel.size() * depth + 8);
    for (int i = 0; i < depth; ++i)
        line += kLevel;
    return line + "\\0\\0\\0\\x2\\0\\0\\0\\x1)\n";
}

// Runs check in a child process. It returns an empty text when everything held, else what failed, which
// the child prints before it exits with 1; a crash fails the test too.
inline void ExpectInChildProcess(const std::function<std::string()>& check)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string failure = check();
            if (!failure.empty())
                std::fprintf(stderr, "%s\n", failure.c_str());
            std::fflush(stderr);
            std::_Exit(failure.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
