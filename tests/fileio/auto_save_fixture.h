#pragma once
// A document with its history on a fake clock, and a fake main window that records what it was asked.

#include <QFile>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "canvas/base/canvas_record.h"
#include "canvas/base/document_holder.h"
#include "canvas/base/main_window_host.h"
#include "core/util/file_stream.h"
#include "core/util/progress.h"
#include "document/layer_mask.h"
#include "document/undo/undo_manager.h"
#include "fileio/document_backup.h"
#include "fileio/load_options.h"
#include "tests/fileio/document_file_fixture.h"

// The process clock while a test runs: set by hand.
struct TFakeClock {
    static int64_t& Now()
    {
        static int64_t now = 1000000;
        return now;
    }
    // Each read moves the clock this far first (0: it stands still between Advance calls).
    static int64_t& Step()
    {
        static int64_t step = 0;
        return step;
    }
    static int64_t Read() { return Now() += Step(); }
    TFakeClock() { SetClockSourceForTest(&TFakeClock::Read); }
    ~TFakeClock()
    {
        SetClockSourceForTest(nullptr);
        Step() = 0;
    }
    void Advance(int64_t ms) { Now() += ms; }
};

// A canvas: a document of two patterned layers (one with a mask), its history and its backup.
struct TFakeCanvas {
    explicit TFakeCanvas(int layers = 2, int side = 200)
    {
        doc.doc.Reset(side, side);
        for (int i = 0; i < layers; ++i) {
            int index = -1;
            CLayer* layer = doc.doc.AddLayer32bpp(index, false, false);
            PaintPattern(layer->GetTiles32(), 3, 5, side - 10, side - 20, i + 1);
        }
        if (layers > 0) {
            CLayerMask* mask = doc.doc.GetLayers().GetAt(0)->GetOrCreateMask(1);
            PaintPattern(mask->GetImage(), 10, 10, 50, 70, 9);
        }
        doc.doc.SetModified();
        doc.doc.SetName(QStringLiteral("/home/user/pictures/page.kvp"));
        holder.document = &doc.doc;
        holder.undo = &undo;
        holder.autoSaveId = 1700000000;
        record.holder = &holder;
        record.backup = &backup;
    }
    // One recorded step (the serial moves).
    void Change() { undo.PushDpi(600, 600, "dpi"); }

    TTestDocument doc;
    CUndoManager undo{&doc.doc};
    CDocumentBackup backup;
    TDocumentHolder holder;
    TCanvasRecord record;
};

// The main window: one current canvas among those of list, opened files from a list of canvases, answers
// from a flag.
struct TFakeHost {
    TFakeHost()
    {
        host.currentCanvas = [this]() { return current; };
        host.canvasList = [this]() { return list; };
        host.openFile = [this](const QString& path, int flag) -> TCanvasRecord* {
            opened.push_back(path);
            openFlags.push_back(flag);
            if (!openSucceeds)
                return nullptr;
            auto canvas = std::make_unique<TFakeCanvas>(0);
            TLoadOptions load;
            if (!canvas->doc.doc.OpenKVP(path, load, nullptr))
                return nullptr;
            canvas->record.updateTitle = [this]() { ++titleUpdates; };
            canvases.push_back(std::move(canvas));
            return &canvases.back()->record;
        };
        host.ask = [this](const QString& text) {
            questions.push_back(text);
            return answerYes;
        };
        host.warn = [this](const QString& text) { warnings.push_back(text); };
        host.setStatusText = [this](const QString& text) { status.push_back(text); };
    }

    TMainWindowHost host;
    TCanvasRecord* current = nullptr;
    std::vector<TCanvasRecord*> list;
    bool answerYes = true;
    bool openSucceeds = true;
    int titleUpdates = 0;
    QStringList opened, questions, warnings, status;
    std::vector<int> openFlags;
    std::vector<std::unique_ptr<TFakeCanvas>> canvases;
};

// Fails the n-th file step of a kind (0 based) from the moment it is armed; thread-safe.
struct TFaultAt {
    static std::atomic<int>& Kind()
    {
        static std::atomic<int> kind{-1};
        return kind;
    }
    static std::atomic<int>& Left()
    {
        static std::atomic<int> left{-1};
        return left;
    }
    static std::thread::id& Owner()
    {
        static std::thread::id owner;
        return owner;
    }
    static std::atomic<bool>& OtherThreadsOnly()
    {
        static std::atomic<bool> only{false};
        return only;
    }
    static bool Hit(int step)
    {
        if (step != Kind().load() || (OtherThreadsOnly() && std::this_thread::get_id() == Owner()))
            return false;
        return Left().fetch_sub(1) == 0;
    }
    // otherThreadsOnly: only steps on threads other than this one count (the worker's).
    TFaultAt(int kind, int n, bool otherThreadsOnly = false)
    {
        Owner() = std::this_thread::get_id();
        OtherThreadsOnly() = otherThreadsOnly;
        Kind() = kind;
        Left() = n;
        SetFileFaultHook(&TFaultAt::Hit);
    }
    ~TFaultAt()
    {
        SetFileFaultHook(nullptr);
        Kind() = -1;
    }
};

inline QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
