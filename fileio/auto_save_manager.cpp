/*
 * Saves documents in short slices on the calling thread and hands each completed pass to one
 * worker thread that packs, verifies and copies the files. Tick picks a canvas, RunSlice lets its
 * backup object write steps, and StartJob launches the worker, whose result FinishJob collects
 * later. m_job stays set until that happens, and m_passId names the pass whose parts may have to
 * be dropped. The worker reads the folder members too, so they must not change while it runs.
 * Recover deals with folders left behind, and new ids are chosen above those found on disk.
 */
#include "fileio/auto_save_manager.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "canvas/base/canvas_record.h"
#include "canvas/base/document_holder.h"
#include "canvas/base/main_window_host.h"
#include "core/util/file_system.h"
#include "core/util/progress.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "fileio/document_backup.h"
#include "fileio/packed_document.h"
#include "i18n/tool_texts.h"

namespace {

// A steady clock, because a change of the system time would distort the durations the worker
// measures.
int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The file names of a folder, sorted by name with case ignored.
QStringList SortedEntries(const QString& folder, const QStringList& filters, QDir::Filters kinds)
{
    QStringList names = QDir(folder).entryList(filters, kinds | QDir::NoDotAndDotDot);
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

// Nothing may be written while the canvas's pointer is down, a modifier is held, a transform or another
// operation is in progress, its input thread holds events or its document is busy.
bool MaySave(const TCanvasRecord& canvas)
{
    if (canvas.pointerDown || canvas.modifierDown || canvas.transforming || canvas.operationActive ||
        canvas.IsInputBusy())
        return false;
    const TDocumentHolder* holder = canvas.holder;
    return holder && holder->document && holder->undo && canvas.backup && !holder->document->IsBusy();
}

}  // namespace

bool ParseAutoSaveId(const QString& name, int64_t& id)
{
    // The largest 64-bit value, 9223372036854775807, has 19 digits. A larger name of 19 digits
    // passes here and is refused by toLongLong below.
    if (name.isEmpty() || name.size() > 19)
        return false;
    // Tested digit by digit because toLongLong would also accept a sign, as in "+5".
    for (QChar c : name)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    bool ok = false;
    const qlonglong value = name.toLongLong(&ok);
    if (!ok)
        return false;
    id = int64_t(value);
    return true;
}

// State shared by the two threads. The worker fills times and then sets done; the other side reads
// times only after joining. The backup pointer is not owned and may outlive its object, so
// FinishJob checks it with IsLiveBackup before use.
struct AutoSaveManager::TJob {
    std::thread thread;
    std::atomic<bool> done{false};
    CDocumentBackup* backup = nullptr;
    QString id;
    TWorkerTimes times;
};

AutoSaveManager::AutoSaveManager() = default;

AutoSaveManager::~AutoSaveManager()
{
    // Destroying a std::thread that is still joinable ends the program. The join also keeps this
    // object alive for the worker, which calls CopyToBackup on it.
    if (m_job && m_job->thread.joinable())
        m_job->thread.join();
}

void AutoSaveManager::SetDataFolder(const QString& dataFolder)
{
    m_autosaveFolder = dataFolder + QStringLiteral("autosave");
    m_backupFolder = dataFolder + QStringLiteral("autosave_backup");
    MakePath(m_autosaveFolder);
    MakePath(m_backupFolder);
    // The separator is added for good here, since later paths are built by plain concatenation.
    m_autosaveFolder += QLatin1Char('/');
    m_backupFolder += QLatin1Char('/');
}

void AutoSaveManager::Status(const QString& text) const
{
    if (m_host && !text.isEmpty())
        m_host->SetStatusText(text);
}

bool AutoSaveManager::IsWorkerBusy() const
{
    // A set m_job alone does not mean busy: a finished job stays there until FinishJob collects
    // it.
    return m_job && !m_job->done.load(std::memory_order_acquire);
}

void AutoSaveManager::WaitForWorker()
{
    if (m_job)
        FinishJob();
}

void AutoSaveManager::FinishJob()
{
    if (m_job->thread.joinable())
        m_job->thread.join();
    m_lastTimes = m_job->times;
    if (m_job->times.ok) {
        Status(trTool(kToolAutoSaveDone));
    } else {
        Status(trAutoSaveFailed());
        // A canvas closed while the worker ran has no backup any more.
        if (m_job->backup && IsLiveBackup(m_job->backup))
            m_job->backup->RetryPass();
    }
    m_job.reset();
}

void AutoSaveManager::Tick()
{
    // Comes before the enabled test, so that a job started earlier is still collected after
    // auto-save is switched off.
    if (m_job && !IsWorkerBusy())
        FinishJob();
    if (!m_enabled || !m_host)
        return;
    TCanvasRecord* current = m_host->CurrentCanvas();
    if (!current || !MaySave(*current) || IsWorkerBusy())
        return;
    const std::vector<TCanvasRecord*> order = SaveOrder(*current);
    // A pass under way runs to its end first; one of a closed canvas is dropped.
    for (TCanvasRecord* canvas : order) {
        CDocumentBackup& backup = *canvas->backup;
        if (!backup.IsPassUnderway())
            continue;
        // While the canvas with the open pass may not be saved, the others wait as well, so that
        // no second pass begins beside it.
        if (!MaySave(*canvas))
            return;
        if (backup.IsDue(*canvas->holder->document, *canvas->holder->undo)) {
            RunSlice(*canvas);
            return;
        }
        // Waiting for its quiet time; a stale one would begin anew anyway, so the others go first.
        if (!backup.IsPassStale(*canvas->holder->undo))
            return;
        // The stream is closed before DropPass removes the parts.
        backup.CloseStream();
        DropPass(QString::number(canvas->holder->autoSaveId));
        break;
    }
    // An id still held after the loop belongs to a pass that no listed canvas has under way, for
    // example because its canvas was closed. Only the id is left to find its parts by.
    if (!m_passId.isEmpty())
        DropPass(m_passId);
    for (TCanvasRecord* canvas : order) {
        if (MaySave(*canvas) && canvas->backup->IsDue(*canvas->holder->document, *canvas->holder->undo)) {
            RunSlice(*canvas);
            return;
        }
    }
}

std::vector<TCanvasRecord*> AutoSaveManager::SaveOrder(TCanvasRecord& current) const
{
    std::vector<TCanvasRecord*> order{&current};
    for (TCanvasRecord* canvas : m_host->CanvasList()) {
        if (!canvas || !canvas->holder || !canvas->backup)
            continue;
        // Compared by holder and not by record, so that two views of one document are saved once.
        // The current canvas is already in the list and therefore wins over its other views.
        const bool seen = std::any_of(order.begin(), order.end(),
                                      [canvas](const TCanvasRecord* c) { return c->holder == canvas->holder; });
        if (!seen)
            order.push_back(canvas);
    }
    return order;
}

bool AutoSaveManager::IsLiveBackup(const CDocumentBackup* backup) const
{
    if (!m_host)
        return false;
    const TCanvasRecord* current = m_host->CurrentCanvas();
    // Only addresses are compared, here and below: the pointer passed in may belong to a destroyed
    // backup and must not be dereferenced before this function has answered true.
    if (current && current->backup == backup)
        return true;
    const std::vector<TCanvasRecord*> list = m_host->CanvasList();
    return std::any_of(list.begin(), list.end(),
                       [backup](const TCanvasRecord* c) { return c && c->backup == backup; });
}

void AutoSaveManager::DropPass(QString id)
{
    if (id == m_passId)
        m_passId.clear();
    Discard(id, false);
}

void AutoSaveManager::RunSlice(TCanvasRecord& canvas)
{
    // A finished job is collected before a new pass can complete, because StartJob replaces m_job
    // and the old thread must have been joined by then.
    if (m_job) {
        if (IsWorkerBusy())
            return;
        FinishJob();
    }
    TDocumentHolder* holder = canvas.holder;
    CDocumentBackup* backup = canvas.backup;
    if (!holder || !holder->document || !holder->undo || !backup)
        return;
    CDocument& document = *holder->document;
    const CUndoManager& undo = *holder->undo;
    // Checked here as well as in Tick, since RunSlice can be called directly.
    if (!backup->IsDue(document, undo))
        return;
    const QString id = QString::number(holder->autoSaveId);
    const TPaths paths = GetPaths(id);

    int64_t sliceMs = 0;
    int result = CDocumentBackup::kNotDue;
    bool wrote = false;
    for (;;) {
        const int64_t start = GetElapsedMs();
        result = backup->WriteStep(document, undo, paths.xml, paths.bin, false);
        if (result != CDocumentBackup::kLayerWritten)
            break;
        wrote = true;
        const int64_t stepMs = GetElapsedMs() - start;
        sliceMs += stepMs;
        // No further step when one as long as this one would reach three quarters of the budget: the
        // quarter to spare keeps a slice below 100 ms when a step runs long.
        if (sliceMs + stepMs >= kSliceBudgetMs * 3 / 4)
            break;
        // The document XML gets a slice of its own.
        if (backup->GetNextLayer() >= document.GetLayerCount())
            break;
    }
    // Write time against time since the pass began, taken before the branches below so that
    // starting the job or deleting files does not count.
    const QString text = trTool(kToolAutoSaving) + QLatin1Char(' ') + QString::number(backup->GetTotalWriteMs()) +
                         QLatin1Char('/') + QString::number(GetElapsedMs() - backup->GetPassStartTime()) +
                         QStringLiteral(" [ms]");
    if (result == CDocumentBackup::kPassComplete) {
        wrote = true;
        StartJob(canvas, id, paths);
    } else if (result == CDocumentBackup::kFailed) {
        // Closed before its files are removed. Passing false to Discard keeps the last packed
        // auto-save.
        backup->CloseStream();
        Discard(id, false);
        if (m_host)
            m_host->Warn(trTool(kToolAutoSaveDisabled));
    }
    // Follows the backup's own answer, so that a later Tick can remove the parts if the canvas
    // goes away in mid-pass.
    m_passId = backup->IsPassUnderway() ? id : QString();
    if (wrote)
        Status(text);
}

void AutoSaveManager::StartJob(TCanvasRecord& canvas, const QString& id, const TPaths& paths)
{
    m_job.reset(new TJob);
    m_job->backup = canvas.backup;
    m_job->id = id;
    // The name is read on the calling thread, because the document may change or close while the
    // worker runs. The thread gets paths, name and id by value and touches no document.
    const QString name = canvas.holder->document->GetName().isEmpty() ? QStringLiteral("Untitled")
                                                                       : canvas.holder->document->GetName();
    TJob* job = m_job.get();
    job->thread = std::thread([this, job, paths, name, id]() {
        TWorkerTimes& t = job->times;
        bool ok = WriteAutoSavePathXml(paths.pathXml, name);
        if (ok) {
            int64_t mark = SteadyMs();
            ok = SaveFileReplace(
                paths.kvp,
                [&](const QString& temp) {
                    const bool packed = PackDocumentFile(paths.xml, paths.bin, temp);
                    t.packMs = SteadyMs() - mark;
                    // Restarted when packing ends, so that verifyMs does not include packMs.
                    mark = SteadyMs();
                    return packed;
                },
                [&](const QString& temp) {
                    const bool verified = VerifyPackedDocument(temp);
                    t.verifyMs = SteadyMs() - mark;
                    return verified;
                });
        }
        if (ok) {
            // Reached only when the new packed file was verified and put in place, so a failed
            // pass never overwrites the backup.
            const int64_t mark = SteadyMs();
            ok = CopyToBackup(id);
            t.copyMs = SteadyMs() - mark;
        }
        t.ok = ok;
        // Must stay the last access to the job: the release store pairs with the acquire load in
        // IsWorkerBusy and makes the times visible to whoever sees done.
        job->done.store(true, std::memory_order_release);
    });
}

AutoSaveManager::TPaths AutoSaveManager::GetPaths(const QString& id)
{
    TPaths p;
    p.folder = m_autosaveFolder + id + QLatin1Char('/');
    if (!DirExists(p.folder))
        MakePath(p.folder);
    p.xml = p.folder + QStringLiteral("auto_save.kvi");
    p.bin = p.folder + QStringLiteral("auto_save.kvibin");
    p.pathXml = p.folder + QStringLiteral("auto_save_path.xml");
    p.kvp = p.folder + QStringLiteral("auto_save.kvp");
    return p;
}

bool AutoSaveManager::CopyToBackup(const QString& id)
{
    const QString source = m_autosaveFolder + id + QStringLiteral("/auto_save.kvp");
    const QString target = m_backupFolder + id + QStringLiteral(".kvp");
    if (!CopyFileReplace(source, target))
        return false;
    // Pruned only after a successful copy, so that a failed one costs no older backup.
    Prune();
    return true;
}

void AutoSaveManager::Prune()
{
    const QStringList names = SortedEntries(m_backupFolder, {QStringLiteral("*.kvp")}, QDir::Files);
    // One copy adds at most one file, so removing one per call holds the limit: with 31 numeric
    // backups the lowest id goes. Names that are not ids count here but are never chosen.
    if (names.size() <= kMaxBackups)
        return;
    int best = -1;
    int64_t bestId = 0;
    for (int i = 0; i < names.size(); ++i) {
        int64_t id = 0;
        // Ids are compared as numbers, because in text order "10" comes before "9". The 4
        // characters cut off are ".kvp".
        if (ParseAutoSaveId(names[i].left(names[i].size() - 4), id) && (best < 0 || id < bestId)) {
            best = i;
            bestId = id;
        }
    }
    if (best >= 0)
        RemoveFile(m_backupFolder + names[best]);
}

void AutoSaveManager::Discard(const QString& id, bool all)
{
    // The worker reads the parts deleted below, so it has to end first.
    WaitForWorker();
    const QString folder = m_autosaveFolder + id;
    // An empty id would address the autosave folder itself.
    if (id.isEmpty() || !DirExists(folder))
        return;
    const QString f = folder + QLatin1Char('/');
    RemoveFile(f + QStringLiteral("auto_save.kvi"));
    RemoveFile(f + QStringLiteral("auto_save.kvibin"));
    if (!all)
        return;
    RemoveFile(f + QStringLiteral("auto_save_path.xml"));
    RemoveFile(f + QStringLiteral("auto_save.kvp"));
    // New files of saves cut short by a crash.
    for (const QString& name : QDir(folder).entryList({QStringLiteral("auto_save*.new*")}, QDir::Files))
        RemoveFile(f + name);
    RemoveDir(folder);
}

void AutoSaveManager::Recover()
{
    WaitForWorker();
    for (const QString& entry : SortedEntries(m_autosaveFolder, {}, QDir::Dirs)) {
        int64_t number = 0;
        if (!ParseAutoSaveId(entry, number))
            continue;
        // Raised even for a folder discarded below, so that ids issued later stay above it.
        m_lastId = std::max(m_lastId, number);
        const TPaths paths = GetPaths(entry);
        // Without the packed file there is nothing OpenFile could be given, so leftover parts are
        // cleared away.
        if (!FileExists(paths.kvp)) {
            Discard(entry, true);
            continue;
        }
        const QString name =
            FileExists(paths.pathXml) ? ReadAutoSavePathXml(paths.pathXml) : QStringLiteral("Untitled");
        // The host must be set before Recover runs: without one the answer counts as no and the
        // auto-save is discarded.
        if (!m_host || !m_host->Ask(trTool(kToolRecoverAutoSave) + QStringLiteral("\n\n") + name)) {
            Discard(entry, true);
            continue;
        }
        TCanvasRecord* canvas = m_host->OpenFile(paths.kvp, 0);
        if (!canvas || !canvas->holder || !canvas->holder->document) {
            // Never the only copy: the folder goes only once the backup holds the file.
            const QString backup = m_backupFolder + entry + QStringLiteral(".kvp");
            // Compared once more after the copy, because CopyToBackup also prunes and may remove
            // this very backup when its id is the lowest. The folder is then kept.
            if ((FilesEqual(paths.kvp, backup) || CopyToBackup(entry)) && FilesEqual(paths.kvp, backup))
                Discard(entry, true);
            continue;
        }
        // The canvas takes over the old id, so its next auto-saves go into the same folder, which
        // is therefore not discarded.
        canvas->holder->autoSaveId = number;
        CDocument& document = *canvas->holder->document;
        document.SetName(name);
        if (canvas->updateTitle)
            canvas->updateTitle();
        document.TouchAllLayers();
        canvas->unsaved = true;
    }
}

int64_t AutoSaveManager::LargestIdInUse() const
{
    // Starts from the last issued id, which may not have a folder yet. Backups are searched too,
    // since one can outlast its folder and a reused id would overwrite it.
    int64_t largest = m_lastId;
    int64_t id = 0;
    for (const QString& entry : QDir(m_autosaveFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (ParseAutoSaveId(entry, id))
            largest = std::max(largest, id);
    for (const QString& file : QDir(m_backupFolder).entryList({QStringLiteral("*.kvp")}, QDir::Files))
        if (ParseAutoSaveId(file.left(file.size() - 4), id))
            largest = std::max(largest, id);
    return largest;
}

int64_t AutoSaveManager::NewAutoSaveId(int64_t nowSeconds)
{
    const int64_t largest = LargestIdInUse();
    // A folder named by the largest id there is leaves no id above it: that one is reused.
    const int64_t above = largest < INT64_MAX ? largest + 1 : largest;
    // At time 1000 with 1200 as the largest id the result is 1201; with 900 it is 1000. A second
    // call in the same second gives 1001, because m_lastId feeds the next search.
    m_lastId = std::max<int64_t>(nowSeconds, above);
    return m_lastId;
}
