#pragma once
// The fixture of the dialog tests: a fresh data folder, URL handlers that only record, the core's test
// clock, the display scale pinned to 1 (offscreen reports 100 dpi), a main window, canvases made from
// generated documents, and our dialogs answered through the canvas prompts' modal runner.
//
// Our dialogs: Expect<D>(result, action) queues an answer; the runner shows the dialog (showEvent runs),
// runs the action, hides it (hideEvent runs) and returns result. A dialog without a queued answer of its
// type fails the test and is rejected. Qt's own colour, file and message boxes run modally: answer them
// with AnswerDialog (when_modal.h) on the active modal window.

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QObject>
#include <QUrl>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "core/image/image.h"
#include "document/document.h"
#include "document/undo/undo_manager.h"
#include "filters/base/filter_preview.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/main_window.h"
#include "ui_application.h"
#include "when_modal.h"

// Notes every URL handed to the desktop services (http, https, file) instead of opening it.
class DialogUrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};

// A 32-bit picture with a horizontal and a vertical ramp, so that every filter changes most pixels.
koru::CImage32 DialogRampImage(int width, int height);

struct DialogTestWindow : TestDataHome {
    DialogTestWindow();
    ~DialogTestWindow();
    DialogTestWindow(const DialogTestWindow&) = delete;
    DialogTestWindow& operator=(const DialogTestWindow&) = delete;

    // A canvas window over the picture, made current, with an empty history.
    WidgetCanvas* AddCanvas(const koru::CImage32& picture);
    // The test clock.
    static void SetNow(int64_t ms);
    static void Advance(int64_t ms);

    // The next dialog of type D run through the canvas prompts gets action, then result.
    template <class D>
    void Expect(int result, std::function<void(D&)> action = nullptr)
    {
        answers.push_back({typeid(D).name(), [result, action](QDialog* dialog) {
                               auto* d = dynamic_cast<D*>(dialog);
                               if (!d)
                                   return -1;
                               if (action)
                                   action(*d);
                               return result;
                           }});
    }
    // Answers still queued (a dialog that was expected but never came).
    size_t Pending() const { return answers.size(); }
    // How many of our dialogs ran through the runner.
    int runs = 0;

    WidgetCanvas* canvas = nullptr;
    CCanvasController* Controller() const { return canvas->GetController(); }
    CDocument* Doc() const { return Controller()->GetDocument(); }
    CToolController* Tools() const { return Controller()->GetToolController(); }
    CUndoManager& Undo() const { return *Tools()->GetUndoManager(); }
    int Steps() const { return Undo().GetPosition(); }
    std::string LastCaption() const { return Steps() > 0 ? Undo().UndoSide(Steps() - 1).caption : std::string(); }

    std::unique_ptr<MainWindow> window;
    DialogUrlRecorder urls;

private:
    struct TAnswer {
        const char* type;
        std::function<int(QDialog*)> run;
    };
    std::deque<TAnswer> answers;
    TCanvasPrompts savedPrompts;
    double savedScale = 1.0;
};

// A dialog window over one ramp canvas of w x h shown whole in a viewport of its size at the zoom, for the
// filter dialogs that preview into the view's filter copy.
struct PreviewDialogWindow : DialogTestWindow {
    PreviewDialogWindow(int width, int height, double zoom);
    CFilterPreview& Preview() const;
    const TFilterPreviewEntry* Entry() const;
    // The pixels of layer 0's 32-bit copy (empty without one).
    std::vector<uint64_t> CopyPixels() const;
    // The copy the front-end leaves for the values, taken apart from any dialog.
    template <class Run>
    std::vector<uint64_t> FrontEndCopy(Run run)
    {
        run(*Controller());
        return CopyPixels();
    }
};
