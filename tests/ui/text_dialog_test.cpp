/*
 * Tests the text dialog, its font chooser and the two openers that edit a text layer or a text
 * object, with real widgets over a fake clock and, but for one test, a fake font list. DialogText
 * keeps its memory and font list in static state that outlives a dialog, so the fixture resets
 * both before each test. Values enter through setTextObject or the controls and are read back
 * through getTextObject, the memory or the preview layer, with previewTick called by hand. Where
 * code runs a modal dialog, the test swaps CanvasPrompts().exec for a lambda that plays the user,
 * and restores the saved one afterwards.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QMouseEvent>
#include <QComboBox>
#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <vector>

#include "app/qt_settings_store.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/main_window_host.h"
#include "core/util/display_scale.h"
#include "core/util/progress.h"
#include "objects/base/font_list.h"
#include "objects/base/material.h"
#include "objects/base/text_object.h"
#include "objects/base/text_renderer.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/dialogs/layer/dialog_text.h"
#include "ui/dialogs/layer/dialog_text_font.h"
#include "command_window.h"

namespace {

// In milliseconds. Tests move it by hand, so the preview's quiet time passes without waiting.
int64_t g_textDialogClock = 0;
int64_t TextDialogClock() { return g_textDialogClock; }

// The tests refer to these faces by position, 0 to 2. The face with the leading @ is the one that
// turns on vertical writing.
const std::vector<TFontRecord> kTextDialogFonts = {
    {QStringLiteral("Alpha Sans"), 0}, {QStringLiteral("@Beta Mincho"), 128}, {QStringLiteral("Gamma"), 0}};

// A text dialog over the fake font list, with the remembered values of a fresh run.
struct TextDialogFixture : ::testing::Test {
    CommandWindow w;
    TextDialogFixture()
    {
        // A fixed scale keeps pixel positions the same on every desktop.
        SetDisplayScale(1);
        DialogText::setFontListForTest(kTextDialogFonts);
        // The memory is static, so a default value is assigned here to keep one test's styles out
        // of the next.
        DialogText::memory() = TTextDialogMemory();
        g_textDialogClock = 100000;
        SetClockSourceForTest(&TextDialogClock);
    }
    // Only the clock is put back here; the font list and the memory are set anew by the next
    // fixture.
    ~TextDialogFixture() override { SetClockSourceForTest(nullptr); }
};

// The two edges differ in both width and colour, so an exchange of them can be seen. "Gamma" is
// entry 2 of the fake list, and the empty middle line has to survive the trip through the edit
// box.
CTextObject TextDialogSample()
{
    CTextObject t;
    t.lines = QStringList{QStringLiteral("first"), QString(), QStringLiteral("third")};
    t.SetFontFace(QStringLiteral("Gamma"), 0);
    t.unit = 1;
    t.size = 24.5;
    t.charSpacing = 3;
    t.lineSpacing = -2;
    t.align = 2;
    t.aa = false;
    t.bold = true;
    t.strike = true;
    t.colour = 0xFF123456u;
    // Angles are kept in radians: 45 degrees is about 0.785.
    t.angle = 45 * 2 * 3.14159265358979323846 / 360;
    t.edgeColour = 0xFF00FF00u;
    t.edgeWidth = 3;
    t.edgeColour2 = 0xFF0000FFu;
    t.edgeWidth2 = 5;
    return t;
}

}  // namespace

// A whole size moves by 0.5 in points and by 1 in pixels: 20 pt down gives 19.5, 10 px down gives
// 9. At the limits, 1 downwards and 1024 upwards, the result is an empty text, and 1023.5 px stops
// at 1024.
TEST(TextDialogRules, SizeStepsByUnit)
{
    const struct {
        double size;
        bool pixel, plus;
        const char* text;  // "" = no change
    } cases[] = {{20, false, false, "19.5"}, {20.5, false, false, "19"}, {19.5, false, true, "20"},
                 {10, false, true, "10.5"},  {1.2, false, false, "1.0"}, {1, false, false, ""},
                 {1024, false, true, ""},    {10, true, false, "9"},     {10, true, true, "11"},
                 {0, false, true, "0.5"},    {1023.5, true, true, "1024"}};
    for (const auto& c : cases)
        EXPECT_EQ(DialogText::sizeStepText(c.size, c.pixel, c.plus), QString::fromLatin1(c.text))
            << c.size << (c.pixel ? " px " : " pt ") << (c.plus ? "+" : "-");
}

// A line feed ends a line instead of starting a new one, so one at the end adds nothing: "abc\n"
// is one line and "a\n\n" is two. A lone "\n" is one empty line, while an empty text has no lines
// at all.
TEST(TextDialogRules, LinesSplitAtLineFeeds)
{
    const struct {
        const char* text;
        QStringList lines;
    } cases[] = {{"abc\n", {"abc"}},           {"a\n\nb", {"a", "", "b"}}, {"\n", {""}},
                 {"", {}},                     {"x", {"x"}},               {"a\n\n", {"a", ""}}};
    for (const auto& c : cases)
        EXPECT_EQ(DialogText::splitLines(QString::fromLatin1(c.text)), c.lines) << c.text;
}

TEST_F(TextDialogFixture, OkFollowsTheTextAndTheSizeButtonsStepTheBox)
{
    DialogText d;
    d.prepareNewText(true);
    EXPECT_FALSE(d.okButton()->isEnabled());
    EXPECT_FALSE(d.hasText());
    // A single line feed counts as text: it enables OK and gives one empty line, unlike the
    // cleared box further down.
    d.textEdit()->setPlainText(QStringLiteral("\n"));
    EXPECT_TRUE(d.okButton()->isEnabled());
    EXPECT_EQ(d.textLines(), QStringList{QString()});
    d.textEdit()->clear();
    EXPECT_FALSE(d.okButton()->isEnabled());

    // The buttons write past the integer validator; the remembered size follows every change.
    d.sizeBox()->setEditText(QStringLiteral("10"));
    d.plusButton()->click();
    EXPECT_EQ(d.sizeBox()->currentText(), QStringLiteral("10.5"));
    EXPECT_DOUBLE_EQ(DialogText::memory().size, 10.5);
    // The size change also marks the preview as due, without rendering anything yet.
    EXPECT_TRUE(d.previewPending());
    // A text that is no number, or out of range, leaves the remembered size and never reaches the object.
    for (const char* bad : {"abc", "", "0", "5000"}) {
        d.sizeBox()->setEditText(QString::fromLatin1(bad));
        EXPECT_DOUBLE_EQ(DialogText::memory().size, 10.5) << bad;
        // A fresh object each time: the 10.5 is written into it from the remembered size, not from
        // what the box shows.
        CTextObject t;
        d.getTextObject(t);
        EXPECT_DOUBLE_EQ(t.size, 10.5) << bad;
    }
}

TEST_F(TextDialogFixture, ATextObjectLoadsAndStoresBackUnchanged)
{
    const CTextObject sample = TextDialogSample();
    DialogText d;
    d.setTextObject(sample);
    EXPECT_TRUE(d.okButton()->isEnabled());
    // Loading puts a line feed after each line, the last one too. Splitting drops exactly that
    // one, which is why the three lines come back equal further down.
    EXPECT_EQ(d.textEdit()->toPlainText(), QStringLiteral("first\n\nthird\n"));
    // The face is found by name in the fake list, where "Gamma" is entry 2.
    EXPECT_EQ(d.fontBox()->currentIndex(), 2);
    EXPECT_EQ(d.rotationSlider()->value(), 45);
    EXPECT_TRUE(d.swapButton()->isEnabled());
    CTextObject back;
    back.underline = true;
    d.getTextObject(back);
    EXPECT_EQ(back.lines, sample.lines);
    EXPECT_EQ(back.font, sample.font);
    EXPECT_EQ(back.charset, 0);
    EXPECT_FALSE(back.column);
    EXPECT_EQ(back.unit, sample.unit);
    EXPECT_DOUBLE_EQ(back.size, sample.size);
    EXPECT_DOUBLE_EQ(back.charSpacing, sample.charSpacing);
    EXPECT_DOUBLE_EQ(back.lineSpacing, sample.lineSpacing);
    EXPECT_EQ(back.align, sample.align);
    EXPECT_EQ(back.aa, sample.aa);
    EXPECT_EQ(back.bold, sample.bold);
    EXPECT_EQ(back.italic, sample.italic);
    EXPECT_EQ(back.strike, sample.strike);
    EXPECT_TRUE(back.underline);  // not the dialog's
    EXPECT_EQ(back.colour, sample.colour);
    // The angle passes through the slider's whole degrees and back to radians, so it is compared
    // within a tiny tolerance. A sample angle that is not a whole degree would not come back.
    EXPECT_NEAR(back.angle, sample.angle, 1e-12);
    EXPECT_EQ(back.edgeColour, sample.edgeColour);
    EXPECT_EQ(back.edgeWidth, sample.edgeWidth);
    EXPECT_EQ(back.edgeColour2, sample.edgeColour2);
    EXPECT_EQ(back.edgeWidth2, sample.edgeWidth2);
    // The styles are remembered for the next dialog; edge widths and rotation start at 0 there.
    DialogText next;
    EXPECT_EQ(next.alignBox()->currentIndex(), 2);
    EXPECT_TRUE(next.boldBox()->isChecked());
    EXPECT_EQ(next.edgeWidthBox(0)->value(), 0);
    EXPECT_EQ(next.rotationSlider()->value(), 0);
    // The edge colour stays in the memory even though the new dialog starts with edge width 0.
    EXPECT_EQ(DialogText::memory().edgeColour2, 0xFF0000FFu);
}

TEST_F(TextDialogFixture, RotationRoundsAndTheBoxTakesOnlyIntegers)
{
    DialogText d;
    // Halves round away from zero, so -0.5 becomes -1 and 0.5 becomes 1, where rounding to even
    // would give 0 for both. Results are held to at most 180, so 500 degrees loads as 180.
    const struct {
        double degrees;
        int slider;
    } loads[] = {{-0.5, -1}, {0.4, 0}, {0.5, 1}, {179.6, 180}, {500, 180}};
    for (const auto& c : loads) {
        CTextObject t = TextDialogSample();
        t.angle = c.degrees * 2 * 3.14159265358979323846 / 360;
        d.setTextObject(t);
        EXPECT_EQ(d.rotationSlider()->value(), c.slider) << c.degrees;
    }
    d.rotationBox()->setEditText(QStringLiteral("-30"));
    EXPECT_EQ(d.rotationSlider()->value(), -30);
    // A number out of range is brought back to the limit and the box text is rewritten to match,
    // while the "abc" below leaves the slider at 180.
    d.rotationBox()->setEditText(QStringLiteral("500"));
    EXPECT_EQ(d.rotationSlider()->value(), 180);
    EXPECT_EQ(d.rotationBox()->currentText(), QStringLiteral("180"));
    d.rotationBox()->setEditText(QStringLiteral("abc"));
    EXPECT_EQ(d.rotationSlider()->value(), 180);
}

TEST_F(TextDialogFixture, FacesSetVerticalWritingAndUnlistedFacesKeepTheSelection)
{
    DialogText d;
    // Entry 1 is the @ face: choosing it sets the name, the charset 128 from its record and
    // vertical writing together.
    d.selectFont(1);
    CTextObject t;
    d.getTextObject(t);
    EXPECT_EQ(t.font, QStringLiteral("@Beta Mincho"));
    EXPECT_EQ(t.charset, 128);
    EXPECT_TRUE(t.column);
    EXPECT_EQ(DialogText::memory().fontIndex, 1);
    d.selectFont(0);
    d.getTextObject(t);
    // The same object still had column set from the @ face, so the dialog has to clear the flag
    // actively.
    EXPECT_FALSE(t.column);

    CTextObject unlisted = TextDialogSample();
    unlisted.SetFontFace(QStringLiteral("Nowhere"), 0);
    d.setTextObject(unlisted);
    // The face is not in the list, so the selection stays at entry 0 from selectFont above.
    // Storing back then replaces the object's face with the selected one.
    EXPECT_EQ(d.fontBox()->currentIndex(), 0);
    d.getTextObject(unlisted);
    EXPECT_EQ(unlisted.font, QStringLiteral("Alpha Sans"));
    EXPECT_EQ(DialogText::fontCharset(QStringLiteral("@Beta Mincho")), 128);
    // The lookup is case-sensitive, and a name that is not found gives charset 0.
    EXPECT_EQ(DialogText::fontCharset(QStringLiteral("@beta mincho")), 0);

    // With no font listed the object keeps its face.
    DialogText::setFontListForTest({});
    // A new dialog is needed, since `d` was built while the list still had three entries.
    DialogText empty;
    CTextObject kept = TextDialogSample();
    empty.getTextObject(kept);
    EXPECT_EQ(kept.font, QStringLiteral("Gamma"));
}

TEST_F(TextDialogFixture, EdgeControlsClearAndExchange)
{
    DialogText d;
    CTextObject t = TextDialogSample();
    t.edgeWidth = 0;
    t.edgeColour = 0xFF777777u;
    d.setTextObject(t);
    EXPECT_EQ(DialogText::memory().edgeColour1, 0xFFFFFFFFu);  // width 0 keeps the remembered colour
    EXPECT_EQ(DialogText::memory().edgeColour2, 0xFF0000FFu);
    EXPECT_FALSE(d.edgeColourLabel(0)->isEnabled());
    // The second edge has width 5 here, yet its box is disabled: its controls depend on the first
    // edge having a width above 0.
    EXPECT_FALSE(d.edgeWidthBox(1)->isEnabled());
    EXPECT_FALSE(d.swapButton()->isEnabled());
    d.edgeWidthBox(0)->setValue(2);
    EXPECT_TRUE(d.swapButton()->isEnabled());
    // Widths 2 and 5 become 5 and 2, and the colours go along: the first edge takes the blue of
    // the second.
    d.swapButton()->click();
    EXPECT_EQ(d.edgeWidthBox(0)->value(), 5);
    EXPECT_EQ(d.edgeWidthBox(1)->value(), 2);
    EXPECT_EQ(DialogText::memory().edgeColour1, 0xFF0000FFu);
    // Clearing resets the colours as well, to white for the first edge and black for the second.
    // With width 0 the exchange is disabled again.
    d.clearButton()->click();
    EXPECT_EQ(d.edgeWidthBox(0)->value(), 0);
    EXPECT_EQ(d.edgeWidthBox(1)->value(), 0);
    EXPECT_EQ(DialogText::memory().edgeColour1, 0xFFFFFFFFu);
    EXPECT_EQ(DialogText::memory().edgeColour2, 0xFF000000u);
    EXPECT_FALSE(d.swapButton()->isEnabled());
}

TEST_F(TextDialogFixture, SettingsAreReadWithinTheirRanges)
{
    CQtSettingsStore* s = w.window->configSettings();
    ASSERT_NE(s, nullptr);
    // The settings are strings and may hold anything. With three fonts, index 99 or -3 falls back
    // to 0 and "1.9" is cut to 1. A size of 0, 2000 or "abc" becomes 10, while 1.5 is kept. A unit
    // other than 0 or 1 becomes 0.
    const struct {
        const char *index, *size, *unit;
        int fontIndex;
        double fontSize;
        int fontUnit;
    } cases[] = {{"2", "36", "1", 2, 36, 1},     {"99", "0", "7", 0, 10, 0}, {"-3", "abc", "x", 0, 10, 0},
                 {"1.9", "2000", "1", 1, 10, 1}, {"1", "1.5", "0", 1, 1.5, 0}};
    for (const auto& c : cases) {
        // Starts each case as a fresh run would, so that nothing of the case before is carried
        // over.
        DialogText::memory() = TTextDialogMemory();
        s->SetValue(QStringLiteral("text/fontIndex"), QString::fromLatin1(c.index));
        s->SetValue(QStringLiteral("text/fontSize"), QString::fromLatin1(c.size));
        s->SetValue(QStringLiteral("text/fontUnit"), QString::fromLatin1(c.unit));
        DialogText d;
        EXPECT_EQ(d.fontBox()->currentIndex(), c.fontIndex) << c.index;
        EXPECT_DOUBLE_EQ(DialogText::memory().size, c.fontSize) << c.size;
        EXPECT_EQ(d.unitBox()->currentIndex(), c.fontUnit) << c.unit;
    }
    // Hiding writes the three keys back.
    DialogText d;
    // The last case stored index 1, so a 2 read back below can only come from this selection being
    // written on hide.
    d.selectFont(2);
    d.show();
    d.hide();
    EXPECT_EQ(s->Value(QStringLiteral("text/fontIndex")).toInt(), 2);
}

// The preview waits 1,000 ms after the last change, or only for the next tick after a slider release, and
// writes into the layer it was handed.
TEST_F(TextDialogFixture, PreviewRendersIntoTheHandedLayerAfterTheQuietTime)
{
    int index = -1;
    CLayer* layer = w.Doc()->AddTextLayer(index, false);
    ASSERT_NE(layer, nullptr);
    DialogText d;
    d.prepareNewText(true);
    d.setPreviewLayer(w.canvas, layer);
    d.textEdit()->setPlainText(QStringLiteral("Hi"));
    // One millisecond short of the quiet time: the tick must neither render nor drop the pending
    // change.
    g_textDialogClock += 999;
    d.previewTick();
    EXPECT_EQ(layer->GetText().text.GetLineCount(), 0);
    EXPECT_TRUE(d.previewPending());
    // The total is now exactly 1,000 ms, which already counts as elapsed.
    g_textDialogClock += 1;
    d.previewTick();
    EXPECT_FALSE(d.previewPending());
    ASSERT_EQ(layer->GetText().text.GetLineCount(), 1);
    EXPECT_EQ(layer->GetText().text.GetLine(0), QStringLiteral("Hi"));

    d.rotationSlider()->setValue(30);
    // Stands for letting go of the slider. The clock does not move before the next tick, so the
    // render shows that the quiet time is skipped.
    d.onSliderRotDone();
    d.previewTick();
    EXPECT_NEAR(layer->GetText().text.angle, 30 * 2 * 3.14159265358979323846 / 360, 1e-12);

    // Without a target the pending change is dropped.
    d.setPreviewLayer(nullptr, nullptr);
    // Makes the change due at once, so the tick reaches the missing target instead of waiting.
    d.markNextTick();
    d.previewTick();
    EXPECT_FALSE(d.previewPending());
}

// The preview redraws the canvas over what changed only: each tick leaves the screen as a whole redraw
// would, for an edit within a line, no change, a smaller text and a larger one.
TEST_F(TextDialogFixture, PreviewRedrawLeavesTheScreenAsAWholeRedraw)
{
    koru::CImage32 image(400, 300);
    image.Fill(0xFFFFFFFFu);
    w.canvas->setDocumentImage32(image);
    w.window->resize(900, 700);
    w.window->show();
    // Lets the show and resize events through first, so that the view has a screen image to
    // compare.
    QApplication::processEvents();
    int index = -1;
    CLayer* layer = w.Doc()->AddTextLayer(index, false);
    ASSERT_NE(layer, nullptr);
    DialogText d;
    d.prepareNewText(true);
    d.setPreviewLayer(w.canvas, layer);
    const CCanvasView* view = w.canvas->GetController()->GetView();
    // The order matters, because each text is an edit of the one before: a letter removed, nothing
    // changed, a line removed, a longer line added. Shrinking text is where old pixels could stay
    // behind.
    for (const char* text : {"Line one\nLine two\nLine three", "Line one\nLine tw\nLine three",
                             "Line one\nLine tw\nLine three", "Line one\nLine tw", "Line one\nLine tw\nA longer third line"}) {
        SCOPED_TRACE(text);
        d.textEdit()->setPlainText(QString::fromLatin1(text));
        d.markNextTick();
        d.previewTick();
        ASSERT_NE(view->GetScreenImage(), nullptr);
        // A copy is needed, because the full redraw below changes the image behind the view's
        // pointer, and the comparison would then be of one image with itself.
        const koru::CImage32 partial(*view->GetScreenImage());
        // This redraw is the reference: the partial update is right when nothing changes here.
        w.canvas->onUpdateDirty();
        EXPECT_TRUE(partial.Equals(*view->GetScreenImage()));
    }
}

namespace {

// Reads the layer row by row into a plain list, so two states compare with == and a single
// differing pixel is noticed. The lists match only if the tile area has kept its size too.
std::vector<uint32_t> TextDialogPixels(const CLayer& layer)
{
    std::vector<uint32_t> out;
    const auto& tiles = layer.GetTiles32();
    for (int y = 0; y < tiles.Height(); ++y)
        for (int x = 0; x < tiles.Width(); ++x) {
            uint32_t v = 0;
            tiles.GetPixel(&v, x, y);
            out.push_back(v);
        }
    return out;
}

}  // namespace

// The double click on a text layer: the preview changes the layer while the dialog runs; Cancel gives the
// layer back exactly, OK records one step with the dialog's values.
TEST_F(TextDialogFixture, TextLayerOpenerRestoresOnCancelAndCommitsOnAccept)
{
    int index = -1;
    CLayer* layer = w.Doc()->AddTextLayer(index, false);
    ASSERT_NE(layer, nullptr);
    layer->GetText().text.lines = QStringList{QStringLiteral("Old")};
    layer->SetColor(0xFF0000FFu);
    layer->RenderText();
    layer->SetName(QStringLiteral("Old"));
    // Dropping the steps made by the setup lets the checks below count from 0.
    w.Undo().Clear();
    // Taken after RenderText, so it holds the drawn pixels that Cancel has to bring back.
    const std::vector<uint32_t> pixels = TextDialogPixels(*layer);
    const TLayerProps props = layer->GetProps();

    // A reference to the global prompt, with a copy kept beside it. The lambda captures locals of
    // this test by reference, so the copy must be put back before the test ends.
    std::function<int(QDialog*)>& runner = CanvasPrompts().exec;
    const std::function<int(QDialog*)> saved = runner;
    bool accept = false;
    runner = [&](QDialog* dialog) {
        auto* text = dynamic_cast<DialogText*>(dialog);
        // EXPECT with an explicit return, because the ASSERT macros do not work in a lambda that
        // returns a value.
        EXPECT_NE(text, nullptr);
        if (!text)
            return int(QDialog::Rejected);
        // The opener has to put the layer's colour into the dialog's memory before it runs the
        // dialog.
        EXPECT_EQ(DialogText::memory().textColour, 0xFF0000FFu);
        text->textEdit()->setPlainText(QStringLiteral("New text\nsecond"));
        text->boldBox()->setChecked(true);
        // Written straight into the memory, which is where the dialog keeps the text colour. The
        // forced tick then carries text and colour into the layer, so Cancel really has something
        // to undo.
        DialogText::memory().textColour = 0xFFFF0000u;
        text->markNextTick();
        text->previewTick();
        EXPECT_EQ(layer->GetText().text.GetLine(0), QStringLiteral("New text"));
        return int(accept ? QDialog::Accepted : QDialog::Rejected);
    };
    // The rejected run: it must leave no undo step, and text, colour and pixels must equal the
    // state saved above.
    MainWindowHost().OpenLayerProperties(index);
    EXPECT_EQ(w.Steps(), 0);
    EXPECT_EQ(layer->GetText().text.lines, QStringList{QStringLiteral("Old")});
    EXPECT_EQ(layer->GetColor(), props.color);
    EXPECT_EQ(TextDialogPixels(*layer), pixels);

    // The lambda reads this variable by reference, so the same runner now accepts.
    accept = true;
    MainWindowHost().OpenLayerProperties(index);
    runner = saved;
    // The previews during the dialog record nothing of their own: both runs together leave one
    // step.
    ASSERT_EQ(w.Steps(), 1);
    EXPECT_EQ(w.LastCaption(), "Text");
    EXPECT_EQ(layer->GetText().text.GetLineCount(), 2);
    EXPECT_TRUE(layer->GetText().text.bold);
    // Alpha is set on the left side, so only red, green and blue are compared.
    EXPECT_EQ(layer->GetColor() | 0xFF000000u, 0xFFFF0000u);
    // The layer takes the first line of the new text as its name.
    EXPECT_EQ(layer->GetNameRef(), QStringLiteral("New text"));
    // Undoing the one step must return the text from before the dialog, not the state a preview
    // left.
    w.Tools()->Undo();
    EXPECT_EQ(layer->GetText().text.lines, QStringList{QStringLiteral("Old")});
}

TEST_F(TextDialogFixture, TextObjectOpenerRestoresOnCancel)
{
    int index = -1;
    CLayer* layer = w.Doc()->AddVectorLayer(index, false);
    ASSERT_NE(layer, nullptr);
    CMaterial* object = w.Doc()->AddMaterialToLayer(layer, 0);
    ASSERT_NE(object, nullptr);
    object->Params().kind = CMaterial::kKindText;
    object->Params().colour = 0xFF00FF00u;
    object->GetText().lines = QStringList{QStringLiteral("Obj")};
    object->RasterizeText();
    w.Undo().Clear();
    // A separate copy made with Assign, because the preview edits the object's own text while the
    // dialog runs.
    CTextObject before;
    before.Assign(object->GetText());

    std::function<int(QDialog*)>& runner = CanvasPrompts().exec;
    const std::function<int(QDialog*)> saved = runner;
    bool accept = false;
    runner = [&](QDialog* dialog) {
        auto* text = static_cast<DialogText*>(dialog);
        text->textEdit()->setPlainText(QStringLiteral("Changed"));
        DialogText::memory().textColour = 0xFF112233u;
        text->markNextTick();
        text->previewTick();
        EXPECT_EQ(object->GetText().GetLine(0), QStringLiteral("Changed"));
        // For a text object the preview writes the remembered text colour into the object's
        // parameters.
        EXPECT_EQ(object->Params().colour, 0xFF112233u);
        return int(accept ? QDialog::Accepted : QDialog::Rejected);
    };
    // The 0 picks the object by its position in the layer, which holds just this one.
    MainWindowHost().OpenTextObject(index, 0);
    EXPECT_EQ(w.Steps(), 0);
    EXPECT_EQ(object->GetText().lines, before.lines);
    EXPECT_EQ(object->Params().colour, 0xFF00FF00u);
    // The same edit again, now accepted: it must be recorded as one step and stay in the object.
    accept = true;
    MainWindowHost().OpenTextObject(index, 0);
    runner = saved;
    EXPECT_EQ(w.Steps(), 1);
    EXPECT_EQ(object->GetText().lines, QStringList{QStringLiteral("Changed")});
    EXPECT_EQ(object->Params().colour, 0xFF112233u);
}

namespace {

// The family Qt's own text layout draws the character with in the face (its fallback when the face lacks
// it, the desktop's choice for a face that is not installed).
QString QtTextFamily(const QString& face, QChar ch)
{
    QTextLayout layout{QString(ch), QFont(face)};
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    // One character gives one run at most in practice, so the first names the family. An empty
    // result means Qt drew nothing, and the caller checks for that.
    const QList<QGlyphRun> runs = layout.glyphRuns();
    return runs.isEmpty() ? QString() : runs.front().rawFont().familyName();
}

}  // namespace

// The text layer draws with the face the dialog names, and the characters that face lacks with the font
// Qt's own text takes for it: no serif face for a missing one (the dialog said "Droid Sans Fallback", a face
// without Latin letters, and the canvas showed the Latin text in a serif face).
TEST_F(TextDialogFixture, TheLayerDrawsWithTheNamedFontAndQtsFallback)
{
    // This test needs real glyphs, so the installed fonts replace the fake list that the fixture
    // set.
    CFontList installed;
    installed.Enumerate(true);
    std::vector<TFontRecord> fonts;
    for (int i = 0; i < installed.GetCount(); ++i)
        fonts.push_back(TFontRecord{installed.GetName(i), installed.GetCharset(installed.GetName(i))});
    const QString named = QStringLiteral("DejaVu Sans");  // no Japanese glyphs
    // What is installed depends on the machine, so the test is skipped without this face rather
    // than failed.
    if (installed.IndexOf(named) < 0)
        GTEST_SKIP() << "DejaVu Sans is not installed";
    DialogText::setFontListForTest(fonts);

    int index = -1;
    CLayer* layer = w.Doc()->AddTextLayer(index, false);
    ASSERT_NE(layer, nullptr);
    std::function<int(QDialog*)>& runner = CanvasPrompts().exec;
    const std::function<int(QDialog*)> saved = runner;
    QString shown;
    runner = [&](QDialog* dialog) {
        auto* text = static_cast<DialogText*>(dialog);
        // findText gives -1 for an unknown entry; the check above makes sure that the name is in
        // the list.
        text->selectFont(text->fontBox()->findText(named));
        shown = text->fontBox()->currentText();
        // Latin letters together with two Japanese characters, so one text needs both the named
        // face and a fallback.
        text->textEdit()->setPlainText(QStringLiteral("Ink \u65E5\u672C"));
        return int(QDialog::Accepted);
    };
    MainWindowHost().OpenLayerProperties(index);
    runner = saved;
    // Read while the dialog was open, this confirms that the dialog named the face the layer is
    // then checked against.
    ASSERT_EQ(shown, named);
    const CTextObject& t = layer->GetText().text;
    EXPECT_EQ(t.GetFontFace(), named);

    // A face a document names that is not installed draws as Qt's text draws it.
    CTextObject missing;
    missing.Assign(t);
    missing.SetFontFace(QStringLiteral("No Such Face Here"), 0);
    struct Case {
        const CTextObject* text;
        QChar ch;
    };
    // Three situations: a letter the face has, a character it lacks, and a letter in a face that
    // is not installed. In each, the renderer must pick the same family as Qt's own layout.
    for (const Case& c : {Case{&t, u'I'}, Case{&t, QChar(0x65E5)}, Case{&missing, u'I'}}) {
        int lineSpacing = 0;
        CTextRenderer renderer = c.text->MakeRenderer(w.Doc()->GetDpi(), lineSpacing);
        const QString expected = QtTextFamily(c.text->GetFontFace(), c.ch);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(renderer.UnitFont(c.ch.unicode()).familyName().toStdString(), expected.toStdString())
            << c.text->GetFontFace().toStdString() << " " << QString(c.ch).toStdString();
    }
    // Guards the reference itself: if Qt replaced the named face even for a Latin letter, the
    // comparisons above could agree on the wrong font.
    EXPECT_EQ(QtTextFamily(named, u'I'), named);
}

// A swatch edits its colour through a colour dialog; a cancelled one changes nothing.
TEST_F(TextDialogFixture, SwatchTakesTheChosenColour)
{
    DialogText d;
    DialogText::memory().textColour = 0xFF010203u;
    std::function<int(QDialog*)>& runner = CanvasPrompts().exec;
    const std::function<int(QDialog*)> saved = runner;
    // The cancelled round comes first, so the second round still opens with the original colour,
    // which the lambda checks in both.
    for (bool accept : {false, true}) {
        runner = [accept](QDialog* dialog) {
            auto* colours = dynamic_cast<QColorDialog*>(dialog);
            EXPECT_NE(colours, nullptr);
            if (colours) {
                EXPECT_EQ(colours->currentColor().rgba(), 0xFF010203u);
                // The chosen alpha of 40 is not kept: 10, 20, 30 become 0A, 14, 1E, and the result
                // below is fully opaque.
                colours->setCurrentColor(QColor(10, 20, 30, 40));
            }
            return int(accept ? QDialog::Accepted : QDialog::Rejected);
        };
        QMouseEvent press(QEvent::MouseButtonPress, QPoint(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(d.textColourSwatch(), &press);
        // Only an accepted colour marks the preview as due.
        EXPECT_EQ(d.previewPending(), accept);
    }
    runner = saved;
    EXPECT_EQ(DialogText::memory().textColour, 0xFF0A141Eu);
}

// ---- Font chooser ----

namespace {

// A hidden widget gets its resize event only when shown: sent here at once.
void TextDialogResize(QWidget* list)
{
    // The pixel positions and scroll limits in the chooser tests rest on this size of 500 by 400.
    list->resize(500, 400);
    QResizeEvent event(QSize(500, 400), QSize());
    QApplication::sendEvent(list, &event);
}

}  // namespace

TEST_F(TextDialogFixture, ChooserRowsHoverAndSelection)
{
    std::vector<TFontRecord> fonts;
    // Sixty rows are more than fit into 400 pixels, so the list has to scroll. Row 3 is the one
    // vertical face, used by the click below.
    for (int i = 0; i < 60; ++i)
        fonts.push_back({(i == 3 ? QStringLiteral("@Vertical ") : QStringLiteral("Face ")) + QString::number(i),
                         i == 3 ? 128 : 0});
    DialogText::setFontListForTest(fonts);
    // The chooser is built without arguments, yet opens on this dialog's font and changes it on a
    // click, so the text dialog has to exist first.
    DialogText text;
    text.selectFont(40);
    const int row = WidgetTextFont::rowHeight();
    {
        DialogTextFont chooser;
        WidgetTextFont* list = chooser.list();
        TextDialogResize(list);
        // The selected row at the top.
        EXPECT_EQ(list->scrollBar()->value(), 40 * row);
        // The range is the height of all rows less the visible 400 pixels. Row 40 can stand at the
        // top only while the 20 rows from there on fill the view, which needs rows of at least 20
        // pixels.
        EXPECT_EQ(list->scrollBar()->maximum(), 60 * row - 400);
        EXPECT_EQ(list->rowAt(0), 40);
        EXPECT_EQ(list->rowAt(-1), -1);
        // Odd rows are striped; a hovered row gets the accent frame.
        uint32_t even = 0, odd = 0;
        // With row 40 at the top, the first visible row is even and the second, 41, is odd. Column
        // 470 is near the right edge of the 500-pixel list.
        list->display().GetPixel(&even, 470, 1 + 2);
        list->display().GetPixel(&odd, 470, row + 2);
        EXPECT_EQ(even, 0xFFFFFFFFu);
        EXPECT_NE(odd, even);
        // This y falls into the second visible row, so the hovered row is 40 + 1 = 41.
        QMouseEvent move(QEvent::MouseMove, QPoint(10, row + 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list, &move);
        EXPECT_EQ(list->hoveredRow(), 41);
        uint32_t frame = 0;
        // y = row is the top line of row 41, where its frame runs.
        list->display().GetPixel(&frame, 470, row);
        EXPECT_EQ(frame, 0xFF3399FFu);
        // Dragging the bar forgets the pointer until it moves again.
        list->onScroll(0);
        EXPECT_EQ(list->hoveredRow(), -1);
    }
    {
        DialogTextFont chooser;
        WidgetTextFont* list = chooser.list();
        TextDialogResize(list);
        // The list opens scrolled to row 40. Without going back to the top, the press below would
        // land on row 43 instead of 3.
        list->scrollBar()->setValue(0);
        QMouseEvent press(QEvent::MouseButtonPress, QPoint(10, 3 * row + 1), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(list, &press);
        // The press alone changes the text dialog and the memory; the chooser is never accepted
        // here.
        EXPECT_EQ(text.fontBox()->currentIndex(), 3);
        EXPECT_EQ(DialogText::memory().fontIndex, 3);
        CTextObject t;
        text.getTextObject(t);
        // Row 3 has the leading @, so a choice made through the chooser switches to vertical
        // writing as well.
        EXPECT_TRUE(t.column);
    }
    // Fewer fonts than fit: no scrolling, a click below the last row selects nothing.
    DialogText::setFontListForTest(kTextDialogFonts);
    DialogText small;
    small.selectFont(1);
    DialogTextFont chooser;
    WidgetTextFont* list = chooser.list();
    TextDialogResize(list);
    EXPECT_EQ(list->scrollBar()->maximum(), 0);
    // The three rows end at 3 * row, so this point is in the empty area below them and the
    // selection must stay at 1.
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(10, 5 * row), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list, &press);
    EXPECT_EQ(small.fontBox()->currentIndex(), 1);
}

// The sample beside the pointer: the dialog's first line, else the sample sentence; the second line below.
TEST_F(TextDialogFixture, ChooserSampleFollowsTheDialogText)
{
    DialogText text;
    const int row = WidgetTextFont::rowHeight();
    // Measures the sample's height without knowing its font: counts the pixels in column 40 below
    // the last font row that are not white. A taller sample gives a higher count.
    const auto darkRows = [&](const QString& plain) {
        text.textEdit()->setPlainText(plain);
        // A new chooser for each text, built after the edit box was changed, so that the sample is
        // made from the current text.
        DialogTextFont chooser;
        WidgetTextFont* list = chooser.list();
        TextDialogResize(list);
        QMouseEvent move(QEvent::MouseMove, QPoint(20, 60), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list, &move);
        // Rows below the list's three fonts that the sample's shadow darkened.
        int dark = 0;
        // Starts one pixel below the three rows, so that the names and frames of the rows are not
        // counted.
        for (int y = 3 * row + 1; y < 400; ++y) {
            uint32_t v = 0;
            list->display().GetPixel(&v, 40, y);
            dark += v != 0xFFFFFFFFu;
        }
        return dark;
    };
    // An empty text shows the sample sentence, which is one line high, so a one-line text must
    // give the same count.
    const int one = darkRows(QString());
    EXPECT_EQ(darkRows(QStringLiteral("A")), one);
    EXPECT_GT(darkRows(QStringLiteral("A\nB")), one);
    // An empty first line is replaced by the sample sentence, but the second line is still drawn
    // below, so the sample is taller than one line.
    EXPECT_GT(darkRows(QStringLiteral("\nB")), one);
}
