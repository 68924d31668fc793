/*
 * Saves a document in small steps so that editing can go on between them. WriteStep asks IsDue
 * first, then opens the binary part, writes layer tiles over as many calls as needed, and finally
 * has the document write its XML and closes the stream. A pass belongs to one undo serial; when
 * the serial moves, the next due step starts again at layer 0. A failed step disables the object.
 * The free functions at the end pack the finished parts and keep the small file that stores the
 * document's path.
 */
#include "fileio/document_backup.h"

#include <tinyxml.h>

#include <atomic>
#include <cstdlib>

#include "core/util/file_stream.h"
#include "core/util/file_system.h"
#include "core/util/progress.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "fileio/document_xml.h"
#include "fileio/pac_chunk.h"
#include "fileio/packed_document.h"
#include "fileio/save_options.h"
#include "fileio/xml_text.h"

namespace {

std::atomic<bool> g_probeFails{false};
std::atomic<int> g_partTiles{0};

constexpr size_t kMaxPathXmlBytes = size_t(64) << 20;

}  // namespace

// With the activity clock started here, the quiet time also applies before the first MarkActivity
// call.
CDocumentBackup::CDocumentBackup()
{
    const int64_t now = GetElapsedMs();
    m_firstChangeTime = now;
    m_lastActivityTime = now;
    m_passStartTime = now;
}

CDocumentBackup::~CDocumentBackup()
{
    CloseStream();
}

void CDocumentBackup::SetProbeFailsForTest(bool fails)
{
    g_probeFails = fails;
}

void CDocumentBackup::SetPartTilesForTest(int tiles)
{
    g_partTiles = tiles;
}

bool CDocumentBackup::IsDue(const CDocument& document, const CUndoManager& undo)
{
    const uint64_t serial = undo.GetSerial();
    if (m_disabled || serial == m_doneSerial)
        return false;
    const int64_t now = GetElapsedMs();
    // The delay runs from the first check that notices the change, and later changes do not
    // restart it. Noticed at 10,000 ms, a pass is due at 70,000 ms if the last activity was no
    // later than 65,000 ms.
    if (!m_changeSeen) {
        m_changeSeen = true;
        m_firstChangeTime = now;
    }
    if (now - m_firstChangeTime < kChangeDelayMs)
        return false;
    if (now - m_lastActivityTime < kQuietMs)
        return false;
    if (document.IsModified())
        return true;
    // Clearing the serial makes the next due WriteStep begin anew. The stream and m_nextLayer stay
    // as they are, so the abandoned pass still counts as underway and IsPassStale can report it.
    m_passSerial = 0;
    return false;
}

bool CDocumentBackup::IsPassStale(const CUndoManager& undo) const
{
    return IsPassUnderway() && m_passSerial != undo.GetSerial();
}

// Nothing in this class clears m_disabled again, so after one failure IsDue refuses every later
// step.
int CDocumentBackup::Fail()
{
    m_disabled = true;
    return kFailed;
}

int CDocumentBackup::WriteStep(CDocument& document, const CUndoManager& undo, const QString& xmlPath,
                               const QString& binPath, bool useZlib)
{
    if (!IsDue(document, undo))
        return kNotDue;
    const uint64_t serial = undo.GetSerial();
    if (m_passSerial != serial) {
        m_chunk.Reset();
        m_piece = 0;
        if (!OpenStream(binPath))
            return Fail();
        // Set only after OpenStream, because its call to CloseStream puts m_nextLayer back to -1
        // and can clear m_passSerial.
        m_passSerial = serial;
        m_nextLayer = 0;
        m_totalWriteMs = 0;
        m_passStartTime = GetElapsedMs();
        return kPassBegun;
    }
    if (!m_stream)
        return Fail();
    if (m_nextLayer >= 0 && m_nextLayer < document.GetLayerCount()) {
        if (!ProbeMemory())
            return kFailed;
        const int64_t start = GetElapsedMs();
        const size_t partTiles = size_t(g_partTiles > 0 ? g_partTiles.load() : kPartTiles);
        CLayer& layer = *document.GetLayers().GetAt(m_nextLayer);
        // Works through image and mask of one layer. m_piece and m_chunk outlive the call, so a
        // step that ran out of time resumes at the same chunk.
        for (;;) {
            if (!m_chunk.IsOpen()) {
                // Both pieces are done: move to the next layer and end the call, so that one step
                // never spans two layers.
                if (m_piece > 1) {
                    m_piece = 0;
                    ++m_nextLayer;
                    break;
                }
                if (!m_chunk.Begin(*m_stream, layer, m_nextLayer, m_piece == 1, useZlib, false))
                    return Fail();
                // Begin succeeded but left no chunk open, so there is nothing to continue for this
                // piece.
                if (!m_chunk.IsOpen()) {
                    ++m_piece;
                    continue;
                }
            }
            if (!m_chunk.Continue(*m_stream, partTiles) || m_stream->HasWriteError())
                return Fail();
            if (!m_chunk.IsOpen()) {
                ++m_piece;
                continue;
            }
            // Tested only after a part has been written, so even a slow step makes progress.
            if (GetElapsedMs() - start >= kStepBudgetMs)
                break;
        }
        m_totalWriteMs += GetElapsedMs() - start;
        return kLayerWritten;
    }
    if (!ProbeMemory())
        return kFailed;
    TSaveOptions options;
    options.useZlib = true;
    // The layer pixels are already in the binary part from the earlier steps.
    options.writeImages = false;
    options.binaryStream = m_stream.get();
    if (!document.WriteParts(xmlPath, options))
        return Fail();
    // The result is kept until the stream and m_nextLayer are reset, so the pass is no longer
    // underway even if closing failed.
    const bool closed = CloseChunkWriter(*m_stream);
    m_stream.reset();
    m_nextLayer = -1;
    if (!closed)
        return Fail();
    // Equal serials keep IsDue false until the history moves; the next change then waits the full
    // delay again.
    m_passSerial = m_doneSerial = serial;
    m_changeSeen = false;
    m_firstChangeTime = m_lastActivityTime = GetElapsedMs();
    return kPassComplete;
}

bool CDocumentBackup::ProbeMemory()
{
    void* block = g_probeFails ? nullptr : std::malloc(size_t(kProbeBytes));
    if (!block) {
        m_disabled = true;
        CloseStream();
        return false;
    }
    std::free(block);
    return true;
}

bool CDocumentBackup::OpenStream(const QString& path)
{
    CloseStream();
    std::unique_ptr<CFileStream> stream(new CFileStream);
    // A new file rather than the old one truncated: closing a truncated file makes some file systems write
    // it all out at once, which would stall the slice that closes it.
    RemoveFile(path);
    if (!OpenChunkWriter(*stream, path))
        return false;
    // Handed over only once open, so a failed open leaves m_stream null.
    m_stream = std::move(stream);
    return true;
}

void CDocumentBackup::CloseStream()
{
    m_chunk.Reset();
    m_piece = 0;
    if (m_stream) {
        m_stream->Close();
        m_stream.reset();
    }
    // Differing serials mean the pass was not finished, and its partial file cannot be continued.
    // After a completed pass they are equal and the serial stays.
    if (m_passSerial != m_doneSerial)
        m_passSerial = 0;
    m_nextLayer = -1;
}

void CDocumentBackup::MarkActivity()
{
    m_lastActivityTime = GetElapsedMs();
}

void CDocumentBackup::RetryPass()
{
    m_doneSerial = 0;
    m_passSerial = 0;
    m_changeSeen = true;
    // Backdated by the whole delay, so only the quiet time is left to wait. m_changeSeen must be
    // true, or IsDue would restart the clock.
    m_firstChangeTime = GetElapsedMs() - kChangeDelayMs;
}

bool PackAutoSave(const QString& xmlPath, const QString& binPath, const QString& kvpPath)
{
    return SaveFileReplace(
        kvpPath, [&](const QString& temp) { return PackDocumentFile(xmlPath, binPath, temp); },
        [](const QString& temp) { return VerifyPackedDocument(temp); });
}

bool WriteAutoSavePathXml(const QString& path, const QString& name)
{
    TiXmlDocument xml;
    xml.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    TiXmlElement* root = new TiXmlElement("Kviapp");
    root->SetAttribute("path", name.toUtf8().constData());
    // The XML document takes ownership of linked nodes, so root is not deleted here.
    xml.LinkEndChild(root);
    return SaveFileReplace(
        path, [&](const QString& temp) { return SaveXmlFile(xml, temp); },
        [&](const QString& temp) { return ReadAutoSavePathXml(temp) == name; });
}

QString ReadAutoSavePathXml(const QString& path)
{
    const QString untitled = QStringLiteral("Untitled");
    TiXmlDocument xml;
    if (!ParseXmlFile(xml, path, kMaxPathXmlBytes, "path file", nullptr))
        return untitled;
    const TiXmlElement* root = xml.FirstChildElement("Kviapp");
    if (!root)
        return untitled;
    const char* value = root->Attribute("path");
    return value ? QString::fromUtf8(value) : QString();
}
