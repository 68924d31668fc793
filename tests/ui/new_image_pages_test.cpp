// The pages of the new-image dialog on their own: templates, unit conversions, the size history and the
// documents the Comic and Animation pages shape.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QValidator>

#include <cmath>
#include <memory>

#include "app/interface_helpers.h"
#include "canvas/base/ini_guard.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_props.h"
#include "objects/base/comic_frame_list.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/dialogs/canvas/dialog_bg_color.h"
#include "ui/panels/widget_color_bg.h"
#include "ui/dialogs/newimage/new_image_document.h"
#include "ui/dialogs/newimage/widget_bg.h"
#include "ui/dialogs/newimage/widget_new_anime.h"
#include "ui/dialogs/newimage/widget_new_comic.h"
#include "ui/dialogs/newimage/widget_new_standard.h"
#include "settings_child.h"
#include "ui_application.h"

namespace {

// Types into an edit as the user does: the text, then its textEdited signal.
void NewPageType(QLineEdit* edit, const QString& text)
{
    // QLineEdit::setText emits textChanged but not textEdited, which Qt keeps for the user's
    // typing. Without the second step the handlers that react to typing would not run.
    edit->setText(text);
    emit edit->textEdited(text);
}

// Acts as a user choosing an entry. setCurrentIndex does not emit activated, and the index has to
// be set before the signal so that a handler reading the combo finds the new value.
void NewPageActivate(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

}  // namespace

TEST(NewImageStandardPage, TemplatesUnitsAndResolution)
{
    UiTestApplication();
    struct Case {
        int templateIndex;
        const char* dpi;
        const char* width;
        const char* height;
        // Unit 0 is pixel and 1 is centimetre; the pixel sizes are what the document would get.
        int unit, widthPixels, heightPixels;
    };
    const Case cases[] = {
        {3, "350", "21.0", "29.7", 1, 2893, 4092},    // A4
        {9, "600", "18.2", "25.7", 1, 4299, 6070},    // B5 (Japanese)
        {13, "350", "740", "640", 0, 740, 640},       // LINE stickers x2
        {11, "350", "10.0", "14.8", 1, 1377, 2039},   // postcard
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateIndex);
        WidgetNewStandard page;
        // The resolution comes before the template, since a later change of resolution would send
        // the template combo back to its empty entry.
        page.resolutionCombo()->setEditText(QString::fromLatin1(c.dpi));
        page.templateCombo()->setCurrentIndex(c.templateIndex);
        EXPECT_EQ(page.widthText(), QString::fromLatin1(c.width));
        EXPECT_EQ(page.heightText(), QString::fromLatin1(c.height));
        EXPECT_EQ(page.widthUnit(), c.unit);
        EXPECT_EQ(page.heightUnit(), c.unit);
        // The fraction is dropped, not rounded: 21 / 2.54 * 350 = 2893.7 gives 2893, and 29.7 cm
        // gives 4092 from 4092.5.
        EXPECT_EQ(page.widthPixels(), c.widthPixels);
        EXPECT_EQ(page.heightPixels(), c.heightPixels);
        // Filling in the sizes must not count as an edit that resets the template the user has
        // just chosen.
        EXPECT_EQ(page.templateCombo()->currentIndex(), c.templateIndex);
    }

    // A4 at 350 dpi, then 600 typed: the sizes follow, the template goes back to the empty entry.
    WidgetNewStandard page;
    page.templateCombo()->setCurrentIndex(3);
    page.resolutionCombo()->setEditText(QStringLiteral("600"));
    // The centimetres stay and the pixels are worked out again: 21 / 2.54 * 600 = 4960.6 gives
    // 4960.
    EXPECT_EQ(page.widthPixels(), 4960);
    EXPECT_EQ(page.heightPixels(), 7015);
    EXPECT_EQ(page.templateCombo()->currentIndex(), 0);
    // A resolution that is no number counts as 1.
    page.resolutionCombo()->setEditText(QStringLiteral("abc"));
    EXPECT_EQ(page.resolution(), 1);
    EXPECT_EQ(page.widthPixels(), 8);  // 21 cm at 1 dpi

    // The unit of 1600 pixels at 350 dpi: cm, then back; the pixels never change.
    WidgetNewStandard units;
    NewPageActivate(units.widthUnitCombo(), 1);
    EXPECT_EQ(units.widthText(), QStringLiteral("11.61"));
    // The way back starts from the pixels held, not from the text shown. Reading 11.61 cm again
    // would give 11.61 / 2.54 * 350 = 1599.8, so 1599, and a pixel would be lost with the switch.
    NewPageActivate(units.widthUnitCombo(), 0);
    EXPECT_EQ(units.widthText(), QStringLiteral("1600"));
    EXPECT_EQ(units.widthPixels(), 1600);
    // A pixel field is rewritten to the cap while the user types, so text and pixels agree.
    NewPageType(units.widthEdit(), QStringLiteral("25000"));
    EXPECT_EQ(units.widthText(), QStringLiteral("20000"));
    EXPECT_EQ(units.widthPixels(), 20000);
    NewPageType(units.widthEdit(), QStringLiteral("0"));
    EXPECT_EQ(units.widthPixels(), 0);

    // Reverse: 1600 pixel x 21 cm becomes 21 cm x 1600 pixel.
    WidgetNewStandard swap;
    NewPageActivate(swap.heightUnitCombo(), 1);
    NewPageType(swap.heightEdit(), QStringLiteral("21"));
    // Taken before the swap, so the width can be compared afterwards with the very pixels the
    // height had.
    const int cmPixels = swap.heightPixels();
    // Text, unit and pixels have to change sides together; if one stayed behind, the next edit
    // would be read in the unit of the other side.
    swap.onExchange();
    EXPECT_EQ(swap.widthText(), QStringLiteral("21"));
    EXPECT_EQ(swap.widthUnit(), 1);
    EXPECT_EQ(swap.heightText(), QStringLiteral("1600"));
    EXPECT_EQ(swap.heightUnit(), 0);
    EXPECT_EQ(swap.widthPixels(), cmPixels);
    EXPECT_EQ(swap.heightPixels(), 1600);
    // The swapped unit kinds: typing in the width reads cm now.
    NewPageType(swap.widthEdit(), QStringLiteral("10"));
    // 10 / 2.54 * 350 = 1377.95, cut to 1377. Read as pixels, the same text would have given 10.
    EXPECT_EQ(swap.widthPixels(), 1377);
}

TEST(NewImageStandardPage, HistoryAddsSavesLoadsAndClicks)
{
    UiTestApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("NewHistory.ini"));

    WidgetNewStandard page;
    page.templateCombo()->setCurrentIndex(3);  // 21 cm * 29.7 cm (350 dpi)
    page.addHistory();
    // The template left both units on centimetres, so the switch to a pixel size sets units as
    // well as values.
    page.setWidthPixels(1600);
    page.setWidthUnit(0);
    page.setHeightUnit(0);
    page.setHeightPixels(1200);
    page.addHistory();
    // A combo sends no change signal for the index it already shows. Going through entry 0 makes
    // the second choice of the template a real change that fills the sizes in again.
    page.templateCombo()->setCurrentIndex(0);
    page.templateCombo()->setCurrentIndex(3);
    page.addHistory();  // the same size again: moved first, not doubled
    ASSERT_EQ(page.history().size(), 2u);
    // The list view is filled from the entries on request, so the texts are read only after a
    // refresh. They drop a trailing zero: the template's "21.0" appears as 21.
    page.refreshHistoryList();
    EXPECT_EQ(page.historyTexts(), (QStringList{QStringLiteral("21 cm * 29.7 cm (350 dpi)"),
                                                QStringLiteral("1600 px * 1200 px (350 dpi)")}));
    // A resolution that is no number is stored as the one the document is made with.
    page.resolutionCombo()->setEditText(QStringLiteral("x"));
    page.addHistory();
    EXPECT_EQ(page.history().front().resolution, 1);
    // 25 different sizes on top of the earlier entries overflow the list. New entries go to the
    // front and the oldest drop off the end, which leaves widths 124 down to 105: twenty entries.
    for (int i = 0; i < 25; ++i) {
        page.setWidthPixels(100 + i);
        page.addHistory();
    }
    ASSERT_EQ(page.history().size(), size_t(WidgetNewStandard::kMaxHistory));
    EXPECT_EQ(page.history().front().width, 124.0);
    EXPECT_EQ(page.history().back().width, 105.0);

    ASSERT_TRUE(page.saveHistory(path));
    WidgetNewStandard loaded;
    loaded.loadHistory(path);
    // Compares whole entries, so values, units, resolution and order all have to survive the file.
    EXPECT_TRUE(loaded.history() == page.history());

    // An empty history writes nothing over the file.
    WidgetNewStandard empty;
    EXPECT_TRUE(empty.saveHistory(path));
    loaded.loadHistory(path);
    // Still the full list: the save of an empty history reported success and left the entries in
    // the file alone.
    EXPECT_EQ(loaded.history().size(), size_t(WidgetNewStandard::kMaxHistory));

    // A hand-edited file: values of the wrong type or out of range, unknown units, too many entries.
    QFile::remove(path);
    {
        // The block ends the life of the settings object, which writes the file before it is
        // loaded below. The loop gives thirty plain entries, and the lines after it spoil the
        // first three.
        std::unique_ptr<QSettings> file(newIniSettings(path));
        for (int n = 0; n < 30; ++n)
            file->setValue(QString::number(n) + QStringLiteral("/width"), 5 + n);
        file->setValue(QStringLiteral("0/width"), QStringLiteral("wide"));
        file->setValue(QStringLiteral("0/height"), 1e9);
        file->setValue(QStringLiteral("0/widthUnit"), QStringLiteral("furlong"));
        file->setValue(QStringLiteral("0/heightUnit"), QStringLiteral("inch"));
        file->setValue(QStringLiteral("0/dpi"), 99999);
        file->setValue(QStringLiteral("1/width"), -3);
        file->setValue(QStringLiteral("1/widthUnit"), QStringLiteral("cm"));
        file->setValue(QStringLiteral("1/dpi"), QStringLiteral("many"));
        file->setValue(QStringLiteral("2/width"), QStringLiteral("nan"));
    }
    loaded.loadHistory(path);
    ASSERT_EQ(loaded.history().size(), size_t(WidgetNewStandard::kMaxHistory));
    const TSizeHistoryEntry& first = loaded.history()[0];
    // Text that is no number gives the default width of 10, while a number too large is cut to the
    // limit of 30000. The unknown unit becomes pixel, "inch" is unit 2, and the resolution is
    // capped at 2400.
    EXPECT_EQ(first.width, 10.0);
    EXPECT_EQ(first.height, 30000.0);
    EXPECT_EQ(first.widthUnit, 0);
    EXPECT_EQ(first.heightUnit, 2);
    EXPECT_EQ(first.resolution, 2400);
    const TSizeHistoryEntry& second = loaded.history()[1];
    // A negative size is raised to the smallest one allowed, 0.01, instead of being replaced by
    // the default; the unreadable resolution becomes 600.
    EXPECT_EQ(second.width, 0.01);
    EXPECT_EQ(second.widthUnit, 1);
    EXPECT_EQ(second.resolution, 600);
    // "nan" can be read as a floating-point number but is no usable size, so it is handled like
    // text and gives the default.
    EXPECT_EQ(loaded.history()[2].width, 10.0);
    // Entry n was written with width 5 + n, so 24 at index 19 shows that the first twenty entries
    // are kept and the other ten ignored.
    EXPECT_EQ(loaded.history()[19].width, 24.0);

    // A missing file: an empty history.
    loaded.loadHistory(dir.filePath(QStringLiteral("none/NewHistory.ini")));
    EXPECT_TRUE(loaded.history().empty());

    // A file the ini guard refuses reads as empty; a save keeps it aside and writes a plain one.
    const QByteArray refused = "[0]\nwidth=@Variant(\\0\\0\\0\\t0`\\0\\0)\n";
    // Written as raw bytes, because QSettings would produce its own form of the value. The exact
    // bytes are needed again for the comparison below.
    WriteBytes(path, refused);
    loaded.loadHistory(path);
    EXPECT_TRUE(loaded.history().empty());
    // The page still holds its twenty entries, which matters here: an empty history would skip the
    // write and leave the refused file where it is.
    ASSERT_TRUE(page.saveHistory(path));
    // The refused file is kept byte for byte under its other name, so nothing of the user's data
    // is lost when the new one is written.
    EXPECT_EQ(ReadBytes(RefusedIniFilePath(path)), refused);
    loaded.loadHistory(path);
    EXPECT_TRUE(loaded.history() == page.history());
}

TEST(NewImageStandardPage, HistoryClickAndDeleteButton)
{
    UiTestApplication();
    WidgetNewStandard page;
    page.updateDeleteButton();
    EXPECT_FALSE(page.deleteButton()->isEnabled());
    page.onHistoryDelete();  // no row, no history: nothing

    page.setWidthPixels(1600);
    page.addHistory();
    page.templateCombo()->setCurrentIndex(3);
    page.addHistory();
    page.refreshHistoryList();
    page.updateDeleteButton();
    EXPECT_FALSE(page.deleteButton()->isEnabled());  // no row chosen yet
    page.onHistoryDelete();
    // The handler itself ignores a call without a current row, so it does not depend on the button
    // being disabled.
    EXPECT_EQ(page.history().size(), 2u);

    // Back to 1600 px at 600 dpi, then a click on the cm entry.
    page.setWidthUnit(0);
    page.setHeightUnit(0);
    // A resolution other than the entry's 350, so the click has to restore it along with sizes and
    // units.
    page.setResolution(600);
    // Row 0 is the newest entry, the one in centimetres; the pixel size added first is in row 1.
    const QModelIndex row0 = page.historyView()->model()->index(0, 0);
    page.historyView()->setCurrentIndex(row0);
    // Setting the current index does not emit clicked, so the handler is called directly with the
    // same row.
    page.onHistoryClick(row0);
    EXPECT_EQ(page.widthText(), QStringLiteral("21"));
    EXPECT_EQ(page.heightText(), QStringLiteral("29.7"));
    EXPECT_EQ(page.widthUnit(), 1);
    EXPECT_EQ(page.heightUnit(), 1);
    EXPECT_EQ(page.resolution(), 350);
    EXPECT_EQ(page.widthPixels(), 2893);
    EXPECT_EQ(page.heightPixels(), 4092);
    // The entry has the size of a template, yet the combo goes to its empty entry: a click on the
    // history does not select a template.
    EXPECT_EQ(page.templateCombo()->currentIndex(), 0);
    // No explicit update comes before this check: the click handler enables the button itself.
    EXPECT_TRUE(page.deleteButton()->isEnabled());
    // The unit kinds follow the entry: a switch to pixel shows the entry's pixels.
    NewPageActivate(page.widthUnitCombo(), 0);
    // The pixels held from the entry are shown. With the unit kind left at pixel from before the
    // click, there would be nothing to convert and the text would stay 21.
    EXPECT_EQ(page.widthText(), QStringLiteral("2893"));

    page.onHistoryDelete();
    ASSERT_EQ(page.history().size(), 1u);
    // The delete handler refreshes the list on its own, and the older entry moves up to row 0.
    EXPECT_EQ(page.historyTexts(), QStringList{QStringLiteral("1600 px * 1200 px (350 dpi)")});
}

TEST(NewImageBackgroundSwatch, ImageFrameAndColourPick)
{
    UiTestApplication();
    WidgetNewStandard page;
    WidgetBG& swatch = *page.swatch();
    swatch.resize(120, 20);
    // A widget that is not shown gets no resize event until it is, so the image is rebuilt by hand
    // for the new size.
    swatch.updateImage();
    const auto pixel = [&swatch](int x, int y) {
        uint32_t p = 0;
        // GetPixel is not a const method, hence the cast; it is used here only to read. The mask
        // drops the alpha byte, so the expected values are plain RGB.
        const_cast<koru::CImageView&>(swatch.image()).GetPixel(&p, x, y);
        return p & 0xFFFFFF;
    };
    ASSERT_EQ(swatch.image().Width(), 60);
    ASSERT_EQ(swatch.image().Height(), 20);
    // Opposite corners of the one-pixel dark frame.
    EXPECT_EQ(pixel(0, 0), 0x202020u);
    EXPECT_EQ(pixel(59, 19), 0x202020u);
    // Samples at 1, 5 and 9 fall into neighbouring squares. Counting squares from 0, those with an
    // even sum of column and row are white and the others grey: (5, 1) is square 1, 0 and grey,
    // (5, 5) is square 1, 1 and white.
    EXPECT_EQ(pixel(1, 1), 0xFFFFFFu);
    EXPECT_EQ(pixel(5, 1), 0xE0E0E0u);
    EXPECT_EQ(pixel(5, 5), 0xFFFFFFu);
    EXPECT_EQ(pixel(9, 2), 0xFFFFFFu);
    EXPECT_EQ(pixel(5, 9), 0xE0E0E0u);
    EXPECT_EQ(pixel(9, 5), 0xE0E0E0u);

    // A cancelled pick changes nothing; an accepted one takes the dialog's colour and selects "Color".
    const TCanvasPrompts saved = CanvasPrompts();
    int asked = 0;
    bool accept = false;
    CanvasPrompts().exec = [&](QDialog* dialog) {
        ++asked;
        auto* bg = dynamic_cast<DialogBgColor*>(dialog);
        EXPECT_NE(bg, nullptr);
        if (bg) {
            // The user picks a colour in the dialog's swatch grid.
            bg->picker()->grid().setColor(0xFF336699);
        }
        return accept ? QDialog::Accepted : QDialog::Rejected;
    };
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once, and the dialog hook runs inside this call, so the results can be
    // read on the next line.
    QCoreApplication::sendEvent(&swatch, &press);
    EXPECT_EQ(swatch.index(), 0);
    EXPECT_EQ(page.backgroundIndex(), 0);
    accept = true;
    QCoreApplication::sendEvent(&swatch, &press);
    CanvasPrompts() = saved;
    // Both presses opened the dialog, so the unchanged index after the first comes from Cancel and
    // not from a press that was ignored.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(swatch.index(), 1);
    // The page's combo follows the swatch: a pick switches the background from transparent to the
    // colour with no further step.
    EXPECT_EQ(page.backgroundIndex(), 1);
    EXPECT_EQ(page.backgroundColor(), 0xFF336699u);
    EXPECT_EQ(pixel(5, 5), 0x336699u);
    // The fill stays inside the frame, whose left edge keeps its colour.
    EXPECT_EQ(pixel(0, 5), 0x202020u);

    // The combo back to transparent: the checkerboard again.
    NewPageActivate(page.backgroundCombo(), 0);
    EXPECT_EQ(pixel(5, 5), 0xFFFFFFu);
}

TEST(NewImageComicPage, CanvasSizeCaptionAndTemplates)
{
    UiTestApplication();
    struct Case {
        int templateIndex;
        const char* dpi;
        bool spread;
        const char* spine;
        // The final canvas in pixels, with the bleed and any spine included.
        int width, height;
    };
    const Case cases[] = {
        {1, "600", false, "", 5197, 7252},     // A4, bleed 5 mm
        {1, "600", true, "10", 10394, 7252},   // spread with a 10 mm spine
        {5, "600", false, "", 6307, 8835},     // Yonkoma (B4)
        {4, "350", false, "", 2646, 3679},     // B5
        {1, "99999", false, "", 20000, 20000},  // 2400 dpi, capped
        {1, "abc", false, "", 9, 12},          // no number: 1 dpi
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.templateIndex << " " << c.dpi);
        WidgetNewComic page;
        page.resolutionCombo()->setEditText(QString::fromLatin1(c.dpi));
        page.templateCombo()->setCurrentIndex(c.templateIndex);
        if (c.spread) {
            // click() emits clicked as a user's press does. The box comes before the spine text,
            // because turning it on enables the spine edit and sets it to 0.
            page.spreadBox()->click();
            NewPageType(page.spineEdit(), QString::fromLatin1(c.spine));
        }
        // A4 adds 0.5 cm on both sides: 22 / 2.54 * 600 = 5196.85, rounded to 5197. The spread is
        // two pages, one spine and the outer bleed: 42 + 1 + 1 = 44 cm, or 10394 pixels. The
        // canvas size is rounded, while a single field's pixels are cut.
        EXPECT_EQ(page.canvasWidth(), c.width);
        EXPECT_EQ(page.canvasHeight(), c.height);
    }

    // Sizes far past the cap stay within it before they become integers.
    WidgetNewComic huge;
    huge.resolutionCombo()->setEditText(QStringLiteral("2400"));
    huge.spreadBox()->click();
    huge.setSizeText(WidgetNewComic::kOuterWidth, QStringLiteral("30000"));
    // setText goes past the validator, which checks only what a user types, so the size
    // calculation has to cope with such values by itself.
    huge.spineEdit()->setText(QStringLiteral("1e300"));
    EXPECT_EQ(huge.canvasWidth(), 20000);
    huge.spineEdit()->setText(QStringLiteral("-1e300"));
    // The lower end of the range: a canvas is at least one pixel wide.
    EXPECT_EQ(huge.canvasWidth(), 1);
    // The spine takes decimals as the other edits do: no sign, nothing past 30000.
    ASSERT_NE(huge.spineEdit()->validator(), nullptr);
    for (const char* text : {"-5", "40000", "1e300"}) {
        QString typed = QString::fromLatin1(text);
        int pos = 0;
        // Compared with Acceptable and not with Invalid, since a validator may call a text
        // Intermediate while it could still become a proper one. validate() takes its text by
        // reference and may change it, hence the local copy.
        EXPECT_NE(huge.spineEdit()->validator()->validate(typed, pos), QValidator::Acceptable) << text;
    }

    WidgetNewComic b5;
    b5.templateCombo()->setCurrentIndex(4);
    const char* texts[] = {"18.2", "25.7", "14.9", "21.9"};
    for (int i = 0; i < WidgetNewComic::kSizeCount; ++i) {
        EXPECT_EQ(b5.sizeText(i), QString::fromLatin1(texts[i]));
        EXPECT_EQ(b5.unitIndex(i), 1);
    }
    EXPECT_EQ(b5.bleedText(), QStringLiteral("5"));
    // The frame width can be edited only for the four-panel templates, but its caption follows the
    // resolution on the others too.
    EXPECT_FALSE(b5.frameWidthSpin()->isEnabled());
    // The default of 16 pixels in millimetres: 16 / 600 * 25.4 = 0.68, and at 350 dpi below 1.16.
    EXPECT_EQ(b5.frameWidthCaption()->text(), QStringLiteral("0.68 mm"));
    b5.resolutionCombo()->setEditText(QStringLiteral("350"));
    EXPECT_EQ(b5.frameWidthCaption()->text(), QStringLiteral("1.16 mm"));

    // The spread box on a four-panel page: back to the empty template, frame width disabled.
    WidgetNewComic yonkoma;
    yonkoma.templateCombo()->setCurrentIndex(5);
    EXPECT_TRUE(yonkoma.frameWidthSpin()->isEnabled());
    yonkoma.spreadBox()->click();
    // A spread and a four-panel template exclude each other, so turning on the one drops the
    // other.
    EXPECT_EQ(yonkoma.templateIndex(), 0);
    EXPECT_FALSE(yonkoma.frameWidthSpin()->isEnabled());
    EXPECT_TRUE(yonkoma.spineEdit()->isEnabled());
    EXPECT_EQ(yonkoma.spineText(), QStringLiteral("0"));
    yonkoma.spreadBox()->click();
    EXPECT_FALSE(yonkoma.spineEdit()->isEnabled());
    // The spine text is "0" while the box is on and empty while it is off, so a disabled field
    // shows no number.
    EXPECT_EQ(yonkoma.spineText(), QString());

    // A unit switch converts the value held: 21 cm at 600 dpi in inch.
    WidgetNewComic units;
    units.templateCombo()->setCurrentIndex(1);
    NewPageActivate(units.unitCombo(WidgetNewComic::kOuterWidth), 2);
    // 21 / 2.54 = 8.267, and the text is cut after two decimals, not rounded to 8.27. The pixels
    // stay at 4960.
    EXPECT_EQ(units.sizeText(WidgetNewComic::kOuterWidth), QStringLiteral("8.26"));
    EXPECT_EQ(units.sizePixels(WidgetNewComic::kOuterWidth), 4960);
}

namespace {

// A document with one 32-bit layer, ready for a page to shape. The context is declared first
// because the document is built from it and has to be destroyed before it.
struct NewPageDocument {
    TDocumentContext context;
    CDocument doc{context};
    NewPageDocument(int w, int h, int dpi)
    {
        doc.InitSingleLayer(w, h, kLayer32bpp);
        doc.SetDpi(dpi);
    }
};

}  // namespace

TEST(NewImageComicPage, GuideAndYonkomaPanels)
{
    UiTestApplication();
    WidgetNewComic page;
    page.templateCombo()->setCurrentIndex(1);
    page.spreadBox()->click();
    NewPageType(page.spineEdit(), QStringLiteral("10"));
    page.backgroundCombo()->setCurrentIndex(1);
    // applyToDocument works on an existing document, so the page is asked for its size and
    // resolution first and the document is made to fit.
    NewPageDocument a4(page.canvasWidth(), page.canvasHeight(), page.resolution());
    page.applyToDocument(a4.doc);
    const TComicGuide& guide = a4.doc.GetComicGuide();
    EXPECT_TRUE(guide.visible);
    EXPECT_TRUE(guide.present);
    EXPECT_TRUE(guide.spread);
    EXPECT_DOUBLE_EQ(guide.outerWidth, 21.0);
    EXPECT_DOUBLE_EQ(guide.outerHeight, 29.7);
    EXPECT_DOUBLE_EQ(guide.innerWidth, 18.0);
    EXPECT_DOUBLE_EQ(guide.innerHeight, 26.8);
    // The bleed and the spine are typed in millimetres but kept in centimetres like the other
    // sizes: 5 becomes 0.5 and 10 becomes 1.0.
    EXPECT_DOUBLE_EQ(guide.nuritashi, 0.5);
    EXPECT_DOUBLE_EQ(guide.spineWidth, 1.0);
    EXPECT_EQ(guide.outerWidthUnit, 1);
    EXPECT_EQ(guide.innerHeightUnit, 1);
    EXPECT_FALSE(a4.doc.IsCheckerBg());
    EXPECT_EQ(a4.doc.GetLayerCount(), 1);  // no panels outside the four-panel pages
    EXPECT_EQ(a4.doc.GetLayer(0)->GetFrameList().GetCount(), 0);

    struct Case {
        int templateIndex;
        // Two columns of four panels make eight; the title pages add one title frame to each
        // column, which makes ten.
        int frames;
        double firstY0, firstY1, secondY0;  // the left column's first two frames
    };
    // Left column x from 649.56 to 3005.65 at 600 dpi; the title page's frames start with the title.
    const Case cases[] = {
        {5, 8, 874.19, 2516.74, 2688.88},
        {6, 10, 874.19, 1340.64, 1491.95},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateIndex);
        WidgetNewComic yonkoma;
        yonkoma.templateCombo()->setCurrentIndex(c.templateIndex);
        NewPageDocument page4(yonkoma.canvasWidth(), yonkoma.canvasHeight(), yonkoma.resolution());
        yonkoma.applyToDocument(page4.doc);
        EXPECT_TRUE(page4.doc.IsCheckerBg());
        // The panels get a layer of their own at the bottom, and an empty 32-bit layer above it is
        // left selected for drawing.
        ASSERT_EQ(page4.doc.GetLayerCount(), 2);
        EXPECT_EQ(page4.doc.GetCurrentLayerIndex(), 1);
        EXPECT_TRUE(page4.doc.GetLayer(1)->Is32bpp());
        const CLayer& panels = *page4.doc.GetLayer(0);
        EXPECT_EQ(panels.GetNameRef(), QStringLiteral("Panels"));
        const CComicFrameList& frames = panels.GetFrameList();
        ASSERT_EQ(frames.GetCount(), c.frames);
        // Each panel went in at position 0: the first made is last.
        const TComicFrameDesc& first = frames.GetAt(c.frames - 1)->desc;
        const TComicFrameDesc& second = frames.GetAt(c.frames - 2)->desc;
        EXPECT_EQ(frames.GetAt(0)->kind, TComicFrame::kKindRect);
        EXPECT_EQ(first.fw, 16);
        // The safe area is centred on the whole-pixel canvas: its 21.2 cm are 5007.87 pixels, and
        // (6307 - 5007.87) / 2 = 649.56. The tolerance of 0.01 matches the two decimals written
        // here.
        EXPECT_NEAR(first.x0, 649.56, 0.01);
        EXPECT_NEAR(first.x1 - first.x0, 2356.09, 0.01);
        EXPECT_NEAR(first.y0, c.firstY0, 0.01);
        EXPECT_NEAR(first.y1, c.firstY1, 0.01);
        EXPECT_NEAR(second.y0, c.secondY0, 0.01);
        // Frames of one column share their left edge, so the tolerance only covers floating-point
        // noise.
        EXPECT_NEAR(second.x0, first.x0, 1e-9);
        // The last made: the right column's bottom panel, flush with the safe line.
        const TComicFrameDesc& last = frames.GetAt(0)->desc;
        EXPECT_NEAR(last.x1, 649.56 + 5007.87, 0.01);
        // The safe height of 30 cm is 7086.61 pixels at 600 dpi, centred in the same way: (8835 -
        // 7086.61) / 2 = 874.19. The last panel has to end exactly there, so heights and gaps
        // together fill the column.
        EXPECT_NEAR(last.y1, 874.19 + 7086.61, 0.01);
    }
}

TEST(NewImageAnimePage, FramesUnitsAndRate)
{
    UiTestApplication();
    // Whole numbers are kept between 1 and 180. Anything that is not a whole number counts as 1,
    // so "12.5" gives 1 and not 12.
    const std::pair<const char*, int> frames[] = {{"8", 8},  {"250", 180}, {"180", 180}, {"abc", 1},
                                                  {"0", 1},  {"-4", 1},    {"", 1},      {"12.5", 1}};
    WidgetNewAnime page;
    EXPECT_EQ(page.frameCount(), 8);
    EXPECT_TRUE(page.folderPerFrame());
    EXPECT_EQ(page.frameRate(), 8);
    for (const auto& [text, count] : frames) {
        page.framesCombo()->setEditText(QString::fromLatin1(text));
        EXPECT_EQ(page.frameCount(), count) << text;
    }

    NewPageActivate(page.widthUnitCombo(), 2);
    NewPageActivate(page.heightUnitCombo(), 2);
    EXPECT_EQ(page.widthText(), QStringLiteral("4.57"));
    // 1200 / 350 = 3.428, cut to 3.42; rounding would have shown 3.43.
    EXPECT_EQ(page.heightText(), QStringLiteral("3.42"));
    NewPageActivate(page.widthUnitCombo(), 0);
    // Back to the exact size from the pixels held, since 4.57 inch would give only 1599.
    EXPECT_EQ(page.widthText(), QStringLiteral("1600"));

    page.setFrameRate(15);
    // A rate the list does not offer ends at 8. The entry's text has a leading space that lines up
    // one-digit rates, and the time for one frame is rounded: 1000 / 24 = 41.7 shows as 42 ms.
    EXPECT_EQ(page.frameRateCombo()->currentText(), QStringLiteral(" 8 fps (125 ms)"));
    page.setFrameRate(24);
    EXPECT_EQ(page.frameRateCombo()->currentText(), QStringLiteral("24 fps (42 ms)"));
    EXPECT_EQ(page.frameRate(), 24);

    // Reverse: 1600 px x 10 cm becomes 10 cm x 1600 px.
    WidgetNewAnime swap;
    NewPageActivate(swap.heightUnitCombo(), 1);
    NewPageType(swap.heightEdit(), QStringLiteral("10"));
    swap.onExchange();
    EXPECT_EQ(swap.widthText(), QStringLiteral("10"));
    EXPECT_EQ(swap.widthUnit(), 1);
    EXPECT_EQ(swap.widthPixels(), 1377);
    EXPECT_EQ(swap.heightPixels(), 1600);
    NewPageType(swap.heightEdit(), QStringLiteral("25000"));
    // The cap applied while typing shows that the height is handled as pixels now, so the unit
    // kind moved with the swap.
    EXPECT_EQ(swap.heightText(), QStringLiteral("20000"));
}

TEST(NewImageAnimeFrames, LayerListsWithAndWithoutFolders)
{
    UiTestApplication();
    {
        NewPageDocument a(64, 48, 350);
        // The result counts whole frames. The starting layer is removed, so eight frames give
        // sixteen entries and not seventeen.
        EXPECT_EQ(addAnimationFrames(a.doc, 8, true), 8);
        ASSERT_EQ(a.doc.GetLayerCount(), 16);
        for (int n = 0; n < 8; ++n) {
            // The layer comes first and its folder directly above it, so frame n, counted from 0,
            // takes the positions 2n and 2n + 1.
            const CLayer& layer = *a.doc.GetLayer(2 * n);
            const CLayer& folder = *a.doc.GetLayer(2 * n + 1);
            EXPECT_TRUE(layer.Is32bpp());
            EXPECT_EQ(layer.GetNameRef(), QStringLiteral("Layer"));
            EXPECT_TRUE(folder.IsFolder());
            EXPECT_EQ(folder.GetNameRef(), QStringLiteral("Frame %1").arg(n + 1));
            EXPECT_EQ(layer.GetParentId(), folder.GetId());
        }
    }
    {
        NewPageDocument a(64, 48, 350);
        const CLayer* first = a.doc.GetLayer(0);
        // Without folders the starting layer is the first frame, and the result counts only the
        // seven layers added to it.
        EXPECT_EQ(addAnimationFrames(a.doc, 8, false), 7);
        ASSERT_EQ(a.doc.GetLayerCount(), 8);
        // The same object as before the call, not a new layer in its place, so its content is
        // kept.
        EXPECT_EQ(a.doc.GetLayer(0), first);
        for (int i = 0; i < 8; ++i) {
            EXPECT_TRUE(a.doc.GetLayer(i)->Is32bpp());
            EXPECT_TRUE(a.doc.GetLayer(i)->IsTopLevel());
        }
    }
    {
        NewPageDocument a(64, 48, 350);
        // One frame without a folder is what the document already has, so nothing is added and 0
        // is no failure.
        EXPECT_EQ(addAnimationFrames(a.doc, 1, false), 0);
        EXPECT_EQ(a.doc.GetLayerCount(), 1);
    }
    {
        // A list that fills up: the first frame fits, the second frame's layer fits without its folder, and
        // adding stops there with the frames made so far.
        NewPageDocument a(16, 16, 350);
        int index = -1;
        // The assertion also ends the loop: if a layer could not be added, the count would stop
        // growing and the condition would stay true.
        while (a.doc.GetLayerCount() < CDocument::kMaxLayers - 2)
            ASSERT_NE(a.doc.AddLayer32bpp(index, false, false), nullptr);
        // Traced with M for kMaxLayers: the list starts at M - 2, and removing the starting layer
        // leaves M - 3. Frame 1 adds a layer and a folder, which makes M - 1. The second frame's
        // layer makes M, and its folder no longer fits, so only one whole frame is counted.
        EXPECT_EQ(addAnimationFrames(a.doc, 8, true), 1);
        const int count = a.doc.GetLayerCount();
        EXPECT_EQ(count, CDocument::kMaxLayers);
        const CLayer* folder = a.doc.GetLayer(count - 2);
        EXPECT_TRUE(folder->IsFolder());
        EXPECT_EQ(folder->GetNameRef(), QStringLiteral("Frame 1"));
        EXPECT_EQ(a.doc.GetLayer(count - 3)->GetParentId(), folder->GetId());
        EXPECT_EQ(a.doc.GetLayer(count - 1)->GetNameRef(), QStringLiteral("Layer"));
        // The layer of the unfinished frame stays at the top of the list, outside any folder.
        EXPECT_TRUE(a.doc.GetLayer(count - 1)->IsTopLevel());
    }
}
