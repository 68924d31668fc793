// The application context's status text and canvas title through a real canvas record (held keys, a second
// view of the document, colour management on with an RGB profile), per call, beside a plain QString build
// of the same parts.

#include <benchmark/benchmark.h>

#include <QString>

#include <lcms2.h>

#include <memory>

#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/app_context_text.h"
#include "canvas/base/canvas_record.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/document_holder.h"
#include "canvas/base/main_window_host.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "core/util/progress.h"
#include "document/document.h"
#include "fileio/base/color_manager.h"

namespace {

// The timed calls take their input from global hooks: the window host lists two canvas records and
// names the second as current, the application context holds the full-path setting, and a key
// provider reports Space and Control as held. TitleBenchCanvases installs these in its constructor
// and clears or restores them in its destructor, so each context case builds one before its loop.
// Every pass first empties the stored text so that there is a change to write, and the plain
// references do the same. Their strings are built from constants that have to be kept in step with
// the document set up here.
bool TitleBenchKeys(int32_t key) { return key == kKeySpace || key == kKeyControl; }

QByteArray SrgbBytes()
{
    // Little CMS is asked twice: a null buffer yields the size, then the sized array receives the
    // bytes. If the profile cannot be created or measured, the array stays empty.
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsUInt32Number n = 0;
    QByteArray bytes;
    if (profile && cmsSaveProfileToMem(profile, nullptr, &n) && n > 0) {
        bytes.resize(int(n));
        cmsSaveProfileToMem(profile, bytes.data(), &n);
    }
    if (profile)
        cmsCloseProfile(profile);
    return bytes;
}

// Two canvases on one document of 2480 x 3508 at 350 dpi, the second current, managed with sRGB.
struct TitleBenchCanvases {
    // Destruction runs in reverse, so the second controller goes before the first, whose holder it
    // shares, and the core goes last. The hooks and record callbacks capture this object's
    // address, so it must not be copied or moved.
    CAppCore core;
    std::unique_ptr<CCanvasController> first, second;
    TCanvasRecord records[2];
    QString titles[2];
    TMainWindowHost saved;

    TitleBenchCanvases()
    {
        first = CCanvasController::Create(&core);
        // Passing the first controller's holder makes this a second view of the same document, so
        // the settings applied through the first reach both.
        second = CCanvasController::Create(&core, first->GetHolder());
        CDocument* doc = first->GetDocument();
        doc->Reset(2480, 3508);
        doc->SetDpi(350);
        doc->SetName(QStringLiteral("/home/user/comics/page 12.kvp"));
        const QByteArray srgb = SrgbBytes();
        doc->GetColorManager()->LoadRgbProfile(srgb.constData(), srgb.size());
        doc->GetColorManager()->SetEnabled(true);
        CCanvasController* controllers[2] = {first.get(), second.get()};
        for (int i = 0; i < 2; ++i) {
            TCanvasRecord& r = records[i];
            CCanvasController* c = controllers[i];
            r.holder = c->GetHolder();
            r.controller = c;
            // The window title is just a string in titles, so no real window is needed. The index
            // is captured by value because the loop variable is gone by the time the callback
            // runs.
            r.windowTitle = [this, i] { return titles[i]; };
            r.setWindowTitle = [this, i](const QString& t) { titles[i] = t; };
            // Sizes, zoom and tool texts are read afresh on each call, not stored in the record.
            r.statusParts = [c](TStatusTextParts& parts) {
                const CDocument* d = c->GetDocument();
                parts.width = d->GetWidth();
                parts.height = d->GetHeight();
                parts.dpi = d->GetDpi();
                parts.zoom = c->GetView()->GetTransform().GetZoom();
                parts.mirrored = c->GetView()->GetTransform().IsMirroredX();
                parts.toolText1 = c->GetToolController()->GetStatusText(0);
                parts.toolText2 = c->GetToolController()->GetStatusText(1);
                return true;
            };
        }
        // The copy must be taken before the two hooks below are replaced, since the destructor
        // puts it back.
        saved = MainWindowHost();
        MainWindowHost().canvasList = [this] { return std::vector<TCanvasRecord*>{&records[0], &records[1]}; };
        MainWindowHost().currentCanvas = [this] { return &records[1]; };
        AppContext().showFullPath = true;
        SetKeyStateProvider(&TitleBenchKeys);
    }
    ~TitleBenchCanvases()
    {
        // The destructor body runs before any member is destroyed, so the hooks are gone while the
        // records they point to still exist.
        SetKeyStateProvider(nullptr);
        AppContext().showFullPath = false;
        MainWindowHost() = saved;
    }
};

void BM_ContextStatusText(benchmark::State& state)
{
    TitleBenchCanvases canvases;
    for (auto _ : state) {
        AppContext().setStatusText(QString());  // a change every call
        AppContext().updateStatusText();
        benchmark::DoNotOptimize(AppContext().pendingStatusText());
    }
}
BENCHMARK(BM_ContextStatusText)->Unit(benchmark::kMicrosecond);

void BM_ContextStatusTextPlainReference(benchmark::State& state)
{
    const QString b = QStringLiteral("   ");
    QString pending;
    for (auto _ : state) {
        pending = QString();
        // The centimetres are 2480 / 350 * 2.54 = 17.997 and 3508 / 350 * 2.54 = 25.458, rounded
        // to 18 and 25.5. The 'g' format prints 18.0 as 18.
        QString text = QStringLiteral("[Space] ") + QStringLiteral("[Ctrl] ") + b + QString::number(2480) +
                       QStringLiteral(" * ") + QString::number(3508) + QStringLiteral(" pixel") + b +
                       QStringLiteral("(") + QString::number(18.0, 'g', 6) + QStringLiteral(" * ") +
                       QString::number(25.5, 'g', 6) + QStringLiteral("cm)") + b + QString::number(350) +
                       QStringLiteral(" dpi") + b + QString::number(100) + QStringLiteral(" %") + b;
        // Always true, because pending was emptied above, so each pass pays for both the
        // comparison and the assignment.
        if (text != pending)
            pending = text;
        benchmark::DoNotOptimize(pending);
    }
}
BENCHMARK(BM_ContextStatusTextPlainReference)->Unit(benchmark::kMicrosecond);

void BM_ContextWindowTitle(benchmark::State& state)
{
    TitleBenchCanvases canvases;
    for (auto _ : state) {
        canvases.titles[1].clear();  // set again every call
        AppContext().windowTitle(canvases.records[1]);
        benchmark::DoNotOptimize(canvases.titles[1]);
    }
}
BENCHMARK(BM_ContextWindowTitle)->Unit(benchmark::kMicrosecond);

void BM_ContextWindowTitlePlainReference(benchmark::State& state)
{
    // Both inputs are made outside the loop, so only the assembly of the title is timed.
    const QString name = QStringLiteral("/home/user/comics/page 12.kvp");
    const QString profile = QStringLiteral("sRGB built-in");
    QString current;
    for (auto _ : state) {
        current.clear();
        // Gives "page 12.kvp - /home/user/comics/page 12.kvp #2 < sRGB built-in >": the part after
        // the last slash, the full path, the view number and the profile.
        QString title = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral(" - ") + name +
                        QStringLiteral(" #") + QString::number(2) + QStringLiteral(" < ") + profile +
                        QStringLiteral(" >");
        if (title != current)
            current = title;
        benchmark::DoNotOptimize(current);
    }
}
BENCHMARK(BM_ContextWindowTitlePlainReference)->Unit(benchmark::kMicrosecond);

}  // namespace
