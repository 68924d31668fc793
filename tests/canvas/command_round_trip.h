#pragma once
// Test helper: a command run once, undone and redone, with the document compared byte for byte with its
// state before the command (after the undo) and after it (after the redo).

#include <gtest/gtest.h>

#include <functional>

#include "canvas/tool_controller.h"
#include "doc_compare.h"

inline void ExpectUndoRedoRoundTrip(CToolController& controller, const CDocument& doc,
                                    const std::function<void()>& command)
{
    const TDocState before = Capture(doc);
    command();
    const TDocState after = Capture(doc);
    ASSERT_FALSE(SameDocument(before, after)) << "the command changed nothing";
    ASSERT_NE(controller.Undo(), 0);
    EXPECT_TRUE(SameDocument(before, Capture(doc))) << "after undo";
    ASSERT_NE(controller.Redo(), 0);
    EXPECT_TRUE(SameDocument(after, Capture(doc))) << "after redo";
}
