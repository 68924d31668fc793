/*
 * Drives CDocumentBackup through WriteStep on a fake clock: a changed document is saved in small
 * steps, a change during a pass starts it over, and a failure ends backups for good. The usual
 * order is to make a change, let the backup notice it, move the clock by 60000 ms and call
 * WriteStep until the pass ends. PackAutoSave then joins the two files written, and the result is
 * opened and compared with the source document. The last test covers the small XML file that keeps
 * the document's path. Probe switch, part size and clock step are static, so tests that set them
 * also reset them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <tinyxml.h>

#include "core/util/file_system.h"
#include "fileio/packed_document.h"
#include "tests/fileio/auto_save_fixture.h"

namespace {

// kStep calls WriteStep and compares its result; the other operations only alter the state that
// the next kStep meets.
enum Op { kStep, kChange, kChange128, kUndo, kRedo, kActivity, kUnmodify, kProbeFails };

struct Step {
    Op op;
    int64_t advanceMs;  // the clock moves this far first
    int expected;       // WriteStep's result (kStep only)
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

// One-letter forms of the WriteStep results, so that a row of the tables below reads as a
// sequence.
constexpr int B = CDocumentBackup::kPassBegun, L = CDocumentBackup::kLayerWritten,
              D = CDocumentBackup::kPassComplete, N = CDocumentBackup::kNotDue, F = CDocumentBackup::kFailed;

TEST(DocumentBackup, StepTableOnFakeClock)
{
    // Times add up along a row. In the second case the first step notices the change at 0, 59999
    // is still too early and 1 more reaches 60000. In the activity case the change is old enough
    // at 60000, but the activity at 58000 is only 2000 old; 2999 more makes 4999, and the last 1
    // reaches the 5000 needed.
    const Case cases[] = {
        {"fresh history is never due", {{kStep, 0, N}, {kStep, 120000, N}, {kStep, 600000, N}}},
        {"due 60 s after the change was first noticed, then a pass of n + 2 calls",
         {{kChange, 0, 0}, {kStep, 0, N}, {kStep, 59999, N}, {kStep, 1, B}, {kStep, 0, L}, {kStep, 0, L},
          {kStep, 0, D}, {kStep, 0, N}, {kStep, 120000, N}}},
        {"a change mid-pass restarts it from the first layer",
         {{kChange, 0, 0}, {kStep, 0, N}, {kStep, 60000, B}, {kStep, 0, L}, {kChange, 0, 0}, {kStep, 0, B},
          {kStep, 0, L}, {kStep, 0, L}, {kStep, 0, D}}},
        {"an undo mid-pass restarts it",
         {{kChange, 0, 0}, {kStep, 0, N}, {kStep, 60000, B}, {kStep, 0, L}, {kUndo, 0, 0}, {kStep, 0, B}}},
        {"a redo mid-pass restarts it",
         {{kChange, 0, 0}, {kUndo, 0, 0}, {kStep, 0, N}, {kStep, 60000, B}, {kRedo, 0, 0}, {kStep, 0, B}}},
        {"an undo after a completed pass is a change",
         {{kChange, 0, 0}, {kStep, 0, N}, {kStep, 60000, B}, {kStep, 0, L}, {kStep, 0, L}, {kStep, 0, D},
          {kUndo, 0, 0}, {kStep, 0, N}, {kStep, 60000, B}}},
        {"128 steps between two checks are still a change",
         {{kChange, 0, 0}, {kStep, 0, N}, {kStep, 60000, B}, {kStep, 0, L}, {kStep, 0, L}, {kStep, 0, D},
          {kChange128, 0, 0}, {kStep, 0, N}, {kStep, 60000, B}}},
        {"activity within 5 s holds the pass back",
         {{kChange, 0, 0}, {kStep, 0, N}, {kStep, 58000, N}, {kActivity, 0, 0}, {kStep, 2000, N},
          {kStep, 2999, N}, {kStep, 1, B}}},
        {"an unmodified document is not due and drops its pass",
         {{kChange, 0, 0}, {kStep, 0, N}, {kStep, 60000, B}, {kStep, 0, L}, {kUnmodify, 0, 0}, {kStep, 0, N}}},
        {"a failed probe gives 4 once and nothing for good",
         {{kChange, 0, 0}, {kStep, 0, N}, {kStep, 60000, B}, {kProbeFails, 0, 0}, {kStep, 0, F},
          {kChange, 0, 0}, {kStep, 70000, N}, {kStep, 70000, N}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clock, folder and canvas are new for each case, so no case depends on the one before it.
        TFakeClock clock;
        TScratch scratch;
        TFakeCanvas canvas;
        const QString xml = scratch.Path("a.kvi"), bin = scratch.Path("a.kvibin");
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            // The clock moves before the operation, so an expected result belongs to the time
            // after the advance.
            clock.Advance(s.advanceMs);
            switch (s.op) {
            case kStep:
                EXPECT_EQ(canvas.backup.WriteStep(canvas.doc.doc, canvas.undo, xml, bin, false), s.expected)
                    << "step " << i;
                break;
            case kChange: canvas.Change(); break;
            case kChange128:
                // No WriteStep runs between these changes, so the backup sees only their sum.
                for (int k = 0; k < 128; ++k)
                    canvas.Change();
                break;
            case kUndo: canvas.undo.Undo(&canvas.doc.doc, nullptr); break;
            case kRedo: canvas.undo.Redo(&canvas.doc.doc, nullptr); break;
            case kActivity: canvas.backup.MarkActivity(); break;
            case kUnmodify: canvas.doc.doc.ClearModified(); break;
            case kProbeFails: CDocumentBackup::SetProbeFailsForTest(true); break;
            }
        }
        // The switch belongs to the class and not to the canvas, so it would carry over into the
        // next case. The loop uses only EXPECT_*, which does not return, so this line is reached
        // even after a mismatch.
        CDocumentBackup::SetProbeFailsForTest(false);
    }
}

// Runs one whole pass; the results in order.
std::vector<int> RunPass(TFakeCanvas& canvas, TFakeClock& clock, const QString& xml, const QString& bin)
{
    std::vector<int> results;
    // The caller must have made a change and called IsDue first; the wait counts from that notice,
    // and this advance completes it.
    clock.Advance(60000);
    // The limit keeps a pass that never finishes from hanging the test.
    for (int i = 0; i < 100; ++i) {
        const int r = canvas.backup.WriteStep(canvas.doc.doc, canvas.undo, xml, bin, false);
        results.push_back(r);
        // The result that ends the pass is already stored, so the last element tells how it ended.
        if (r != B && r != L)
            break;
    }
    return results;
}

TEST(DocumentBackup, PassPacksIntoTheSameDocument)
{
    // No layers is the edge case: the pass is then B, D, while three layers give B, L, L, L, D.
    for (int layers : {0, 3}) {
        SCOPED_TRACE(layers);
        TFakeClock clock;
        TScratch scratch;
        TFakeCanvas canvas(layers);
        canvas.Change();
        // Called for its effect: it makes the backup notice the change now, so that the 60 s start
        // here. The result does not matter.
        canvas.backup.IsDue(canvas.doc.doc, canvas.undo);
        const QString xml = scratch.Path("auto_save.kvi"), bin = scratch.Path("auto_save.kvibin");
        std::vector<int> expected{B};
        expected.insert(expected.end(), size_t(layers), L);
        expected.push_back(D);
        EXPECT_EQ(RunPass(canvas, clock, xml, bin), expected);

        const QString kvp = scratch.Path("auto_save.kvp");
        ASSERT_TRUE(PackAutoSave(xml, bin, kvp));
        EXPECT_TRUE(VerifyPackedDocument(kvp));
        TTestDocument back;
        TLoadOptions load;
        ASSERT_TRUE(back.doc.OpenKVP(kvp, load, nullptr));
        if (layers > 0) {
            // ASSERT and not EXPECT, because the loop below indexes the loaded layers by this
            // count.
            ASSERT_EQ(back.doc.GetLayerCount(), layers);
        }
        for (int i = 0; i < layers; ++i)
            EXPECT_EQ(CountDifferences(back.doc.GetLayers().GetAt(i)->GetTiles32(),
                                       canvas.doc.doc.GetLayers().GetAt(i)->GetTiles32()),
                      0);
        if (layers > 0) {
            // Must stop the test on null, as the next statement reads through the mask.
            ASSERT_NE(back.doc.GetLayers().GetAt(0)->GetMask(), nullptr);
            EXPECT_EQ(CountDifferences(back.doc.GetLayers().GetAt(0)->GetMask()->GetImage(),
                                       canvas.doc.doc.GetLayers().GetAt(0)->GetMask()->GetImage()),
                      0);
        }
    }
}

// A slow layer step ends inside the layer; its chunk is finished by later steps, and a change between two
// steps of one layer starts the pass over. Either way the packed result is the document.
TEST(DocumentBackup, LargeLayerSpreadsOverSteps)
{
    // The first run leaves the pass alone; the second alters layer 0 while it is being written.
    for (bool changeMidLayer : {false, true}) {
        SCOPED_TRACE(changeMidLayer);
        TFakeClock clock;
        TScratch scratch;
        TFakeCanvas canvas(2, 600);  // 25 tiles a layer
        // 600 pixels span 5 tiles of 128 each way, so 25 tiles in parts of 4 need 7 parts a layer.
        CDocumentBackup::SetPartTilesForTest(4);
        canvas.Change();
        canvas.backup.IsDue(canvas.doc.doc, canvas.undo);
        clock.Advance(60000);
        const QString xml = scratch.Path("auto_save.kvi"), bin = scratch.Path("auto_save.kvibin");
        TFakeClock::Step() = 30;  // every part outlasts the step budget
        std::vector<int> results;
        for (int i = 0; i < 200; ++i) {
            const int r = canvas.backup.WriteStep(canvas.doc.doc, canvas.undo, xml, bin, false);
            results.push_back(r);
            // Call 0 begins the pass, so call 3 is the third layer step, and with one part a step
            // layer 0 is still unfinished. Painting all of it makes any tile kept from before the
            // restart show up in the comparison at the end.
            if (changeMidLayer && i == 3) {
                PaintPattern(canvas.doc.doc.GetLayers().GetAt(0)->GetTiles32(), 0, 0, 600, 600, 5);
                canvas.Change();
            }
            if (r == D || r == F || r == N)
                break;
        }
        // Both static settings go back before the first ASSERT below, which would leave the test
        // and pass them on to later ones.
        TFakeClock::Step() = 0;
        CDocumentBackup::SetPartTilesForTest(0);
        ASSERT_EQ(results.back(), D);
        // Without splitting, two layers give 2 such results, or at most 4 with one restart, so
        // more than 4 shows that layers were split in both runs.
        EXPECT_GT(std::count(results.begin(), results.end(), L), 4);  // more steps than layers
        EXPECT_EQ(std::count(results.begin(), results.end(), B), changeMidLayer ? 2 : 1);
        const QString kvp = scratch.Path("auto_save.kvp");
        ASSERT_TRUE(PackAutoSave(xml, bin, kvp));
        TTestDocument back;
        TLoadOptions load;
        ASSERT_TRUE(back.doc.OpenKVP(kvp, load, nullptr));
        ASSERT_EQ(back.doc.GetLayerCount(), 2);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(CountDifferences(back.doc.GetLayers().GetAt(i)->GetTiles32(),
                                       canvas.doc.doc.GetLayers().GetAt(i)->GetTiles32()),
                      0);
        EXPECT_EQ(CountDifferences(back.doc.GetLayers().GetAt(0)->GetMask()->GetImage(),
                                   canvas.doc.doc.GetLayers().GetAt(0)->GetMask()->GetImage()),
                  0);
    }
}

TEST(DocumentBackup, BinaryPartThatCannotBeOpenedFailsForGood)
{
    TFakeClock clock;
    TScratch scratch;
    TFakeCanvas canvas;
    canvas.Change();
    canvas.backup.IsDue(canvas.doc.doc, canvas.undo);
    clock.Advance(60000);
    const QString missing = scratch.Path("no/such/folder/a.kvibin");
    // The folder does not exist, so the very first call of the pass fails and returns F in place
    // of B.
    EXPECT_EQ(canvas.backup.WriteStep(canvas.doc.doc, canvas.undo, scratch.Path("a.kvi"), missing, false), F);
    EXPECT_TRUE(canvas.backup.IsDisabled());
    canvas.Change();
    clock.Advance(120000);
    // A new change, two more minutes and a different path do not bring the backup back.
    EXPECT_EQ(canvas.backup.WriteStep(canvas.doc.doc, canvas.undo, scratch.Path("a.kvi"), scratch.Path("b"), false), N);
}

TEST(DocumentBackup, LayerWriteFailureDisables)
{
    TFakeClock clock;
    TScratch scratch;
    TFakeCanvas canvas;
    canvas.Change();
    canvas.backup.IsDue(canvas.doc.doc, canvas.undo);
    const QString xml = scratch.Path("a.kvi"), bin = scratch.Path("a.kvibin");
    clock.Advance(60000);
    // The pass has to begin before the fault is set, so that the failure falls on a layer step and
    // not on the opening.
    ASSERT_EQ(canvas.backup.WriteStep(canvas.doc.doc, canvas.undo, xml, bin, false), B);
    {
        // The inner block limits the fault object to this one call.
        TFaultAt fault(kFaultWrite, 0);
        EXPECT_EQ(canvas.backup.WriteStep(canvas.doc.doc, canvas.undo, xml, bin, false), F);
    }
    EXPECT_TRUE(canvas.backup.IsDisabled());
}

TEST(AutoSavePathXml, RoundTripAndDamagedFiles)
{
    TScratch scratch;
    const QString path = scratch.Path("auto_save_path.xml");
    // The first name needs both XML escaping and characters beyond ASCII. The null string may come
    // back as an empty one, since QString compares the two as equal.
    for (const QString& name : {QStringLiteral("/home/u/ページ & <1>.kvp"), QStringLiteral("Untitled"), QString()}) {
        ASSERT_TRUE(WriteAutoSavePathXml(path, name));
        EXPECT_EQ(ReadAutoSavePathXml(path), name);
    }
    // Text that does not parse, a foreign root element and an empty file all give "Untitled"; the
    // right root with nothing in it gives an empty name.
    struct Damaged {
        const char* text;
        const char* expected;
    } damaged[] = {
        {"not xml at all <", "Untitled"},
        {"<?xml version=\"1.0\"?><Other path=\"x\"/>", "Untitled"},
        {"<?xml version=\"1.0\"?><Kviapp/>", ""},
        {"", "Untitled"},
    };
    for (const Damaged& d : damaged) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(d.text);
        // Closing flushes the text to disk before ReadAutoSavePathXml opens the same path.
        f.close();
        EXPECT_EQ(ReadAutoSavePathXml(path), QString::fromUtf8(d.expected)) << d.text;
    }
    EXPECT_EQ(ReadAutoSavePathXml(scratch.Path("missing.xml")), QStringLiteral("Untitled"));
    // A failed write keeps the old file.
    ASSERT_TRUE(WriteAutoSavePathXml(path, QStringLiteral("old")));
    {
        // The fault hits the rename, and the name written before must still be read back
        // afterwards.
        TFaultAt fault(kFaultRename, 0);
        EXPECT_FALSE(WriteAutoSavePathXml(path, QStringLiteral("new")));
    }
    EXPECT_EQ(ReadAutoSavePathXml(path), QStringLiteral("old"));
}

}  // namespace
