#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>

#include <vector>

#include "canvas/app_core.h"
#include "tools/base/selection.h"
#include "ui/dialogs/export/dialog_raster.h"
#include "dialog_fixture.h"

// The area list by the guide and the selection: four areas unless the guide is a spread, a remembered area
// beyond the list falls back to "Canvas", and a hidden guide or a selection disables the list on "Canvas".
TEST(RasterizeDialog, AreaRulesByGuideAndSelection)
{
    const struct {
        const char* what;
        bool visible, spread, selection;
        int remembered;
        int count, shown;
        bool enabled;
    } cases[] = {
        {"guide shown", true, false, false, 3, 4, 3, true},
        {"spread drops the frames", true, true, false, 3, 2, 0, true},
        {"spread keeps the tombo area", true, true, false, 1, 2, 1, true},
        {"hidden guide", false, false, false, 2, 4, 0, false},
        {"selection present", true, false, true, 2, 4, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DialogTestWindow w;
        w.AddCanvas(DialogRampImage(64, 64));
        {
            DialogRaster first;
            first.fillKinds(w.Doc());
            first.areaCombo()->setCurrentIndex(c.remembered);
            first.rememberChoices();
        }
        w.Doc()->GetComicGuide().visible = c.visible;
        w.Doc()->GetComicGuide().spread = c.spread;
        if (c.selection)
            w.Doc()->GetCurrentSelection()->GetMask().FillRect(4, 4, 8, 8, 255);
        DialogRaster dialog;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Rasterize Option"));
        dialog.fillKinds(w.Doc());
        EXPECT_EQ(dialog.areaCombo()->count(), c.count);
        EXPECT_EQ(dialog.areaCombo()->currentIndex(), c.shown);
        EXPECT_EQ(dialog.areaCombo()->isEnabled(), c.enabled);
        EXPECT_EQ(dialog.areaIndex(), c.enabled ? c.shown : 0);
    }
}

// With every document slot in use, Rasterize opens no dialog; Cancel keeps the remembered choices.
TEST(RasterizeDialog, NoFreeSlotAndCancel)
{
    DialogTestWindow w;
    w.AddCanvas(DialogRampImage(32, 32));
    CAppCore* core = CAppCore::Get();
    std::vector<TDocumentHolder*> taken;
    while (core->HasFreeSlot())
        taken.push_back(core->NewDocumentHolder());
    w.window->onFileRasterize();
    EXPECT_EQ(w.runs, 0);
    for (TDocumentHolder* holder : taken)
        core->ReleaseDocumentHolder(holder);

    w.Expect<DialogRaster>(QDialog::Accepted, [](DialogRaster& d) { d.outputCombo()->setCurrentIndex(1); });
    w.window->onFileRasterize();
    w.Expect<DialogRaster>(QDialog::Rejected, [](DialogRaster& d) {
        EXPECT_EQ(d.outputIndex(), 1);
        d.outputCombo()->setCurrentIndex(2);
        d.forceCheck()->setChecked(true);
    });
    w.window->onFileRasterize();
    DialogRaster next;
    EXPECT_EQ(next.outputIndex(), 1);
    EXPECT_FALSE(next.forceBlackWhite());
}
