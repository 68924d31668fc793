#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <vector>

#include "document/layer.h"
#include "objects/base/comic_frame_list.h"
#include "objects/base/comic_guide.h"
#include "ui/dialogs/export/dialog_comic_guide.h"
#include "ui/dialogs/layer/dialog_material.h"
#include "ui/panels/widget_color_bg.h"
#include "dialog_fixture.h"

namespace {

// A 1000 x 400 canvas at 254 dpi (100 pixels a centimetre) whose guide has a 4 x 3 cm finish line, a 3 x 2 cm
// safe line and a 1 cm spine.
struct ComicPanelWindow : DialogTestWindow {
    ComicPanelWindow()
    {
        AddCanvas(DialogRampImage(1000, 400));
        Doc()->SetDpi(254);
        TComicGuide& g = Doc()->GetComicGuide();
        g.visible = true;
        g.outerWidth = 4.0;
        g.outerHeight = 3.0;
        g.innerWidth = 3.0;
        g.innerHeight = 2.0;
        g.spineWidth = 1.0;
    }
    std::vector<TRect> Frames()
    {
        std::vector<TRect> out;
        const CComicFrameList& list = Doc()->GetCurrentLayer()->GetFrameList();
        for (int i = 0; i < list.GetCount(); ++i) {
            const TComicFrame* f = list.GetAt(i);
            out.push_back(TRect(int(f->desc.x0), int(f->desc.y0), int(f->desc.x1 - f->desc.x0),
                                int(f->desc.y1 - f->desc.y0)));
        }
        return out;
    }
};

}  // namespace

// The millimetre label of both property dialogs follows the spin box at the document's resolution.
TEST(ComicPanelDialogs, MillimetreLabels)
{
    const struct {
        int dpi, pixels;
        const char* text;
    } cases[] = {{600, 5, "0.21 mm"}, {350, 10, "0.73 mm"}, {254, 10, "1 mm"}, {254, 15, "1.5 mm"}};
    DialogTestWindow w;
    w.AddCanvas(DialogRampImage(32, 32));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(panelWidthMillimetres(c.pixels, c.dpi), QLatin1String(c.text));
        w.Doc()->SetDpi(c.dpi);
        DialogMaterialKoma koma;
        koma.setLineWidth(c.pixels);
        EXPECT_EQ(koma.millimetreLabel()->text(), QLatin1String(c.text));
        DialogMaterialProp prop;
        prop.setLineWidth(c.pixels);
        EXPECT_EQ(prop.millimetreLabel()->text(), QLatin1String(c.text));
    }
    // Without a canvas the label keeps its text.
    delete w.canvas->parentWidget();
    DialogMaterialKoma koma;
    koma.setLineWidth(7);
    EXPECT_EQ(koma.millimetreLabel()->text(), QStringLiteral("1 mm"));
}

// The panels of the Add Koma command for every placement, against the tool controller's command called
// with the expected rectangles.
TEST(ComicPanelDialogs, PanelPlacements)
{
    const struct {
        const char* what;
        bool spread;
        int position;
        std::vector<TRect> frames;
    } cases[] = {
        {"margin", false, 0, {TRect(33, 33, 934, 334)}},
        {"inner", false, 1, {TRect(350, 100, 300, 200)}},
        {"outer", false, 2, {TRect(300, 50, 400, 300)}},
        {"spread inner", true, 1, {TRect(100, 100, 300, 200), TRect(600, 100, 300, 200)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TRect> direct;
        {
            ComicPanelWindow d;
            for (const TRect& r : c.frames)
                ASSERT_TRUE(d.Tools()->AddKomaMaterial(r.x, r.y, r.w, r.h, 6, false));
            direct = d.Frames();
        }
        ComicPanelWindow w;
        w.Doc()->GetComicGuide().spread = c.spread;
        bool enabled = false;
        w.Expect<DialogMaterialKoma>(QDialog::Accepted, [&](DialogMaterialKoma& d) {
            enabled = d.positionBox()->isEnabled();
            EXPECT_EQ(d.positionBox()->currentIndex(), 1);
            d.positionBox()->setCurrentIndex(c.position);
            d.lineWidthBox()->setValue(6);
        });
        w.window->onLayerMaterialAddKoma();
        EXPECT_TRUE(enabled);
        EXPECT_EQ(w.Frames(), direct);
        EXPECT_EQ(w.Frames(), c.frames);
        EXPECT_EQ(w.window->frameWidth(), 6);
    }
}

// The swatch grid only picks: the panel takes the colour on OK, the layer's colour never changes.
TEST(ComicPanelDialogs, PropertyGridPicksWithoutWritingTheLayer)
{
    for (const int result : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
        SCOPED_TRACE(result);
        ComicPanelWindow w;
        ASSERT_TRUE(w.Tools()->AddKomaMaterial(10, 10, 100, 100, 5, false));
        CLayer* layer = w.Doc()->GetCurrentLayer();
        layer->Props().color = 0xFF123456u;
        TComicFrame* frame = layer->GetFrameList().GetAt(0);
        frame->desc.colour = 0xFF000000u;
        uint32_t picked = 0;
        QString mm;
        w.Expect<DialogMaterialProp>(result, [&](DialogMaterialProp& d) {
            EXPECT_EQ(d.lineWidth(), 5);
            mm = d.millimetreLabel()->text();
            WidgetColorLayer* grid = d.swatchGrid();
            QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(grid->width() / 3, grid->height() / 3));
            picked = d.color();
            EXPECT_EQ(layer->GetProps().color, 0xFF123456u);
            d.lineWidthBox()->setValue(8);
        });
        w.window->editFrameProperties();
        EXPECT_EQ(mm, QStringLiteral("0.5 mm"));
        EXPECT_NE(picked, 0xFF000000u);
        EXPECT_EQ(layer->GetProps().color, 0xFF123456u);
        const bool ok = result == QDialog::Accepted;
        EXPECT_EQ(frame->desc.colour, ok ? picked : 0xFF000000u);
        EXPECT_EQ(frame->desc.fw, ok ? 8 : 5);
    }
}

// The guide's fill (stored values or proposals) and read (units, millimetres to centimetres, held in range).
TEST(ComicGuideDialog, FillAndReadValues)
{
    DialogTestWindow w;
    w.AddCanvas(DialogRampImage(4961, 7016));
    w.Doc()->SetDpi(600);
    CCanvasView* view = w.Controller()->GetView();
    TComicGuide& guide = w.Doc()->GetComicGuide();
    {
        DialogComicGuide d;
        d.fillValues(view);
        const char* proposed[] = {"20.4", "29.1", "18.4", "27.1"};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(d.sizeEdit(i)->text(), QLatin1String(proposed[i]));
            EXPECT_EQ(d.unitCombo(i)->currentText(), QStringLiteral("cm"));
        }
        EXPECT_EQ(d.bleedEdit()->text(), QStringLiteral("3.0"));
        EXPECT_FALSE(d.spineEdit()->isEnabled());
    }
    const struct {
        const char* text;
        double stored;  // in the edit's unit
    } reads[] = {{"12.5", 12.5}, {"abc", 0.0}, {"", 0.0}, {"-4", 0.0}, {"1e9", 30000.0}, {"inf", 0.0}};
    for (const auto& r : reads) {
        SCOPED_TRACE(r.text);
        DialogComicGuide d;
        for (int i = 0; i < 4; ++i)
            d.sizeEdit(i)->setText(QLatin1String(r.text));
        d.bleedEdit()->setText(QLatin1String(r.text));
        d.spineEdit()->setText(QLatin1String(r.text));
        d.unitCombo(1)->setCurrentIndex(2);
        d.readValues(view);
        EXPECT_EQ(guide.outerWidth, r.stored);
        EXPECT_EQ(guide.innerHeight, r.stored);
        EXPECT_DOUBLE_EQ(guide.nuritashi, r.stored / 10.0);
        EXPECT_DOUBLE_EQ(guide.spineWidth, r.stored / 10.0);
        EXPECT_EQ(guide.outerHeightUnit, 2);
        EXPECT_TRUE(guide.visible);
        EXPECT_TRUE(guide.present);
    }
    // Stored values come back as typed; a bleed of 5 mm is 0.5 cm and shows as 5; the spine is read even
    // while the spread box is off.
    DialogComicGuide d;
    d.bleedEdit()->setText(QStringLiteral("5"));
    d.spreadBox()->setChecked(true);
    EXPECT_TRUE(d.spineEdit()->isEnabled());
    d.spineEdit()->setText(QStringLiteral("12"));
    d.spreadBox()->setChecked(false);
    d.sizeEdit(0)->setText(QStringLiteral("18.2"));
    d.unitCombo(1)->setCurrentIndex(2);
    d.readValues(view);
    EXPECT_DOUBLE_EQ(guide.nuritashi, 0.5);
    EXPECT_DOUBLE_EQ(guide.spineWidth, 1.2);
    EXPECT_FALSE(guide.spread);
    DialogComicGuide again;
    again.fillValues(view);
    EXPECT_EQ(again.bleedEdit()->text(), QStringLiteral("5"));
    EXPECT_EQ(again.sizeEdit(0)->text(), QStringLiteral("18.2"));
    EXPECT_EQ(again.unitCombo(1)->currentIndex(), 2);
    EXPECT_EQ(again.spineEdit()->text(), QStringLiteral("0"));
    // The edits refuse negative numbers.
    QString minus = QStringLiteral("-1");
    int pos = 0;
    EXPECT_EQ(again.sizeEdit(0)->validator()->validate(minus, pos), QValidator::Invalid);
}

// A canvas too small for the proposals proposes the smallest size.
TEST(ComicGuideDialog, SmallCanvasProposesTheSmallestSize)
{
    DialogTestWindow w;
    w.AddCanvas(DialogRampImage(20, 20));
    w.Doc()->SetDpi(600);
    DialogComicGuide d;
    d.fillValues(w.Controller()->GetView());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(d.sizeEdit(i)->text(), QStringLiteral("0.1"));
}

// OK records one whole-document step before writing (undo brings the hidden guide back); Cancel and a
// forbidden menu change nothing.
TEST(ComicGuideDialog, CommandUndoCancelAndGuard)
{
    DialogTestWindow w;
    w.AddCanvas(DialogRampImage(200, 300));
    TComicGuide& guide = w.Doc()->GetComicGuide();
    ASSERT_FALSE(guide.visible);
    w.Expect<DialogComicGuide>(QDialog::Rejected, [](DialogComicGuide& d) { d.sizeEdit(0)->setText("9"); });
    w.window->onViewComicSettings();
    EXPECT_EQ(w.Steps(), 0);
    EXPECT_FALSE(guide.visible);

    w.Tools()->SetEventLocked(true);
    w.window->onViewComicSettings();  // refused: no dialog, no step
    EXPECT_EQ(w.runs, 1);
    w.Tools()->SetEventLocked(false);

    w.Expect<DialogComicGuide>(QDialog::Accepted, [](DialogComicGuide& d) { d.sizeEdit(0)->setText("9"); });
    w.window->onViewComicSettings();
    EXPECT_EQ(w.Steps(), 1);
    EXPECT_EQ(w.LastCaption(), "Change ComicGuide");
    EXPECT_TRUE(guide.visible);
    EXPECT_EQ(w.Doc()->GetComicGuide().outerWidth, 9.0);
    w.Undo().Undo(w.Doc(), w.Controller()->GetView());
    EXPECT_FALSE(w.Doc()->GetComicGuide().visible);
}
