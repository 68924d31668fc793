// The new-image runner: the dialog filled from Config.ini and NewHistory.ini, each page's OK against a
// document built directly with the same commands, Cancel, the slot check and the profile picker.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

#include "app/interface_helpers.h"
#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/document_holder.h"
#include "canvas/canvas_controller.h"
#include "core/util/display_scale.h"
#include "document/animation.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_props.h"
#include "document/undo/undo_manager.h"
#include "fileio/base/color_manager.h"
#include "fileio/base/color_profile_list.h"
#include "objects/base/comic_frame_list.h"
#include "tests/fileio/icc_test_profiles.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/newimage/dialog_new.h"
#include "ui/dialogs/newimage/widget_bg.h"
#include "ui/dialogs/newimage/widget_new_anime.h"
#include "ui/dialogs/newimage/widget_new_comic.h"
#include "ui/dialogs/newimage/widget_new_standard.h"
#include "ui/dialogs/newimage/widget_select_color_profile.h"
#include "ui_application.h"

namespace {

// One run of the runner on a Config.ini and a history file of a temporary folder; answer fills and answers
// the dialog in place of the user.
struct NewImageRun {
    // Declared first because both paths are built from it, and members are destroyed in reverse
    // order: the settings object writes its pending values on destruction while the folder still
    // exists, and only then is the folder removed.
    QTemporaryDir dir;
    QString configPath = dir.filePath(QStringLiteral("Config.ini"));
    QString historyPath = dir.filePath(QStringLiteral("NewHistory.ini"));
    std::unique_ptr<QSettings> config;
    // A copy of the process-wide prompt hooks from before this run replaced them. With two runs
    // alive at once, the inner one holds the outer one's hook, so they must end in reverse order,
    // as locals do.
    TCanvasPrompts saved;
    std::function<int(DialogNew&)> answer;
    // Counts the calls of the exec hook, which lets a test tell a cancelled dialog from one that
    // was not opened at all.
    int asked = 0;
    // Keeps the canvas of the latest run. The document pointer that run() hands out is reached
    // through it, so that pointer should be used only while this object lives and before the next
    // run().
    std::unique_ptr<WidgetCanvas> canvas;

    NewImageRun()
    {
        UiTestApplication();
        SetDisplayScale(1);
        // The copy has to come before the hook below is installed. Taken afterwards, it would hold
        // this run's own lambda, and the destructor would leave a hook that points at a destroyed
        // object.
        saved = CanvasPrompts();
        config.reset(newIniSettings(configPath));
        // Runs in place of the modal loop, so the test does not wait for a user. A dialog of
        // another type is counted, reported as a failure and rejected; a run without an answer is
        // rejected too. The lambda captures this, which ties the hook to the address of the
        // object.
        CanvasPrompts().exec = [this](QDialog* dialog) {
            ++asked;
            auto* d = dynamic_cast<DialogNew*>(dialog);
            EXPECT_NE(d, nullptr);
            return d && answer ? answer(*d) : int(QDialog::Rejected);
        };
    }
    ~NewImageRun() { CanvasPrompts() = saved; }
    // A copy would share the hook but not its address, and two destructors would both put the
    // prompts back.
    NewImageRun(const NewImageRun&) = delete;
    NewImageRun& operator=(const NewImageRun&) = delete;

    // The runner is given this same QSettings object, so a value set here reaches it without a
    // sync; only comparisons of the file's bytes need one.
    void set(const char* key, const QVariant& value) { config->setValue(QStringLiteral("newDialog/") + key, value); }
    // A key that was not written comes back as an invalid QVariant. Tests use isValid() for that,
    // since toInt() and toString() would turn it into 0 or an empty string.
    QVariant key(const char* key) const { return config->value(QStringLiteral("newDialog/") + key); }
    CDocument* run()
    {
        // The new canvas is made before reset() deletes the one of an earlier run, so both exist
        // for a moment. The result is null after Cancel and also when no document slot is free,
        // and run() then returns null.
        canvas.reset(runNewImageDialog(nullptr, config.get(), historyPath));
        return canvas ? canvas->GetController()->GetDocument() : nullptr;
    }
};

// The reference document. The context comes first because the document is constructed from it and
// must be destroyed before it.
struct NewRunDirect {
    TDocumentContext context;
    CDocument doc{context};
    NewRunDirect(int w, int h, int dpi, int kind)
    {
        doc.InitSingleLayer(w, h, kind);
        doc.SetDpi(dpi);
    }
};

// Compares size, resolution and layer structure but not pixels, background, guide or animation,
// which the tests check on their own. ASSERT_EQ leaves only this helper: the calling test goes on
// after a mismatch in the counts.
void ExpectSameLayers(const CDocument& made, const CDocument& direct)
{
    EXPECT_EQ(made.GetWidth(), direct.GetWidth());
    EXPECT_EQ(made.GetHeight(), direct.GetHeight());
    EXPECT_EQ(made.GetDpi(), direct.GetDpi());
    ASSERT_EQ(made.GetLayerCount(), direct.GetLayerCount());
    EXPECT_EQ(made.GetCurrentLayerIndex(), direct.GetCurrentLayerIndex());
    for (int i = 0; i < made.GetLayerCount(); ++i) {
        SCOPED_TRACE(i);
        const CLayer& a = *made.GetLayer(i);
        const CLayer& b = *direct.GetLayer(i);
        EXPECT_EQ(a.GetKind(), b.GetKind());
        EXPECT_EQ(a.GetNameRef(), b.GetNameRef());
        // Parent ids are compared as plain values, so they show the same nesting only if the
        // folders' own ids match as well.
        EXPECT_EQ(a.GetId(), b.GetId());
        EXPECT_EQ(a.GetParentId(), b.GetParentId());
        const CComicFrameList& fa = a.GetFrameList();
        const CComicFrameList& fb = b.GetFrameList();
        // Stops here on different counts, because the loop below reads both lists with the one
        // index.
        ASSERT_EQ(fa.GetCount(), fb.GetCount());
        for (int k = 0; k < fa.GetCount(); ++k) {
            const TComicFrameDesc& da = fa.GetAt(k)->desc;
            const TComicFrameDesc& db = fb.GetAt(k)->desc;
            EXPECT_EQ(fa.GetAt(k)->kind, fb.GetAt(k)->kind);
            // An exact comparison of fractional coordinates works because both documents get their
            // frames from the same page code with the same inputs; a reference computed another
            // way would need a tolerance.
            EXPECT_EQ(da.x0, db.x0);
            EXPECT_EQ(da.y0, db.y0);
            EXPECT_EQ(da.x1, db.x1);
            EXPECT_EQ(da.y1, db.y1);
            EXPECT_EQ(da.fw, db.fw);
        }
    }
}

// True only if an undo manager exists and has nothing to undo, so a canvas without a holder or
// manager fails the check too. It shows that the steps which shape a new document cannot be undone
// by the user.
bool NewRunUndoEmpty(WidgetCanvas& canvas)
{
    const TDocumentHolder* holder = canvas.GetController()->GetHolder();
    return holder && holder->undo && !holder->undo->CanUndo();
}

}  // namespace

TEST(NewImageRunner, StandardOkMakesTheDocumentAndKeepsTheKeys)
{
    NewImageRun r;
    // Colours that differ from the one picked below, so the final key checks show that OK replaced
    // them.
    r.set("bgColorR", 1);
    r.set("bgColorG", 2);
    r.set("bgColorB", 3);
    // A width of 30000 typed in cm at 350 dpi, an 8-bit first layer, the background colour 51, 102, 153.
    r.answer = [](DialogNew& d) {
        WidgetNewStandard& s = *d.standardTab();
        // The unit goes first, since the text is then read as centimetres: 30000 / 2.54 * 350 is
        // over four million pixels, and the width is capped at 20000. The text itself stays as
        // typed, unlike an entry in pixels, which is rewritten to the cap.
        s.setWidthUnit(1);
        s.widthEdit()->setText(QStringLiteral("30000"));
        // QLineEdit::setText does not emit textEdited, so the handler for typing is called by hand
        // to have the page take up the new text.
        s.onWidthKeyUp();
        s.setInitialLayerIndex(1);
        s.setStandardBackgroundIndex(1);
        s.swatch()->setBackground(1, 0xFF336699);
        return int(QDialog::Accepted);
    };
    CDocument* doc = r.run();
    ASSERT_NE(doc, nullptr);
    // Only the width was typed: 1200 and 350 are the page's defaults, and layer index 1 stands for
    // the 8-bit kind.
    NewRunDirect direct(20000, 1200, 350, kLayer8bpp);
    ExpectSameLayers(*doc, direct.doc);
    EXPECT_FALSE(doc->IsCheckerBg());
    EXPECT_EQ(doc->GetBgColor(), 0xFF336699u);
    EXPECT_TRUE(NewRunUndoEmpty(*r.canvas));
    EXPECT_EQ(r.key("tabIndex").toInt(), 0);
    // The capped pixels and the typed text are stored side by side. Unit 1 with "30000" restores
    // what the user saw, while 20000 is the size the document has.
    EXPECT_EQ(r.key("width").toInt(), 20000);
    EXPECT_EQ(r.key("height").toInt(), 1200);
    EXPECT_EQ(r.key("widthUnit").toInt(), 1);
    EXPECT_EQ(r.key("widthStr").toString(), QStringLiteral("30000"));
    EXPECT_EQ(r.key("dpi").toInt(), 350);
    EXPECT_EQ(r.key("layer").toInt(), 1);
    EXPECT_EQ(r.key("bgIndex").toInt(), 1);
    // The colour is split into decimal keys without its alpha: 0xFF336699 gives 0x33 = 51, 0x66 =
    // 102 and 0x99 = 153.
    EXPECT_EQ(r.key("bgColorR").toInt(), 51);
    EXPECT_EQ(r.key("bgColorG").toInt(), 102);
    EXPECT_EQ(r.key("bgColorB").toInt(), 153);
    EXPECT_EQ(r.key("profileRGB").toString(), QString());
    // A missing key would also read as an empty string above, so this line is what proves that the
    // empty path was written.
    EXPECT_TRUE(r.key("profileRGB").isValid());
    // An OK stores the keys of the page in front only; the Comic and Animation pages leave no
    // trace in the settings.
    EXPECT_FALSE(r.key("comicTemplate2").isValid());
    EXPECT_FALSE(r.key("animeFrame").isValid());

    // The next opening: the size first in the history, the colour back in the swatch; a transparent OK
    // leaves the colour keys alone.
    NewImageRun again;
    // Only the history moves over, not the settings, so the second dialog starts from default
    // sizes and the first size can come from nowhere but the history file. QFile::copy does not
    // overwrite, which is fine in a new folder.
    QFile::copy(r.historyPath, again.historyPath);
    again.set("bgColorR", 1);
    again.set("bgColorG", 2);
    again.set("bgColorB", 3);
    again.answer = [](DialogNew& d) {
        WidgetNewStandard& s = *d.standardTab();
        // value(0) gives an empty string for an empty list, so a lost history fails the comparison
        // instead of reading out of range. The entry keeps the typed 30000 cm, not the capped
        // pixels.
        EXPECT_EQ(s.historyTexts().value(0), QStringLiteral("30000 cm * 1200 px (350 dpi)"));
        // The three keys hold no alpha, and the page adds an opaque one: 1, 2, 3 becomes
        // 0xFF010203.
        EXPECT_EQ(s.backgroundColor(), 0xFF010203u);
        s.setStandardBackgroundIndex(0);
        return int(QDialog::Accepted);
    };
    doc = again.run();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->IsCheckerBg());
    // The 8-bit choice was stored in the first run's settings, which this run does not share, so
    // the layer is back to the default 32-bit kind.
    EXPECT_EQ(doc->GetLayer(0)->GetKind(), kLayer32bpp);
    EXPECT_EQ(again.key("bgColorR").toInt(), 1);
    EXPECT_EQ(again.key("bgIndex").toInt(), 0);
}

TEST(NewImageRunner, ComicOkMatchesTheDirectDocument)
{
    NewImageRun r;
    r.set("tabIndex", 1);
    r.answer = [](DialogNew& d) {
        // Checked before anything is changed: the stored tab index has already been applied when
        // the dialog reaches its exec call.
        EXPECT_EQ(d.tabIndex(), 1);
        d.tabWidget()->setCurrentIndex(1);
        WidgetNewComic& c = *d.comicTab();
        c.setTemplateIndex(WidgetNewComic::kTemplateYonkoma);
        c.setBackgroundIndex(1);
        c.setFrameWidth(12);
        return int(QDialog::Accepted);
    };
    CDocument* doc = r.run();
    ASSERT_NE(doc, nullptr);

    // A page outside any dialog, given the same three settings, shapes the reference. What the
    // comparison checks is therefore the runner's share: the canvas size, the base layer and the
    // call that applies the page.
    WidgetNewComic page;
    page.setTemplateIndex(WidgetNewComic::kTemplateYonkoma);
    page.setBackgroundIndex(1);
    page.setFrameWidth(12);
    // The size is written out instead of asked from the page. For the width, 25.7 cm plus 0.5 cm
    // on both sides is 26.7 cm, and 26.7 / 2.54 * 600 = 6307.09, rounded to 6307.
    NewRunDirect direct(6307, 8835, 600, kLayer32bpp);
    page.applyToDocument(direct.doc);
    ExpectSameLayers(*doc, direct.doc);
    EXPECT_EQ(doc->GetLayer(0)->GetFrameList().GetCount(), 8);
    // The frame width set on the page reaches the panels themselves, besides being stored as a
    // key.
    EXPECT_EQ(doc->GetLayer(0)->GetFrameList().GetAt(0)->desc.fw, 12);
    EXPECT_FALSE(doc->IsCheckerBg());
    const TComicGuide& g = doc->GetComicGuide();
    EXPECT_TRUE(g.visible);
    EXPECT_DOUBLE_EQ(g.outerWidth, 25.7);
    EXPECT_DOUBLE_EQ(g.innerHeight, 30.0);
    // The guide holds centimetres while the field holds millimetres: the text "5", stored under
    // comicNuritashi below, becomes 0.5 here.
    EXPECT_DOUBLE_EQ(g.nuritashi, 0.5);
    EXPECT_TRUE(NewRunUndoEmpty(*r.canvas));
    EXPECT_EQ(r.key("tabIndex").toInt(), 1);
    EXPECT_EQ(r.key("comicTemplate2").toInt(), 5);
    EXPECT_EQ(r.key("comicDpi").toString(), QStringLiteral("600"));
    EXPECT_EQ(r.key("comicNuritashi").toString(), QStringLiteral("5"));
    EXPECT_EQ(r.key("comicFrameWidth").toInt(), 12);
    EXPECT_EQ(r.key("comicBgIndex").toInt(), 1);
    EXPECT_EQ(r.key("comicOuterWidth").toString(), QStringLiteral("25.7"));
    EXPECT_EQ(r.key("comicInnerHeightUnit").toInt(), 1);
    // The Standard page's keys and the size history belong to its own OK; after a comic OK the
    // history file does not even exist.
    EXPECT_FALSE(r.key("width").isValid());
    EXPECT_FALSE(QFile::exists(r.historyPath));
}

TEST(NewImageRunner, AnimationOkWithAndWithoutFolders)
{
    for (const bool folders : {true, false}) {
        SCOPED_TRACE(folders);
        NewImageRun r;
        r.answer = [folders](DialogNew& d) {
            d.tabWidget()->setCurrentIndex(2);
            WidgetNewAnime& a = *d.animeTab();
            a.setWidthPixels(320);
            a.setHeightPixels(240);
            a.folderBox()->setChecked(folders);
            a.setFrameRate(24);
            a.setBackgroundIndex(1);
            return int(QDialog::Accepted);
        };
        CDocument* doc = r.run();
        ASSERT_NE(doc, nullptr);
        NewRunDirect direct(320, 240, 350, kLayer32bpp);
        int index = -1;
        if (folders) {
            // With folders, every frame brings its own layer, so the starting layer has to go or
            // the list would hold one too many. Without folders it stays and serves as the first
            // frame, which is why that loop adds only seven.
            direct.doc.GetLayers().RemoveAndReselect(0);
            for (int n = 1; n <= 8; ++n) {
                // The layer is added before its folder and so lies just below it. The parent link
                // has to wait until the folder exists and has an id. Eight frames make sixteen
                // entries.
                CLayer* layer = direct.doc.AddLayer32bpp(index, false, false);
                layer->SetName(QStringLiteral("Layer"));
                CLayer* folder = direct.doc.AddFolder(index, false);
                folder->SetName(QStringLiteral("Frame %1").arg(n));
                layer->SetParentId(folder->GetId());
            }
        } else {
            for (int n = 1; n < 8; ++n)
                direct.doc.AddLayer32bpp(index, false, false);
        }
        // The bottom layer is the selected one in a new animation, whichever layer was added last,
        // so the reference has to select it before the comparison.
        direct.doc.SetCurrentLayer(0);
        ExpectSameLayers(*doc, direct.doc);
        EXPECT_EQ(doc->GetCurrentLayerIndex(), 0);
        EXPECT_TRUE(doc->GetAnimation()->IsEnabled());
        EXPECT_EQ(doc->GetAnimation()->GetFps(), 24);
        EXPECT_FALSE(doc->IsCheckerBg());
        // Background index 1 was chosen without picking a colour, which gives the default opaque
        // white.
        EXPECT_EQ(doc->GetBgColor(), 0xFFFFFFFFu);
        EXPECT_TRUE(NewRunUndoEmpty(*r.canvas));
        EXPECT_EQ(r.key("animeFrame").toInt(), 8);
        EXPECT_EQ(r.key("animeFps").toInt(), 24);
        EXPECT_EQ(r.key("animeWidth").toInt(), 320);
        EXPECT_EQ(r.key("animeBgIndex").toInt(), 1);
        EXPECT_EQ(r.key("tabIndex").toInt(), 2);
    }
}

TEST(NewImageRunner, CancelWritesNothingAndAFullCoreOpensNoDialog)
{
    NewImageRun r;
    r.set("width", 800);
    r.set("widthStr", QStringLiteral("800"));
    // Writes the keys to disk now. Without it the snapshot below would not hold them, and a later
    // write of the same keys would look like a change made by the dialog.
    r.config->sync();
    {
        // The inner block matters: the settings object writes its file when it is destroyed, which
        // has to happen before the bytes are read.
        std::unique_ptr<QSettings> history(newIniSettings(r.historyPath));
        for (int n = 0; n < 3; ++n) {
            history->setValue(QString::number(n) + QStringLiteral("/width"), 100.0 + n);
            history->setValue(QString::number(n) + QStringLiteral("/dpi"), 72);
        }
    }
    const QByteArray config = ReadBytes(r.configPath);
    const QByteArray history = ReadBytes(r.historyPath);
    // Without this check an unwritten history would compare equal to itself later and prove
    // nothing.
    ASSERT_FALSE(history.isEmpty());
    r.answer = [](DialogNew& d) {
        WidgetNewStandard& s = *d.standardTab();
        EXPECT_EQ(s.widthPixels(), 800);
        EXPECT_EQ(s.history().size(), 3u);
        // Deleting acts on the view's current row, so a row has to be chosen first. The deletion
        // and the new width change only the page, and the rejected dialog drops both.
        s.historyView()->setCurrentIndex(s.historyView()->model()->index(0, 0));
        s.onHistoryDelete();
        s.setWidthPixels(1234);
        return int(QDialog::Rejected);
    };
    EXPECT_EQ(r.run(), nullptr);
    EXPECT_EQ(r.asked, 1);
    // Flushes whatever the runner may have left pending in memory, so a stray setValue would show
    // up in the bytes compared next.
    r.config->sync();
    EXPECT_EQ(ReadBytes(r.configPath), config);
    EXPECT_EQ(ReadBytes(r.historyPath), history);

    // Every document slot in use: no dialog, nothing written.
    CAppCore* core = CAppCore::Get();
    std::vector<TDocumentHolder*> taken;
    // Takes every free slot of the shared core and remembers the holders. They have to be released
    // below, or later tests in the same process could not open a document.
    while (core->HasFreeSlot())
        taken.push_back(core->NewDocumentHolder());
    // Would accept if it were asked, so a null result can come only from the slot check. The count
    // staying at 1 shows that the dialog did not open.
    r.answer = [](DialogNew&) { return int(QDialog::Accepted); };
    EXPECT_EQ(r.run(), nullptr);
    EXPECT_EQ(r.asked, 1);
    for (TDocumentHolder* holder : taken)
        core->ReleaseDocumentHolder(holder);
    r.config->sync();
    EXPECT_EQ(ReadBytes(r.configPath), config);
}

TEST(NewImageRunner, StoredKeysAbsentOutOfRangeAndOfTheWrongType)
{
    // One stored key, its value and what the filled dialog must then show; a null key stands for
    // empty settings.
    struct Case {
        const char* key;
        QVariant value;
        std::function<void(DialogNew&)> check;
    };
    // The return types are spelled out because a lambda would otherwise return by value, and
    // widgets cannot be copied.
    const auto standard = [](DialogNew& d) -> WidgetNewStandard& { return *d.standardTab(); };
    const auto comic = [](DialogNew& d) -> WidgetNewComic& { return *d.comicTab(); };
    const auto anime = [](DialogNew& d) -> WidgetNewAnime& { return *d.animeTab(); };
    // Numbers out of range go to the nearest limit: width 99999 gives 20000, -5 gives 1, and
    // colour parts 300 and -7 give 255 and 0. List indices out of range fall back to entry 0, and
    // a frame rate of 15 ends at 8. Values that cannot be read as numbers give the default, as
    // "wide" gives 1600. A refused size text is replaced by one made from the pixels.
    const std::vector<Case> cases = {
        {nullptr, {}, [&](DialogNew& d) {
             EXPECT_EQ(d.tabIndex(), 0);
             EXPECT_EQ(standard(d).widthPixels(), 1600);
             EXPECT_EQ(standard(d).resolution(), 350);
             EXPECT_EQ(comic(d).resolution(), 600);
             EXPECT_EQ(comic(d).templateIndex(), 0);
             EXPECT_EQ(anime(d).frameCount(), 8);
             EXPECT_EQ(d.rgbProfilePath(), QString());
         }},
        {"tabIndex", 5, [](DialogNew& d) { EXPECT_EQ(d.tabIndex(), 0); }},
        {"tabIndex", QStringLiteral("two"), [](DialogNew& d) { EXPECT_EQ(d.tabIndex(), 0); }},
        {"tabIndex", 2, [](DialogNew& d) { EXPECT_EQ(d.tabIndex(), 2); }},
        {"width", 99999, [&](DialogNew& d) { EXPECT_EQ(standard(d).widthPixels(), 20000); }},
        {"width", -5, [&](DialogNew& d) { EXPECT_EQ(standard(d).widthPixels(), 1); }},
        {"width", QStringLiteral("wide"), [&](DialogNew& d) { EXPECT_EQ(standard(d).widthPixels(), 1600); }},
        {"dpi", 5000, [&](DialogNew& d) { EXPECT_EQ(standard(d).resolution(), 2400); }},
        {"widthUnit", 7, [&](DialogNew& d) {
             EXPECT_EQ(standard(d).widthUnit(), 0);
             EXPECT_EQ(standard(d).widthText(), QStringLiteral("1600"));
         }},
        {"widthUnit", 1, [&](DialogNew& d) {
             // With no stored text the page makes one from the pixels: 1600 / 350 * 2.54 = 11.61
             // cm.
             EXPECT_EQ(standard(d).widthUnit(), 1);
             EXPECT_EQ(standard(d).widthText(), QStringLiteral("11.61"));
         }},
        {"widthStr", QStringLiteral("12abc"),
         [&](DialogNew& d) { EXPECT_EQ(standard(d).widthText(), QStringLiteral("1600")); }},
        {"widthStr", QStringLiteral("900000"),
         [&](DialogNew& d) { EXPECT_EQ(standard(d).widthText(), QStringLiteral("1600")); }},
        {"widthStr", QStringLiteral("21.5"),
         [&](DialogNew& d) { EXPECT_EQ(standard(d).widthText(), QStringLiteral("21.5")); }},
        {"layer", -1, [&](DialogNew& d) { EXPECT_EQ(standard(d).initialLayerIndex(), 0); }},
        {"bgIndex", 3, [&](DialogNew& d) { EXPECT_EQ(standard(d).backgroundIndex(), 0); }},
        {"bgIndex", 1, [&](DialogNew& d) {
             // The combo and the swatch each hold the index, and both have to be restored.
             EXPECT_EQ(standard(d).backgroundIndex(), 1);
             EXPECT_EQ(standard(d).swatch()->index(), 1);
         }},
        {"bgColorR", 300, [&](DialogNew& d) { EXPECT_EQ(standard(d).backgroundColor(), 0xFFFFFFFFu); }},
        {"bgColorG", -7, [&](DialogNew& d) { EXPECT_EQ(standard(d).backgroundColor(), 0xFFFF00FFu); }},
        {"bgColorB", QStringLiteral("blue"),
         [&](DialogNew& d) { EXPECT_EQ(standard(d).backgroundColor(), 0xFFFFFFFFu); }},
        {"comicTemplate2", 9, [&](DialogNew& d) { EXPECT_EQ(comic(d).templateIndex(), 0); }},
        {"comicTemplate2", 2, [&](DialogNew& d) {
             EXPECT_EQ(comic(d).templateIndex(), 2);
             EXPECT_EQ(comic(d).sizeText(WidgetNewComic::kOuterWidth), QStringLiteral("14.8"));
         }},
        {"comicDpi", QStringLiteral("lots"), [&](DialogNew& d) { EXPECT_EQ(comic(d).resolution(), 600); }},
        {"comicDpi", QStringLiteral("350"), [&](DialogNew& d) { EXPECT_EQ(comic(d).resolution(), 350); }},
        {"comicFrameWidth", 500, [&](DialogNew& d) { EXPECT_EQ(comic(d).frameWidth(), 100); }},
        {"comicNuritashi", QStringLiteral("-3"),
         [&](DialogNew& d) { EXPECT_EQ(comic(d).bleedText(), QStringLiteral("5")); }},
        {"comicOuterWidthUnit", 2, [&](DialogNew& d) {
             // The restored unit reads the text as it stands: 20 inch.
             EXPECT_EQ(comic(d).unitIndex(WidgetNewComic::kOuterWidth), 2);
             EXPECT_EQ(comic(d).sizeText(WidgetNewComic::kOuterWidth), QStringLiteral("20"));
             // 20 * 600 = 12000 pixels; a conversion of 20 cm would have given 7.87 inch instead.
             EXPECT_EQ(comic(d).sizePixels(WidgetNewComic::kOuterWidth), 12000);
         }},
        {"animeFrame", 999, [&](DialogNew& d) { EXPECT_EQ(anime(d).frameCount(), 180); }},
        {"animeFrame", QStringLiteral("many"), [&](DialogNew& d) { EXPECT_EQ(anime(d).frameCount(), 8); }},
        {"animeFps", 15, [&](DialogNew& d) { EXPECT_EQ(anime(d).frameRate(), 8); }},
        {"animeFps", 24, [&](DialogNew& d) { EXPECT_EQ(anime(d).frameRate(), 24); }},
        {"animeDpi", 0, [&](DialogNew& d) { EXPECT_EQ(anime(d).resolution(), 1); }},
        {"animeBgIndex", 2, [&](DialogNew& d) { EXPECT_EQ(anime(d).backgroundIndex(), 0); }},
        {"profileRGB", QStringLiteral("/nowhere/profile.icc"), [](DialogNew& d) {
             // The stored path survives although no file is there; only the label shows that no
             // profile could be read.
             EXPECT_EQ(d.rgbProfilePath(), QStringLiteral("/nowhere/profile.icc"));
             EXPECT_EQ(d.profilePicker()->rgbLabel()->text(), QStringLiteral("-----"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key ? c.key : "(none)");
        NewImageRun r;
        if (c.key)
            r.set(c.key, c.value);
        // run() also returns null when no dialog opens, so this flag is what proves that the
        // case's check was carried out.
        bool checked = false;
        r.answer = [&](DialogNew& d) {
            c.check(d);
            checked = true;
            return int(QDialog::Rejected);
        };
        EXPECT_EQ(r.run(), nullptr);
        EXPECT_TRUE(checked);
    }
}

TEST(NewImageProfilePicker, ListsLabelsAndChoices)
{
    UiTestApplication();
    QTemporaryDir dir;
    const auto write = [&dir](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a lambda that
        // returns a value. The file closes as it goes out of scope, so the bytes are on disk when
        // the path is returned.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    };
    const QString longName = QStringLiteral("A profile description, forty characters");
    // 39 characters here; the "x" added for the profile makes the forty that the labels have to
    // shorten.
    ASSERT_EQ(longName.size(), 39);
    const QString rgb = write("rgb.icc", icc_test::GammaRgbProfile(1.8, "Gamma RGB twenty-nine chars!!"));
    const QString rgbLong = write("long.icc", icc_test::GammaRgbProfile(2.2, (longName + "x").toLatin1().constData()));
    const QString cmyk = write("cmyk.icc", icc_test::CmykProfile("Test CMYK"));
    const QString grey = write("grey.icc", icc_test::GreyProfile());
    const QString broken = write("broken.icc", QByteArray("not a profile"));

    CColorProfileList& list = CAppCore::Get()->GetPaintContext().ColorManagement();
    // The list belongs to the shared core, so its state is copied and put back near the end for
    // the tests that follow.
    const CColorProfileList before = list;
    for (const QString& path : {rgb, rgbLong, cmyk, grey, broken})
        list.AddProfileFile(path);
    // Five files go in and three are kept: the grey profile and the file that is no profile join
    // neither list.
    ASSERT_EQ(list.rgbPaths.size(), 2u);
    ASSERT_EQ(list.cmykPaths.size(), 1u);

    WidgetSelectColorProfile picker;
    // Two fixed entries, the heading and the dashes, come before the profiles, so list entry n
    // sits at combo index n + 2.
    ASSERT_EQ(picker.rgbCombo()->count(), 4);
    EXPECT_EQ(picker.rgbCombo()->itemText(0), QStringLiteral("[ Select RGB Profile ]"));
    EXPECT_EQ(picker.rgbCombo()->itemText(1), QStringLiteral("-----"));
    EXPECT_EQ(picker.rgbCombo()->itemText(2), QStringLiteral("Gamma RGB twenty-nine chars!!"));
    EXPECT_EQ(picker.rgbCombo()->itemText(3), longName.left(30) + QStringLiteral("..."));
    ASSERT_EQ(picker.cmykCombo()->count(), 3);
    EXPECT_EQ(picker.rgbLabel()->text(), QStringLiteral("-----"));

    picker.onComboProfileRGB(3);
    // Index 3 minus the two fixed entries is list entry 1, the file with the long name.
    EXPECT_EQ(picker.rgbProfilePath(), rgbLong);
    EXPECT_EQ(picker.rgbLabel()->text(), longName.left(30) + QStringLiteral("..."));
    // The label is cut to 30 characters plus dots, while the tooltip keeps all forty.
    EXPECT_EQ(picker.rgbLabel()->toolTip(), longName + QStringLiteral("x"));
    picker.onComboProfileRGB(0);  // the heading
    picker.onComboProfileRGB(9);  // past the list
    EXPECT_EQ(picker.rgbProfilePath(), rgbLong);
    picker.onComboProfileCMYK(2);
    EXPECT_EQ(picker.cmykProfilePath(), cmyk);
    EXPECT_EQ(picker.cmykLabel()->text(), QStringLiteral("Test CMYK"));

    // Stored paths: a missing file, a profile of the other space, a file that is no profile.
    struct Case {
        QString rgbPath, cmykPath;
        const char* rgbLabel;
        const char* cmykLabel;
    };
    // A label shows a name only if the file can be read and its profile is of the slot's own
    // colour space; an empty path gives dashes as well.
    const Case cases[] = {
        {dir.filePath(QStringLiteral("gone.icc")), cmyk, "-----", "Test CMYK"},
        {cmyk, rgb, "-----", "-----"},
        {grey, broken, "-----", "-----"},
        {rgb, QString(), "Gamma RGB twenty-nine chars!!", "-----"},
    };
    for (const Case& c : cases) {
        picker.setRgbProfilePath(c.rgbPath);
        picker.setCmykProfilePath(c.cmykPath);
        picker.updateProfileLabels();
        EXPECT_EQ(picker.rgbLabel()->text(), QString::fromLatin1(c.rgbLabel)) << c.rgbPath.toStdString();
        EXPECT_EQ(picker.cmykLabel()->text(), QString::fromLatin1(c.cmykLabel)) << c.cmykPath.toStdString();
        // A path that cannot be used is still reported as it was set, so a failed lookup changes
        // the label and not the stored choice.
        EXPECT_EQ(picker.rgbProfilePath(), c.rgbPath);
    }

    // The chosen files reach a manager; an empty, missing or broken path leaves the slot.
    CColorManager manager;
    picker.setRgbProfilePath(rgb);
    picker.setCmykProfilePath(broken);
    applyColorProfiles(picker, manager);
    EXPECT_TRUE(manager.HasRgbProfile());
    EXPECT_FALSE(manager.HasCmykProfile());
    picker.setRgbProfilePath(QString());
    picker.setCmykProfilePath(cmyk);
    applyColorProfiles(picker, manager);
    // The RGB path was empty in the second call, so the name is still that of the profile set by
    // the first.
    EXPECT_EQ(manager.GetRgbProfileName(), "Gamma RGB twenty-nine chars!!");
    EXPECT_TRUE(manager.HasCmykProfile());
    // The dashes at index 1 are a real choice and clear the path, unlike the heading at index 0.
    picker.onComboProfileRGB(1);
    EXPECT_EQ(picker.rgbProfilePath(), QString());

    // Restored before the next picker is built, because a picker fills its combos from the list on
    // construction; only the two fixed entries are left in each.
    list = before;
    WidgetSelectColorProfile empty;
    EXPECT_EQ(empty.rgbCombo()->count(), 2);
    EXPECT_EQ(empty.cmykCombo()->count(), 2);
    EXPECT_EQ(elideProfileName(QString(29, QLatin1Char('a'))), QString(29, QLatin1Char('a')));
}
