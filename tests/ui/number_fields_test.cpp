// Editable number boxes of the shown main window and its dialogs keep exactly what is typed: typed by keys
// into File > New and confirmed with OK, and every such box of the window and its dialogs walked.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest/QTest>

#include <functional>
#include <memory>
#include <vector>

#include "canvas/app_core.h"
#include "canvas/canvas_controller.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_props.h"
#include "ui/dialogs/export/dialog_animation_export.h"
#include "ui/dialogs/export/dialog_mp4.h"
#include "ui/dialogs/export/dialog_print.h"
#include "ui/dialogs/layer/dialog_layer_prop.h"
#include "ui/dialogs/layer/dialog_text.h"
#include "ui/dialogs/newimage/dialog_new.h"
#include "ui/dialogs/newimage/widget_new_anime.h"
#include "ui/dialogs/newimage/widget_new_standard.h"
#include "command_window.h"
#include "shown_canvas_window.h"
#include "window_scenario.h"

namespace {

// Clicks into the box, selects its text with Ctrl+A and types text, as a person does; what the box shows.
QString TypeInto(QComboBox* combo, const QString& text)
{
    QLineEdit* edit = combo->lineEdit();
    if (!edit)
        return QStringLiteral("<not editable>");
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_TRUE(!edit->isVisible() || edit->hasFocus());
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
    return edit->text();
}

// The window made the active one, as a click on it makes it.
bool Activate(QWidget* window)
{
    // A window closed just before may hand the activation back late: asked again until it holds.
    for (int attempt = 0; attempt < 5; ++attempt) {
        QApplication::setActiveWindow(window);
        if (QTest::qWaitForWindowActive(window, 1000))
            return true;
    }
    return false;
}

// The tab pages that hold widget brought to the front, so it is shown.
void BringToFront(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        QWidget* stack = w->parentWidget();
        if (auto* tabs = qobject_cast<QTabWidget*>(stack ? stack->parentWidget() : nullptr))
            if (tabs->indexOf(w) >= 0)
                tabs->setCurrentWidget(w);
    }
}

int FolderCount(const CDocument& doc)
{
    int n = 0;
    for (int i = 0; i < doc.GetLayerCount(); ++i)
        n += doc.GetLayer(i)->IsFolder();
    return n;
}

}  // namespace

TEST(NumberFields, WhatIsTypedIntoTheShownNewDialogIsWhatOkMakes)
{
    FreshData data;
    auto window = std::make_unique<MainWindow>();
    window->resize(1600, 1000);
    window->show();
    SettleEvents(600);
    QAction* fileNew = window->findChild<QAction*>(QStringLiteral("action_FileNew"));
    ASSERT_NE(fileNew, nullptr);

    const struct Case {
        int tab;
        const char* frames;  // typed into Number of Frames (the animation page)
        const char* dpi;     // typed into the page's resolution
        int madeFrames, madeDpi;
    } cases[] = {
        {DialogNew::kTabAnime, "4", "3", 4, 3},
        {DialogNew::kTabAnime, "1", "6", 1, 6},
        {DialogNew::kTabAnime, "48", "35", 48, 35},
        {DialogNew::kTabStandard, nullptr, "3", 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("frames ") + (c.frames ? c.frames : "-") + ", dpi " + c.dpi);
        QString shownFrames, shownDpi;
        WhenModal<DialogNew>([&](DialogNew* d) {
            EXPECT_TRUE(Activate(d));
            d->tabWidget()->setCurrentIndex(c.tab);
            QComboBox* resolution = c.tab == DialogNew::kTabAnime ? d->animeTab()->resolutionCombo()
                                                                  : d->standardTab()->resolutionCombo();
            if (c.frames)
                shownFrames = TypeInto(d->animeTab()->framesCombo(), QLatin1String(c.frames));
            shownDpi = TypeInto(resolution, QLatin1String(c.dpi));
            QTest::mouseClick(d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        const size_t before = window->canvasList().size();
        fileNew->trigger();
        ASSERT_EQ(window->canvasList().size(), before + 1);
        if (c.frames) {
            EXPECT_EQ(shownFrames.toStdString(), c.frames);
        }
        EXPECT_EQ(shownDpi.toStdString(), c.dpi);
        const CDocument& doc = *window->currentCanvas()->GetController()->GetDocument();
        EXPECT_EQ(doc.GetDpi(), c.madeDpi);
        if (c.frames) {
            EXPECT_EQ(FolderCount(doc), c.madeFrames);
        }
    }
}

TEST(NumberFields, NoEditableBoxOfTheWindowOrItsDialogsCompletesWhatIsTyped)
{
    CommandWindow w;  // its second layer is an 8-bit one, whose properties hold the halftone density
    w.window->resize(1600, 1000);
    w.window->show();
    SettleEvents(300);
    const CLayer* eightBit = nullptr;
    for (int i = 0; i < w.Doc()->GetLayerCount(); ++i)
        if (w.Doc()->GetLayer(i)->GetKind() == kLayer8bpp)
            eightBit = w.Doc()->GetLayer(i);
    ASSERT_NE(eightBit, nullptr);

    const struct {
        const char* name;
        std::function<QDialog*(QWidget*)> make;
    } dialogs[] = {
        {"New", [](QWidget* p) { return new DialogNew(p); }},
        {"Text", [](QWidget* p) { return new DialogText(p); }},
        {"Print", [](QWidget* p) { return new DialogPrint(TRect(0, 0, 800, 1100), 300, p); }},
        {"Layer Properties", [eightBit](QWidget* p) { return new DialogLayerProp(koru::CImage32(40, 30), *eightBit, p); }},
        {"GIF export", [](QWidget* p) { return new DialogAGIF(p); }},
        {"APNG export", [](QWidget* p) { return new DialogAPNG(p); }},
        {"MP4 export", [](QWidget* p) { return new DialogMP4(p); }},
        {"APNG to GIF", [](QWidget* p) { return new DialogConvertGif(p); }},
    };
    int walked = 0;
    // Each box gets the first character of its first entry of two or more characters.
    const auto walk = [&walked](QWidget* top, const char* where) {
        for (QComboBox* combo : top->findChildren<QComboBox*>()) {
            if (!combo->isEditable())
                continue;
            QString entry;
            for (int i = 0; i < combo->count() && entry.size() < 2; ++i)
                entry = combo->itemText(i);
            if (entry.size() < 2)
                continue;
            SCOPED_TRACE(std::string(where) + ", box with " + entry.toStdString());
            BringToFront(combo);
            combo->setEnabled(true);  // the print scale waits for its mode
            ++walked;
            EXPECT_EQ(TypeInto(combo, entry.left(1)).toStdString(), entry.left(1).toStdString());
            EXPECT_GE(combo->count(), 2) << "the list stays for picking";
        }
    };
    EXPECT_TRUE(Activate(w.window.get()));
    walk(w.window.get(), "main window");
    const int ofWindow = walked;
    EXPECT_GE(ofWindow, 2) << "the corner boxes of the fill and selection bars";
    for (const auto& d : dialogs) {
        std::unique_ptr<QDialog> dialog(d.make(w.window.get()));
        dialog->show();
        EXPECT_TRUE(Activate(dialog.get()));
        walk(dialog.get(), d.name);
        // Destroyed while shown: no dialog keeps a remembered place from the walk.
    }
    // New: 4, text: 2, print: 1, layer: 1, the three frame rates and the GIF length: 4.
    EXPECT_GE(walked - ofWindow, 12);
}
