/*
 * Checks the undo history through its public calls: how a step is recorded, undone and redone,
 * which counters follow, and when old steps are dropped. A step is opened with BeginStep, filled
 * in and closed with CommitStep; StepBack and StepForward then move a cursor over a ring of slots,
 * each holding an undo record and a redo record. One fixture supplies small cheap steps, and a
 * second derives from it to build snapshots of exact byte sizes for the memory budget. The record
 * tests need no history and look at size, reset and validity alone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/image/dirty_grid.h"
#include "core/tile/tiled_image.h"
#include "document/document.h"
#include "document/undo/tile_snapshot.h"
#include "document/undo/undo_manager.h"

using namespace koru;

namespace {

// The member order matters: the history is built with a pointer to doc, and doc with context.
// Members are destroyed in reverse, so the history goes before the document it points to.
struct UndoHistoryTest : ::testing::Test {
    TDocumentContext context;
    CDocument doc{context};
    std::unique_ptr<CUndoManager> history = std::make_unique<CUndoManager>(&doc);
    CImageTile32 image;

    void SetUp() override
    {
        image.Resize(256, 128);
        image.SetPixel(3, 3, 0xFF112233);
    }

    // A plain 32-bit pixel step; tag goes into the record's index.
    void Push(int tag, std::unique_ptr<TTileSnapshot> snap = nullptr)
    {
        TUndoRecord* r = history->BeginStep();
        r->kind = 4;
        r->caption = "Brush";
        r->index = tag;
        r->rect = TRect(0, 0, 10, 10);
        if (!snap) {
            snap = std::make_unique<TTileSnapshot>(history->GetCompressMode());
            snap->CaptureRect(image, &r->rect);
        }
        r->snap32 = std::move(snap);
        history->CommitStep();
    }

    // Undoes everything that can be undone; the tags in the order they came back.
    std::vector<int> UndoAll()
    {
        // The index is read before the next StepBack, while the returned record is still the
        // current one. A null return ends the loop and means the cursor has reached the oldest
        // kept step.
        std::vector<int> tags;
        while (TUndoRecord* r = history->StepBack(&doc))
            tags.push_back(r->index);
        return tags;
    }
};

TEST_F(UndoHistoryTest, RingHolds128Steps)
{
    const int64_t edits = doc.GetEditCounter();
    for (int i = 0; i < 129; ++i)
        Push(i);
    // The 129th push wraps round and takes slot 0 from tag 0, so the count stays at 128 while the
    // position is 129 - 128 = 1.
    EXPECT_EQ(history->GetStepCount(), 128);
    EXPECT_EQ(history->GetPosition(), 1);
    EXPECT_EQ(history->GetSerial(), 1u + 129u);

    const std::vector<int> tags = UndoAll();
    ASSERT_EQ(tags.size(), 128u);
    EXPECT_EQ(tags.front(), 128);
    EXPECT_EQ(tags.back(), 1);  // the first step is gone: undo ends at the state after it
    EXPECT_FALSE(history->CanUndo());
    EXPECT_TRUE(history->CanRedo());
    // Losing a step to the ring doesn't lower the change count: 129 pushes less 128 undos leave 1,
    // so a fully undone history still reports a change.
    EXPECT_EQ(history->GetChangeCount(), 1);
    EXPECT_EQ(doc.GetEditCounter(), edits + 1);
    EXPECT_EQ(history->GetSerial(), 1u + 129u + 128u);
}

TEST_F(UndoHistoryTest, CursorMovesAndCounters)
{
    // P push, U undo, R redo, C clear.
    struct Case {
        const char* ops;
        // position is the slot after the newest step and stays put during undo and redo. pending
        // is zero or negative and tells how far the cursor lies behind it, so the cursor is at
        // position + pending.
        int steps, position, pending;
        bool canUndo, canRedo;
        int changes;
        uint64_t serial;
    };
    // In PPPUUP, three pushes give position 3 and two undos give pending -2. The last push lands
    // in slot 3 - 2 = 1, so steps and position become 2 and pending 0. The serial starts at 1 and
    // rises with each successful push, undo or redo, never falling: 1 + 6 = 7. Moves that find
    // nothing to do, and Clear, leave it alone.
    const Case cases[] = {
        {"", 0, 0, 0, false, false, 0, 1},
        {"U", 0, 0, 0, false, false, 0, 1},
        {"R", 0, 0, 0, false, false, 0, 1},
        {"PU", 1, 1, -1, false, true, 0, 3},
        {"PUR", 1, 1, 0, true, false, 1, 4},
        {"PURR", 1, 1, 0, true, false, 1, 4},
        {"PPU", 2, 2, -1, true, true, 1, 4},
        {"PPUU", 2, 2, -2, false, true, 0, 5},
        {"PPUUU", 2, 2, -2, false, true, 0, 5},
        {"PPPUUP", 2, 2, 0, true, false, 2, 7},
        {"PPUUC", 0, 0, 0, false, false, 0, 5},
        {"PPUUCP", 1, 1, 0, true, false, 1, 6},
    };
    for (const Case& c : cases) {
        // A fresh manager per row restarts the serial at 1; the document is shared by the rows.
        history = std::make_unique<CUndoManager>(&doc);
        int tag = 0;
        for (const char* op = c.ops; *op; ++op) {
            switch (*op) {
            case 'P': Push(tag++); break;
            case 'U': history->StepBack(&doc); break;
            case 'R': history->StepForward(); break;
            default: history->Clear(); break;
            }
        }
        SCOPED_TRACE(c.ops);
        EXPECT_EQ(history->GetStepCount(), c.steps);
        EXPECT_EQ(history->GetPosition(), c.position);
        EXPECT_EQ(history->GetPending(), c.pending);
        EXPECT_EQ(history->CanUndo(), c.canUndo);
        EXPECT_EQ(history->CanRedo(), c.canRedo);
        EXPECT_EQ(history->GetChangeCount(), c.changes);
        EXPECT_EQ(history->GetSerial(), c.serial);
    }
}

TEST_F(UndoHistoryTest, EditCounterFollowsTheCursor)
{
    const int64_t edits = doc.GetEditCounter();
    Push(0);
    Push(1);
    EXPECT_EQ(doc.GetEditCounter(), edits + 2);
    history->StepBack(&doc);
    history->StepBack(&doc);
    history->StepBack(&doc);  // nothing left: no move
    EXPECT_EQ(doc.GetEditCounter(), edits);
    history->StepForward();
    EXPECT_EQ(doc.GetEditCounter(), edits + 1);
    // Clear forgets the steps but doesn't undo them, so the document's edit counter must stay
    // where it was.
    history->Clear();
    EXPECT_EQ(doc.GetEditCounter(), edits + 1);
}

TEST_F(UndoHistoryTest, PushDiscardsAndFreesTheUndoneSteps)
{
    for (int i = 0; i < 128; ++i)
        Push(i);
    // 128 pushes fill the ring exactly, and the position wraps to 0. The two undos below therefore
    // cross the wrap, reaching slots 127 and then 126.
    ASSERT_EQ(history->GetPosition(), 0);
    for (int i = 0; i < 2; ++i) {
        TUndoRecord* redo = nullptr;
        ASSERT_NE(history->StepBack(&doc, &redo), nullptr);
        ASSERT_NE(redo, nullptr);
        // Gives the redo side something to hold; otherwise the null checks after the push would
        // pass without proving that anything was freed.
        redo->snap32 = std::make_unique<TTileSnapshot>(1);
        redo->snap32->CaptureRect(image, nullptr);
    }
    Push(500);
    // The older undone step's slot is reused; the other one holds nothing any more.
    EXPECT_EQ(history->GetStepCount(), 127);
    EXPECT_EQ(history->GetPosition(), 127);
    EXPECT_FALSE(history->CanRedo());
    EXPECT_EQ(history->UndoSide(126).index, 500);
    EXPECT_EQ(history->RedoSide(126).snap32, nullptr);
    EXPECT_EQ(history->UndoSide(127).snap32, nullptr);
    EXPECT_EQ(history->RedoSide(127).snap32, nullptr);
    EXPECT_EQ(history->UndoSide(127).GetMemorySize(), 0);

    const std::vector<int> tags = UndoAll();
    ASSERT_EQ(tags.size(), 127u);
    EXPECT_EQ(tags[0], 500);
    EXPECT_EQ(tags[1], 125);
    EXPECT_EQ(tags.back(), 0);
}

TEST_F(UndoHistoryTest, StepBackHandsOverTheValuesAndStepForwardTheRedoSide)
{
    TUndoRecord* r = history->BeginStep();
    r->kind = 8;
    r->caption = "Fill (Rect)";
    r->rect = TRect(1, 2, 3, 4);
    r->index = 5;
    r->value1 = 6;
    r->value7 = 7;
    r->num0 = 0.5;
    r->num7 = -2.25;
    r->intList = {1, 2, 3};
    r->frameAttr = 9;
    // Left without a capture, since the test looks only at whether the pointer is set.
    r->snap64 = std::make_unique<TTileSnapshot>(1);
    history->CommitStep();

    TUndoRecord* redo = nullptr;
    TUndoRecord* undo = history->StepBack(&doc, &redo);
    ASSERT_EQ(undo, &history->UndoSide(0));
    ASSERT_EQ(redo, &history->RedoSide(0));
    EXPECT_EQ(redo->kind, 8);
    EXPECT_EQ(redo->caption, "Fill (Rect)");
    EXPECT_EQ(redo->rect, TRect(1, 2, 3, 4));
    EXPECT_EQ(redo->index, 5);
    EXPECT_EQ(redo->value1, 6);
    EXPECT_EQ(redo->value7, 7);
    EXPECT_EQ(redo->num0, 0.5);
    EXPECT_EQ(redo->num7, -2.25);
    // Only the values: the state is the caller's to capture.
    EXPECT_TRUE(redo->intList.empty());
    EXPECT_EQ(redo->frameAttr, 0);
    EXPECT_EQ(redo->snap64, nullptr);
    EXPECT_NE(undo->snap64, nullptr);

    redo->snap64 = std::make_unique<TTileSnapshot>(1);
    EXPECT_EQ(history->StepForward(), redo);
    // A redo with nothing ahead returns null and moves nothing, so the StepBack that follows still
    // lands on the same step.
    EXPECT_EQ(history->StepForward(), nullptr);
    // The next undo captures afresh.
    ASSERT_EQ(history->StepBack(&doc, &redo), undo);
    EXPECT_EQ(redo->snap64, nullptr);
    EXPECT_EQ(redo->caption, "Fill (Rect)");
}

TEST(UndoRecordTest, SizeCountsEverySnapshotAndBuffer)
{
    CImageTile32 image;
    image.Resize(300, 300);
    TUndoRecord r;
    r.frameImage = std::make_unique<CImageTile32>();
    r.frameImage->Resize(512, 512);
    r.frameImage->TileAlloc(0, 0);
    r.frameImage->TileAlloc(3, 1);
    r.frameImage->SetTileValue(2, 2, 5);  // a value, no tile
    std::unique_ptr<TTileSnapshot>* snaps[] = {&r.snap64, &r.snap32, &r.snapMask, &r.snap8, &r.snap1};
    for (auto* s : snaps) {
        *s = std::make_unique<TTileSnapshot>(1);
        (*s)->CaptureRect(image, nullptr);
        ASSERT_EQ((*s)->GetSize(), 1024);
    }
    // The two allocated tiles cost 128 * 128 * 4 = 65,536 bytes each. The cell that has just a
    // value adds nothing, and the five snapshots add 1,024 each.
    EXPECT_EQ(r.GetMemorySize(), 2 * 65536 + 5 * 1024);
    r.intList.assign(1000, 0);
    // A lower bound, because a vector may reserve more than the 1,000 * 4 bytes in use.
    EXPECT_GE(r.GetMemorySize(), 2 * 65536 + 5 * 1024 + 4000);

    r.kind = 4;
    r.caption = "Brush";
    r.rect = TRect(1, 2, 3, 4);
    r.value3 = 8;
    r.num2 = 1.5;
    r.points.resize(3);
    r.Free();
    EXPECT_EQ(r.GetMemorySize(), 0);
    EXPECT_EQ(r.frameImage, nullptr);
    EXPECT_EQ(r.snapMask, nullptr);
    // A reused slot starts empty: nothing of the step before shows through.
    EXPECT_EQ(r.kind, 0);
    EXPECT_TRUE(r.caption.empty());
    EXPECT_TRUE(r.rect.IsEmpty());
    EXPECT_EQ(r.value3, 0);
    EXPECT_EQ(r.num2, 0.0);
    EXPECT_TRUE(r.points.empty());
}

TEST(UndoRecordTest, FailedCaptureMakesTheRecordInvalid)
{
    CImageTile8 image;
    image.Resize(128, 128);
    image.SetPixel(1, 1, 9);
    TUndoRecord r;
    EXPECT_TRUE(r.IsValid());
    r.snapMask = std::make_unique<TTileSnapshot>(1);
    FailSnapshotAllocationsForTest(1);
    // EXPECT rather than ASSERT, so that a failure here still reaches the next line. The forced
    // failure is set outside this test's objects and has to be switched off again.
    EXPECT_FALSE(r.snapMask->CaptureRect(image, nullptr));
    FailSnapshotAllocationsForTest(0);
    EXPECT_FALSE(r.IsValid());
    r.Free();
    EXPECT_TRUE(r.IsValid());
    // A record can also be invalid with no snapshot in it, and Free above has just shown that the
    // earlier failure doesn't stick.
    r.MarkInvalid();
    EXPECT_FALSE(r.IsValid());
}

// ---- Budget, with plain 32-bit pixel steps of exact sizes ----

struct UndoBudgetTest : UndoHistoryTest {
    static constexpr int kCols = 128;
    static constexpr int kRows = 46;
    static constexpr int kDetailed = 1024;  // the first cells, row by row
    static constexpr int64_t kRawEntry = 12 + 4 + 65536;

    CImageTile32 big;

    void SetUp() override
    {
        UndoHistoryTest::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so no snapshot is built from an
        // image that couldn't be sized.
        ASSERT_TRUE(big.Resize(kCols * 128, kRows * 128));
        for (int i = 0; i < kDetailed; ++i)
            big.TileAlloc(i % kCols, i / kCols)->Pixels()[0] = 1;
    }

    // A raw dirty-grid capture of the big image whose buffer is exactly bytes (a multiple of 1,024): n raw
    // tiles and m unallocated entries put the encoded length within the last 1,024 bytes.
    std::unique_ptr<TTileSnapshot> SnapshotOfSize(int64_t bytes)
    {
        // Whole tiles take up as much as they can and 12-byte entries fill the rest; the -1 keeps
        // the total below bytes. For 1,024, n = 1,019 / 65,552 = 0 and m = 1,019 / 12 = 84.
        const int64_t n = (bytes - 1 - 4) / kRawEntry;
        const int64_t m = (bytes - 1 - 4 - n * kRawEntry) / 12;
        EXPECT_LE(n, kDetailed);
        // The image has 5,888 cells, which leaves 4,864 for unallocated entries. A size whose
        // remainder needs more than that can't be built here, so check this when changing the
        // budget or the grid.
        EXPECT_LE(kDetailed + m, kCols * kRows);
        CDirtyGrid grid(big.Width(), big.Height(), 128);
        // Marking one pixel is enough to select its whole 128-pixel cell.
        for (int64_t i = 0; i < n; ++i)
            grid.MarkRect(int(i % kCols) * 128, int(i / kCols) * 128, 1, 1);
        for (int64_t i = kDetailed; i < kDetailed + m; ++i)
            grid.MarkRect(int(i % kCols) * 128, int(i / kCols) * 128, 1, 1);
        auto snap = std::make_unique<TTileSnapshot>(0);
        EXPECT_TRUE(snap->CaptureTiles(big, grid));
        EXPECT_EQ(snap->GetSize(), bytes);
        return snap;
    }
};

constexpr int64_t kHalf = CUndoManager::kMemoryBudget / 2;

TEST_F(UndoBudgetTest, StepsUpToTheBudgetStayAndOneByteMoreDrops)
{
    Push(0, SnapshotOfSize(kHalf));
    Push(1, SnapshotOfSize(kHalf));
    EXPECT_EQ(history->GetStepCount(), 2);  // exactly the budget
    EXPECT_EQ(history->GetMemorySize(), CUndoManager::kMemoryBudget);

    // The total would be the budget plus 1,024, so the oldest step goes, and with it half the
    // budget.
    Push(2, SnapshotOfSize(1024));
    EXPECT_EQ(history->GetStepCount(), 2);
    EXPECT_EQ(history->GetMemorySize(), kHalf + 1024);
    EXPECT_EQ(history->UndoSide(0).snap32, nullptr);  // the dropped step's memory is freed
    EXPECT_EQ(UndoAll(), (std::vector<int>{2, 1}));
}

TEST_F(UndoBudgetTest, RedoSideCounts)
{
    Push(0, SnapshotOfSize(kHalf));
    TUndoRecord* redo = nullptr;
    ASSERT_NE(history->StepBack(&doc, &redo), nullptr);
    redo->snap32 = SnapshotOfSize(1024);
    // The redo is needed: a step still undone would be discarded by the next push anyway, and the
    // test would say nothing about the budget. With it, the sum is half + 1,024 + half, and the
    // redo side's 1,024 bytes alone tip it over.
    ASSERT_NE(history->StepForward(), nullptr);
    Push(1, SnapshotOfSize(kHalf));
    EXPECT_EQ(history->GetStepCount(), 1);
    EXPECT_EQ(history->RedoSide(0).snap32, nullptr);
}

TEST_F(UndoBudgetTest, OversizedNewestStepSurvivesAlone)
{
    for (int i = 0; i < 3; ++i)
        Push(i, SnapshotOfSize(1024));
    // Dropping the three older steps can't bring the total within the budget, yet the newest step
    // is kept, so the last edit can still be undone.
    Push(3, SnapshotOfSize(CUndoManager::kMemoryBudget + 1024));
    EXPECT_EQ(history->GetStepCount(), 1);
    EXPECT_EQ(UndoAll(), (std::vector<int>{3}));
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(history->UndoSide(s).snap32, nullptr);
}

}  // namespace
