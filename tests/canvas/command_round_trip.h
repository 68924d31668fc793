#pragma once
// Test helper: a command run once as exactly one undo step, undone and redone, with the document compared
// byte for byte with its state before the command (after the undo) and after it (after the redo).

#include <gtest/gtest.h>

#include <functional>

#include "canvas/tool_controller.h"
#include "doc_compare.h"
#include "document/undo/undo_manager.h"

// adjustRedone, when given, may mend a field of the redone state that the redo sets apart from the command.
inline void ExpectUndoRedoRoundTrip(CToolController& controller, const CDocument& doc,
                                    const std::function<void()>& command,
                                    const std::function<void(TDocState&)>& adjustRedone = nullptr)
{
    const TDocState before = Capture(doc);
    const int steps = controller.GetUndoManager()->GetStepCount();
    command();
    ASSERT_EQ(controller.GetUndoManager()->GetStepCount(), steps + 1) << "one undo step";
    const TDocState after = Capture(doc);
    ASSERT_FALSE(SameDocument(before, after)) << "the command changed nothing";
    ASSERT_NE(controller.Undo(), 0);
    EXPECT_TRUE(SameDocument(before, Capture(doc))) << "after undo";
    ASSERT_NE(controller.Redo(), 0);
    TDocState redone = Capture(doc);
    if (adjustRedone)
        adjustRedone(redone);
    EXPECT_TRUE(SameDocument(after, redone)) << "after redo";
}
