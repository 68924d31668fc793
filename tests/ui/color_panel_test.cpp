/*
 * Drives a WidgetColor panel through its own widgets and checks the effect on the paint context
 * owned by the application singleton. Each test builds a ColorPanelFixture, which loads known
 * colours into that context before creating the panel, then sends edits, menu actions or mouse
 * events. Results are read back from the context, from widget texts or from rendered pixels.
 * Because the context is shared by all tests, the fixture's destructor restores what its
 * constructor saved.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QIntValidator>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "ui/panels/widget_color.h"
#include "ui/small_widgets.h"
#include "ui_application.h"

namespace {

CPaintContext& PanelPaint() { return CAppCore::Get()->GetPaintContext(); }

uint32_t ImagePixel(const koru::CImage32& image, int x, int y)
{
    // If GetPixel leaves the output untouched the result is 0, which equals none of the opaque
    // colours expected below.
    uint32_t p = 0;
    image.GetPixel(&p, x, y);
    return p;
}

// A colour panel of its own with known colours; the paint context's colours are put back afterwards.
struct ColorPanelFixture {
    uint32_t fore, back;
    bool transparent;
    std::unique_ptr<WidgetColor> panel;
    explicit ColorPanelFixture(uint32_t f = 0xFF102030u, uint32_t b = 0xFFF0E0D0u)
    {
        // Runs before the panel is built, since Qt requires a QApplication to exist before any
        // widget is constructed.
        UiTestApplication();
        CPaintContext& paint = PanelPaint();
        fore = paint.ForeColor();
        back = paint.BackColor();
        transparent = paint.IsTransparentColor();
        // The old colours must be saved before this point, and the panel created after it, so that
        // it starts from the requested colours.
        paint.SetForeColor(f);
        paint.SetBackColor(b);
        panel = std::make_unique<WidgetColor>();
    }
    ~ColorPanelFixture()
    {
        CPaintContext& paint = PanelPaint();
        paint.SetForeColor(fore);
        paint.SetBackColor(back);
        // Written after both setters, so the saved mode stands whatever they do to it. The panel
        // is still alive here, because members are destroyed after the destructor body.
        paint.transparentColor = transparent;
    }
};

// Passes the held buttons separately from the event's own button, which is NoButton for a move.
// sendEvent delivers synchronously, so callers can check the result at once.
void SendMove(QWidget* widget, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

}  // namespace

TEST(ColorPanel, ChannelEditsClampAndRewrite)
{
    struct Case {
        int channel;
        const char* typed;
        uint32_t fore;
        const char* shown;
    };
    // Every case starts from 0xFF102030, with channels 0, 1 and 2 being red, green and blue.
    // Typing 300 into red clamps to 255, so 0x10 becomes 0xFF and the colour 0xFFFF2030.
    const Case cases[] = {
        {0, "300", 0xFFFF2030u, "255"},
        {1, "0", 0xFF100030u, "0"},
        {2, "7", 0xFF102007u, "7"},
        {0, "", 0xFF102030u, ""},  // not a number: nothing happens
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A fresh fixture for each case keeps one edit from leaking into the next.
        ColorPanelFixture f;
        PanelPaint().transparentColor = true;
        QLineEdit* edit = f.panel->info()->rgbCode()->edit(c.channel);
        const QString text = QString::fromLatin1(c.typed);
        edit->setText(text);
        // setText does not emit textEdited, which Qt reserves for user edits, so the signal is
        // raised by hand.
        emit edit->textEdited(text);
        EXPECT_EQ(PanelPaint().ForeColor(), c.fore);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(PanelPaint().IsTransparentColor(), !*c.typed);  // an opaque colour ends transparent mode
        if (*c.typed)
            EXPECT_EQ(f.panel->info()->rgbCode()->codeLabel()->text(),
                      QStringLiteral("#") + FormatColorCode(c.fore));
    }
    ColorPanelFixture f;
    const QValidator* validator = f.panel->info()->rgbCode()->edit(0)->validator();
    // validate takes its text and position by non-const reference, hence the named variables.
    QString minus = QStringLiteral("-1"), five = QStringLiteral("10000"), four = QStringLiteral("9999");
    int pos = 0;
    EXPECT_EQ(validator->validate(minus, pos), QValidator::Invalid);
    EXPECT_EQ(validator->validate(five, pos), QValidator::Invalid);
    // The validator accepts values well above 255, so a number such as 300 can be typed and is
    // then clamped by the edit handling.
    EXPECT_EQ(validator->validate(four, pos), QValidator::Acceptable);
}

TEST(ColorPanel, ColourCodeParsingAndMenu)
{
    struct Case {
        const char* text;
        bool ok;
        uint32_t colour;
        const char* digits;
    };
    // One leading # or x is dropped, exactly six hex digits must remain, and alpha is set to FF.
    // The returned digits keep the case they were typed in.
    const Case cases[] = {
        {"#1a2B3c", true, 0xFF1A2B3Cu, "1a2B3c"},
        {"x1a2b3c", true, 0xFF1A2B3Cu, "1a2b3c"},
        {"FF8000", true, 0xFFFF8000u, "FF8000"},
        {"1a2b3", false, 0, ""},
        {"1a2b3g", false, 0, ""},
        {"#1a2b3c4", false, 0, ""},
        {"", false, 0, ""},
        {"12 456", false, 0, ""},
    };
    for (const Case& c : cases) {
        uint32_t colour = 0;
        QString digits;
        EXPECT_EQ(ParseColorCodeText(QString::fromLatin1(c.text), &colour, &digits), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(colour, c.colour) << c.text;
            EXPECT_EQ(digits, QString::fromLatin1(c.digits));
        }
    }
    uint32_t colour = 0;
    QString digits;
    // The two UTF-8 bytes decode to one character, giving the right length of six, so the
    // rejection has to come from the digit check.
    EXPECT_FALSE(ParseColorCodeText(QString::fromUtf8("1a2b3\xC3\xA9"), &colour, &digits));

    ColorPanelFixture f(0xFF00FF80u);
    WidgetColorInfo* info = f.panel->info();
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->setText(QStringLiteral("#1a2B3c"));
    // Called again after each clipboard change, because it refreshes the action texts and the
    // enabled state of paste.
    info->prepareCodeMenu();
    EXPECT_EQ(info->copy1Action()->text(), QStringLiteral("Copy (00FF80)"));
    EXPECT_EQ(info->copy2Action()->text(), QStringLiteral("Copy (#00FF80)"));
    EXPECT_TRUE(info->pasteAction()->isEnabled());
    EXPECT_EQ(info->pasteAction()->text(), QStringLiteral("Paste (#1a2B3c)"));
    info->pasteAction()->trigger();
    EXPECT_EQ(PanelPaint().ForeColor(), 0xFF1A2B3Cu);
    // Pasting also refreshes the channel edits: green 0x2B is 43.
    EXPECT_EQ(info->rgbCode()->edit(1)->text(), QStringLiteral("43"));

    clipboard->setText(QStringLiteral("1a2b3"));
    info->prepareCodeMenu();
    EXPECT_FALSE(info->pasteAction()->isEnabled());
    EXPECT_EQ(info->pasteAction()->text(), QStringLiteral("Paste"));

    // The menu was last prepared while the foreground was 1A2B3C, so the copies below show that
    // the colour is taken when the action is triggered.
    PanelPaint().SetForeColor(0xFF00FF80u);
    info->copy1Action()->trigger();
    EXPECT_EQ(clipboard->text(), QStringLiteral("00FF80"));
    info->copy2Action()->trigger();
    EXPECT_EQ(clipboard->text(), QStringLiteral("#00FF80"));
}

TEST(ColorPanel, SwapAndTransparentPresses)
{
    ColorPanelFixture f(0xFF0000FFu, 0xFFFF0000u);
    WidgetColorInfo* info = f.panel->info();
    // Rendered explicitly so that the pixels can be read without waiting for a paint event.
    info->foreBG()->renderImage();
    const koru::CImage32& swatch = info->foreBG()->image();
    EXPECT_EQ(ImagePixel(swatch, 0, 0), 0xFFFF0000u);  // the active front swatch is framed in red
    EXPECT_EQ(ImagePixel(swatch, 10, 10), 0xFF0000FFu);
    EXPECT_EQ(ImagePixel(swatch, 26, 26), 0xFFFF0000u);  // the back swatch

    QTest::mouseClick(info->toumei(), Qt::LeftButton);
    EXPECT_TRUE(PanelPaint().IsTransparentColor());
    info->toumei()->renderImage();
    EXPECT_EQ(ImagePixel(info->toumei()->image(), 0, 0), 0xFFFF0000u);
    info->foreBG()->renderImage();
    // In transparent mode the red frame moves to the other widget, so this corner must no longer
    // be red.
    EXPECT_NE(ImagePixel(info->foreBG()->image(), 0, 0), 0xFFFF0000u);

    QTest::mouseClick(info->foreBG(), Qt::LeftButton);  // only ends transparent mode
    EXPECT_FALSE(PanelPaint().IsTransparentColor());
    EXPECT_EQ(PanelPaint().ForeColor(), 0xFF0000FFu);
    EXPECT_EQ(PanelPaint().BackColor(), 0xFFFF0000u);
    QTest::mouseClick(info->foreBG(), Qt::RightButton);  // any button swaps
    EXPECT_EQ(PanelPaint().ForeColor(), 0xFFFF0000u);
    EXPECT_EQ(PanelPaint().BackColor(), 0xFF0000FFu);
}

TEST(ColorPanel, PickerDragsSetTheForegroundAndHoversDoNot)
{
    ColorPanelFixture f(0xFF336699u);
    WidgetColorPicker* picker = f.panel->picker();
    EXPECT_EQ(picker->mode(), WidgetColorPicker::kModeHueWheel);
    EXPECT_EQ(picker->grid().color(), 0xFF000000u);  // opaque black before anything is set
    picker->resize(200, 160);
    // Laid out by hand, since Qt holds back the resize event of a widget that is not shown.
    picker->layoutPicker();
    EXPECT_FALSE(picker->grid().isUserSet());

    PanelPaint().transparentColor = true;
    const uint32_t before = PanelPaint().ForeColor();
    // With no button held this is only a hover, so neither the colour nor transparent mode may
    // change.
    SendMove(picker, QPoint(100, 80), Qt::NoButton);
    EXPECT_EQ(PanelPaint().ForeColor(), before);
    EXPECT_TRUE(PanelPaint().IsTransparentColor());

    QTest::mousePress(picker, Qt::LeftButton, {}, QPoint(60, 60));
    // Compared with the grid's own colour instead of a literal, which keeps the test independent
    // of the wheel's exact geometry.
    EXPECT_EQ(PanelPaint().ForeColor(), picker->grid().color());
    EXPECT_FALSE(PanelPaint().IsTransparentColor());
    SendMove(picker, QPoint(110, 100), Qt::LeftButton);
    const uint32_t dragged = PanelPaint().ForeColor();
    EXPECT_EQ(dragged, picker->grid().color());
    QTest::mouseRelease(picker, Qt::LeftButton, {}, QPoint(110, 100));
    EXPECT_EQ(PanelPaint().ForeColor(), dragged);
    EXPECT_EQ(f.panel->info()->rgbCode()->codeLabel()->text(), QStringLiteral("#") + FormatColorCode(dragged));

    // Once set, a new layout takes the foreground again; the bar keeps it too.
    PanelPaint().SetForeColor(0xFF00FF00u);
    picker->setPickerMode(WidgetColorPicker::kModeHueBar);
    EXPECT_EQ(picker->grid().color(), 0xFF00FF00u);
    // The grid reports the exact colour, while the pixel under its marker is only the closest one
    // drawn, so each channel may be off by up to 8.
    const uint32_t shown = ImagePixel(picker->grid().square(), picker->grid().posX(), picker->grid().posY());
    // No bar row holds hue 120 exactly at this height: the nearest pixel.
    EXPECT_LE(int((shown >> 16) & 0xFF), 8);
    EXPECT_GE(int((shown >> 8) & 0xFF), 247);
    EXPECT_LE(int(shown & 0xFF), 8);
}
