/*
 * Builds the surroundings in which dialog tests run and takes them down again. The constructor
 * swaps global hooks (URL handlers, clock, display scale, canvas prompts) before it creates the
 * main window, and the destructor restores them once the window is gone. In between, a dialog run
 * through the prompts takes the front answer of a queue instead of waiting for a user.
 */
#include "dialog_fixture.h"

#include <QDesktopServices>

#include <gtest/gtest.h>

#include "canvas/app_core.h"
#include "core/util/display_scale.h"
#include "core/util/progress.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/view_transform.h"
#include "tests/canvas/doc_compare.h"

namespace {

int64_t g_dialogTestNow = 0;
int64_t DialogTestClock() { return g_dialogTestNow; }

const char* const kDialogUrlSchemes[] = {"http", "https", "file"};

}  // namespace

koru::CImage32 DialogRampImage(int width, int height)
{
    koru::CImage32 image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Scales x to 0..255 across the width: x 2 of 5 gives 510 / 4 = 127. A width of 1
            // divides by 1 instead of 0.
            const uint32_t r = uint32_t(x * 255 / (width > 1 ? width - 1 : 1));
            const uint32_t g = uint32_t(y * 255 / (height > 1 ? height - 1 : 1));
            image.SetPixel(x, y, 0xFF000000u | r << 16 | g << 8 | ((r + g) / 2));
        }
    return image;
}

DialogTestWindow::DialogTestWindow()
{
    // Qt calls the slot by its name, so "open" must match the recorder's slot.
    for (const char* scheme : kDialogUrlSchemes)
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &urls, "open");
    g_dialogTestNow = 1000;
    SetClockSourceForTest(&DialogTestClock);
    savedScale = GetDisplayScale();
    SetDisplayScale(1.0);
    savedPrompts = CanvasPrompts();
    CanvasPrompts().exec = [this](QDialog* dialog) {
        ++runs;
        if (answers.empty()) {
            ADD_FAILURE() << "no answer queued for " << typeid(*dialog).name();
            return int(QDialog::Rejected);
        }
        // Taken off the queue before it runs, so a dialog opened by the action gets the next
        // answer.
        TAnswer answer = answers.front();
        answers.pop_front();
        dialog->show();
        QApplication::processEvents();
        const int result = answer.run(dialog);
        dialog->hide();
        // Expect's action returns -1 for a dialog of another type, so negative results cannot be
        // used as answers.
        if (result < 0) {
            ADD_FAILURE() << "expected " << answer.type << ", got " << typeid(*dialog).name();
            return int(QDialog::Rejected);
        }
        dialog->setResult(result);
        return result;
    };
    window = std::make_unique<MainWindow>();
}

DialogTestWindow::~DialogTestWindow()
{
    EXPECT_EQ(answers.size(), 0u) << "a queued dialog never came";
    // The window goes first, while the replaced prompts and clock still serve its shutdown.
    window.reset();
    CanvasPrompts() = savedPrompts;
    SetDisplayScale(savedScale);
    SetClockSourceForTest(nullptr);
    for (const char* scheme : kDialogUrlSchemes)
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

WidgetCanvas* DialogTestWindow::AddCanvas(const koru::CImage32& picture)
{
    canvas = new WidgetCanvas(CAppCore::Get());
    window->addCanvasWindow(canvas, QStringLiteral("Untitled"));
    canvas->setDocumentImage32(picture);
    // Undo() reaches the history through canvas, so this follows the assignment, and it comes
    // after the picture is set to leave no step behind.
    Undo().Clear();
    return canvas;
}

void DialogTestWindow::SetNow(int64_t ms) { g_dialogTestNow = ms; }
void DialogTestWindow::Advance(int64_t ms) { g_dialogTestNow += ms; }

PreviewDialogWindow::PreviewDialogWindow(int width, int height, double zoom)
{
    AddCanvas(DialogRampImage(width, height));
    CCanvasView* view = Controller()->GetView();
    view->SetViewportSize(width, height);
    view->GetTransform().SetZoom(zoom);
    view->CenterCanvas();
}

CFilterPreview& PreviewDialogWindow::Preview() const { return Controller()->GetView()->GetFilterPreview(); }

const TFilterPreviewEntry* PreviewDialogWindow::Entry() const
{
    return Preview().EntryAt(Preview().FindLayer(0));
}

std::vector<uint64_t> PreviewDialogWindow::CopyPixels() const
{
    const TFilterPreviewEntry* entry = Entry();
    return entry && entry->image32 ? doc_compare_detail::CaptureImage(*entry->image32).pixels
                                   : std::vector<uint64_t>();
}
