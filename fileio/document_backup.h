#pragma once
// The incremental auto-save copy of one canvas's document: a pass writes one layer's chunks per call into
// the binary part, then the document XML, so that no call blocks the user interface for long. The pass's
// parts are packed into one .kvp by PackAutoSave. "Changed" is the history's serial: any recorded step,
// undo or redo moves it, and a move while a pass is open starts the pass again.
//
// Times are milliseconds of GetElapsedMs (core/util/progress.h), which tests replace.

#include <QString>

#include <cstdint>
#include <memory>

#include "fileio/document_xml.h"

class CDocument;
class CFileStream;
class CUndoManager;

class CDocumentBackup {
public:
    enum : int {
        kPassBegun = 0,
        kLayerWritten = 1,
        kPassComplete = 2,
        kNotDue = 3,
        kFailed = 4,
    };
    static constexpr int64_t kChangeDelayMs = 60000;
    static constexpr int64_t kQuietMs = 5000;
    static constexpr int64_t kProbeBytes = 33554432;
    // A layer step ends once it has taken this long, in the middle of a large layer if need be: the layer's
    // chunk then stays an open placeholder until its last tile is written. Tiles go in parts of kPartTiles.
    static constexpr int64_t kStepBudgetMs = 20;
    static constexpr int kPartTiles = 16;

    CDocumentBackup();
    ~CDocumentBackup();
    CDocumentBackup(const CDocumentBackup&) = delete;
    CDocumentBackup& operator=(const CDocumentBackup&) = delete;

    // Whether a pass may start or continue now: not disabled, the serial differs from the last completed
    // pass's, 60,000 ms since the change was first noticed, 5,000 ms since the last activity, and the
    // document marked modified (an unmodified one drops an open pass).
    bool IsDue(const CDocument& document, const CUndoManager& undo);
    // One bounded piece of a pass (the results above). A layer step writes the rest of one layer, or as much
    // of it as kStepBudgetMs allows.
    int WriteStep(CDocument& document, const CUndoManager& undo, const QString& xmlPath, const QString& binPath,
                  bool useZlib);
    // Allocates and frees 32 MiB; on failure disables the backup, closes the stream and gives false.
    bool ProbeMemory();
    // A new binary part at path (truncated); false, with no stream, when it cannot be opened.
    bool OpenStream(const QString& path);
    // Closes the binary part if one is open (before its files are removed); the pass, if any, starts over.
    void CloseStream();
    void MarkActivity();
    void ResetChangeSeen() { m_changeSeen = false; }
    // The canvas window's names: input noted, a save done.
    void NoteInput() { MarkActivity(); }
    void ResetSaved() { ResetChangeSeen(); }
    // The completed pass could not be kept (its packed file failed): the next due check runs a new pass
    // as soon as the quiet time allows.
    void RetryPass();

    bool IsDisabled() const { return m_disabled; }
    bool IsPassOpen() const { return m_passSerial != 0; }
    // A pass has begun and not yet ended: its binary part is being written.
    bool IsPassUnderway() const { return m_nextLayer >= 0; }
    // That pass is of an older state (a step was recorded, or the document was found unmodified since): when
    // it is due again it begins anew.
    bool IsPassStale(const CUndoManager& undo) const;
    int GetNextLayer() const { return m_nextLayer; }
    int64_t GetTotalWriteMs() const { return m_totalWriteMs; }
    int64_t GetPassStartTime() const { return m_passStartTime; }
    uint64_t GetDoneSerial() const { return m_doneSerial; }

    // For tests: a probe that fails, as when 32 MiB cannot be had; the tiles of one part (0: kPartTiles).
    static void SetProbeFailsForTest(bool fails);
    static void SetPartTilesForTest(int tiles);

private:
    int Fail();

    uint64_t m_passSerial = 0;  // serial at which the open pass began; 0: no pass
    uint64_t m_doneSerial = 1;  // serial of the last completed pass; a fresh history's serial
    bool m_changeSeen = false;
    int64_t m_firstChangeTime = 0;
    int64_t m_lastActivityTime = 0;
    int64_t m_totalWriteMs = 0;
    int64_t m_passStartTime = 0;
    std::unique_ptr<CFileStream> m_stream;
    bool m_disabled = false;
    int m_nextLayer = -1;
    CLayerChunkWriter m_chunk;  // the open chunk of the layer at m_nextLayer
    int m_piece = 0;            // of that layer: 0 its image, 1 its mask, 2 done
};

// Packs the two parts into the .kvp by the save rule: a new file beside it, verified, renamed over it. False,
// the old file kept byte for byte, when any step fails.
bool PackAutoSave(const QString& xmlPath, const QString& binPath, const QString& kvpPath);
// The auto-save path file: root "Kviapp" with "path" = name, by the save rule. False when it cannot be written.
bool WriteAutoSavePathXml(const QString& path, const QString& name);
// The "path" of the root "Kviapp"; "Untitled" when the file is not such an XML file, empty without "path".
QString ReadAutoSavePathXml(const QString& path);
