#pragma once
// Keeps an auto-saved copy of each canvas's document in the data folder ("autosave/<id>/"), the last
// finished auto-save of each canvas as a backup ("autosave_backup/<id>.kvp", at most 30), and at start
// offers to recover what was left behind.
//
// Each tick runs one slice on the user-interface thread, on one canvas: the canvas's CDocumentBackup writes
// layers until 100 ms of layer steps have passed. A pass under way runs to its end before another canvas's
// begins; then the current canvas goes first and the others follow in creation order, one view per
// document. When a pass completes, a worker thread that touches files only writes the path file, packs the
// parts into "auto_save.kvp" and copies it to the backup, each by the save rule, so that a failure (or a kill
// at any moment) keeps the last finished auto-save and its backup whole. The next pass waits for the worker.

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CDocumentBackup;
struct TCanvasRecord;
struct TMainWindowHost;

class AutoSaveManager {
public:
    static constexpr int64_t kSliceBudgetMs = 100;
    static constexpr int kMaxBackups = 30;

    struct TPaths {
        QString folder;   // autosave/<id>/
        QString xml;      // auto_save.kvi
        QString bin;      // auto_save.kvibin
        QString pathXml;  // auto_save_path.xml
        QString kvp;      // auto_save.kvp
    };
    // What the worker spent on the last finished pass.
    struct TWorkerTimes {
        int64_t packMs = 0;
        int64_t verifyMs = 0;
        int64_t copyMs = 0;
        bool ok = false;
    };

    AutoSaveManager();
    // Waits for the worker.
    ~AutoSaveManager();
    AutoSaveManager(const AutoSaveManager&) = delete;
    AutoSaveManager& operator=(const AutoSaveManager&) = delete;

    // The main window's callbacks (not owned; null: none).
    void SetHost(const TMainWindowHost* host) { m_host = host; }
    // Sets and creates "autosave" and "autosave_backup" under the data folder (which ends with a separator).
    void SetDataFolder(const QString& dataFolder);
    void SetFolders(const QString& dataFolder) { SetDataFolder(dataFolder); }
    QString GetAutosaveFolder() const { return m_autosaveFolder; }
    QString GetBackupFolder() const { return m_backupFolder; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }

    // One slice on the canvas whose pass is under way, else on the first canvas that is due (the current one
    // first); nothing while auto-save is off or the current canvas is in a state that forbids it.
    void Tick();
    // One slice on the canvas.
    void RunSlice(TCanvasRecord& canvas);
    // The paths of an id; its folder is created when missing.
    TPaths GetPaths(const QString& id);
    // The finished auto-save to the backup folder by the save rule, then pruning to 30 numeric backups.
    // False, the previous backup kept, when the copy fails.
    bool CopyToBackup(const QString& id);
    // The parts of the id's pass; with all, also the path file, the packed file and the folder (when empty).
    // Waits for the worker first.
    void Discard(const QString& id, bool all);
    // Offers every auto-save left in the folder.
    void Recover();
    // A new canvas's id: the time in seconds, but above every id in use (issued, recovered, a folder or a
    // numeric backup), so ids stay unique and increasing.
    int64_t NewAutoSaveId(int64_t nowSeconds);

    // Whether a worker is packing or copying.
    bool IsWorkerBusy() const;
    // Waits for the worker and takes its result (status text; a failed pass runs again).
    void WaitForWorker();
    TWorkerTimes GetLastWorkerTimes() const { return m_lastTimes; }

private:
    struct TJob;
    void FinishJob();
    // The canvases a tick may save, in turn: the current one, then the others, one record per document.
    std::vector<TCanvasRecord*> SaveOrder(TCanvasRecord& current) const;
    // Whether the host still holds a canvas with this backup.
    bool IsLiveBackup(const CDocumentBackup* backup) const;
    // The pass's parts of an id go; its last finished auto-save stays. By value: m_passId may be passed.
    void DropPass(QString id);
    void StartJob(TCanvasRecord& canvas, const QString& id, const TPaths& paths);
    void Prune();
    int64_t LargestIdInUse() const;
    void Status(const QString& text) const;

    const TMainWindowHost* m_host = nullptr;
    bool m_enabled = true;
    QString m_autosaveFolder;
    QString m_backupFolder;
    int64_t m_lastId = 0;
    std::unique_ptr<TJob> m_job;
    QString m_passId;  // the id whose pass is under way; empty: none
    TWorkerTimes m_lastTimes;
};

// The decimal 64-bit id an auto-save folder or backup is named by (up to 19 digits, leading zeros
// allowed, so the 10-digit names of 32-bit ids read as before); false for any other name.
bool ParseAutoSaveId(const QString& name, int64_t& id);
