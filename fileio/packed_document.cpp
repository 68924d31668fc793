/*
 * Packs documents into one file, a header with a tag and two sizes, the XML part and then the
 * chunks, and checks and reopens such files. A save writes a new file and verifies it before it
 * takes the target's place. The incremental save copies the chunks of unchanged layers from the
 * previous file, but only while that file still matches the identity the document noted after its
 * last open or save; otherwise it falls back to a full save. Changed flags are cleared and the new
 * identity noted only after a save has succeeded.
 */
#include "fileio/packed_document.h"

#include "core/tile/tiled_payload_scope.h"
#include "core/util/file_stream.h"
#include "core/util/file_system.h"
#include "core/util/xml_attributes.h"
#include "document/document.h"
#include "fileio/pac_chunk.h"
#include "fileio/save_options.h"
#include "fileio/xml_text.h"

#include <tinyxml.h>

#include <QFile>
#include <QFileInfo>
#include <QDateTime>

#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr int32_t kTransferBlock = 1 << 16;

bool PackedDocumentFail(TReason* error, int id, const char* reason)
{
    return FailWith(error, MakeReason(id, reason));
}

// The XML part of a packed file whose header was read, in memory and parsed.
bool ParsePackedXml(const QString& path, const TKvpPackHeader& header, TiXmlDocument& xml, TReason* error)
{
    // The size comes from the file and could be any u32, so it is capped before it decides an
    // allocation.
    if (header.xmlSize > TKvpPackHeader::kMaxXmlPart)
        return PackedDocumentFail(error, kReasonKvpXmlTooLarge, kKvpXmlTooLargeText);
    // One byte more than the part, for the terminating NUL. With nothrow a failed allocation gives
    // null and ends as a reason instead of an exception.
    std::unique_ptr<char[]> text(new (std::nothrow) char[size_t(header.xmlSize) + 1]);
    if (!text)
        return PackedDocumentFail(error, kReasonKvpXmlMemory, kKvpXmlMemoryText);
    CFileStream in;
    if (!in.OpenRead(path) || !in.Skip(TKvpPackHeader::kSize) ||
        (header.xmlSize > 0 && !in.Read(text.get(), int32_t(header.xmlSize))))
        return PackedDocumentFail(error, kReasonKvpXmlUnreadable, kKvpXmlUnreadableText);
    text[header.xmlSize] = 0;
    TXmlFault fault;
    return ParseXmlBuffer(xml, text.get(), header.xmlSize, fault) || FailWith(error, KvpXmlReason(fault));
}

// The layer types that VerifyPackedDocument requires an image chunk for; layers of other types
// pass without one.
bool IsImageLayerType(const std::string& type)
{
    return type == "64bpp" || type == "32bpp" || type == "8bpp" || type == "1bpp" || type == "text";
}

}  // namespace

// Empty when there is no private temp folder, which callers must test before use. The name is
// appended without a separator, so the folder has to end in one.
QString TempXmlPartPath()
{
    const QString folder = GetPrivateTempFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("_kviapp_kvi_tmp_.kvi");
}

QString TempBinPartPath()
{
    const QString folder = GetPrivateTempFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("_kviapp_kvi_tmp_.kvibin");
}

// Checks the tag and the reserved field only. The two sizes are handed on as read, so callers must
// compare them with fileSize before relying on them.
bool ReadPackHeader(const QString& path, TKvpPackHeader& header, int64_t& fileSize, TReason* error)
{
    fileSize = GetFileSize(path);
    CFileStream in;
    if (!FileExists(path) || !in.OpenRead(path))
        return PackedDocumentFail(error, kReasonKvpNotOpened, kKvpNotOpenedText);
    uint8_t bytes[TKvpPackHeader::kSize];
    if (fileSize < TKvpPackHeader::kSize || !in.Read(bytes, TKvpPackHeader::kSize))
        return PackedDocumentFail(error, kReasonKvpShort, kKvpShortText);
    // Compares all eight bytes, the NUL included, where a string comparison would stop at it.
    if (std::memcmp(bytes, "kvipack\0", 8) != 0)
        return PackedDocumentFail(error, kReasonKvpNotPacked, kKvpNotPackedText);
    std::memcpy(header.magic, bytes, 8);
    header.reserved = ReadLE32(bytes + 8);
    header.xmlSize = ReadLE32(bytes + 12);
    header.binSize = ReadLE32(bytes + 16);
    if (header.reserved != 0)
        return PackedDocumentFail(error, kReasonKvpReserved, kKvpReservedText);
    return true;
}

bool PackDocumentFile(const QString& xmlPath, const QString& binPath, const QString& targetPath)
{
    const int64_t xmlSize = GetFileSize(xmlPath);
    const int64_t binSize = GetFileSize(binPath);
    CFileStream xml, bin;
    if (!xml.OpenRead(xmlPath) || !bin.OpenRead(binPath))
        return false;
    // Both sizes must fit their u32 header fields. The test comes before the target is opened, so
    // a part that is too large leaves an existing target as it was.
    if (xmlSize > TKvpPackHeader::kMaxPart || binSize > TKvpPackHeader::kMaxPart)
        return false;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kTransferBlock]);
    if (!buffer)
        return false;
    CFileStream out;
    if (!out.OpenWrite(targetPath))
        return false;
    // The bytes not listed are zero, which gives the reserved field at 8 to 11 the value
    // ReadPackHeader demands.
    uint8_t header[TKvpPackHeader::kSize] = {'k', 'v', 'i', 'p', 'a', 'c', 'k', 0};
    WriteLE32(header + 12, uint32_t(xmlSize));
    WriteLE32(header + 16, uint32_t(binSize));
    out.Write(header, TKvpPackHeader::kSize);
    out.CopyFrom(xml, buffer.get(), kTransferBlock, xmlSize);
    out.CopyFrom(bin, buffer.get(), kTransferBlock, binSize);
    out.Close();
    // The writes and copies above are not checked one by one; the error flags of the three streams
    // decide together. Closing comes first, so the flag is read after the last step on the file.
    return !out.HasWriteError() && !xml.HasReadError() && !bin.HasReadError();
}

bool ExtractDocumentXml(const QString& packedPath, QString& xmlPath, int64_t& binStart, int64_t& expectedSize,
                        TReason* error)
{
    // Set before anything can fail, because OpenKVP removes the file at this path after a failure
    // too.
    xmlPath = TempXmlPartPath();
    TKvpPackHeader header;
    int64_t fileSize = 0;
    if (!ReadPackHeader(packedPath, header, fileSize, error))
        return false;
    // Added in 64 bits, so a size close to 4 GiB cannot wrap round and pass.
    if (int64_t(TKvpPackHeader::kSize) + header.xmlSize > fileSize)
        return PackedDocumentFail(error, kReasonKvpXmlPastEnd, kKvpXmlPastEndText);
    if (header.xmlSize > TKvpPackHeader::kMaxXmlPart)
        return PackedDocumentFail(error, kReasonKvpXmlTooLarge, kKvpXmlTooLargeText);
    binStart = int64_t(TKvpPackHeader::kSize) + header.xmlSize;
    // With 1,000 bytes of XML and 5,000 of chunks, binStart is the header size plus 1,000 and
    // expectedSize is 5,000 more. It is not compared with the real file size here but handed to
    // the caller.
    expectedSize = binStart + header.binSize;
    if (xmlPath.isEmpty())
        return PackedDocumentFail(error, kReasonKvpNoTempFolder, kKvpNoTempFolderText);
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kTransferBlock]);
    CFileStream in, out;
    if (!buffer || !in.OpenRead(packedPath) || !in.Skip(TKvpPackHeader::kSize))
        return PackedDocumentFail(error, kReasonKvpUnreadable, kKvpUnreadableText);
    if (!out.OpenWrite(xmlPath))
        return PackedDocumentFail(error, kReasonKvpTempXml, kKvpTempXmlText);
    out.CopyFrom(in, buffer.get(), kTransferBlock, header.xmlSize);
    out.Close();
    // The read side is asked first, so when both sides failed the reason given is the packed file
    // and not the temp file.
    if (in.HasReadError())
        return PackedDocumentFail(error, kReasonKvpXmlUnreadable, kKvpXmlUnreadableText);
    if (out.HasWriteError())
        return PackedDocumentFail(error, kReasonKvpTempXml, kKvpTempXmlText);
    return true;
}

// The same with the reason as English text. Passing a TReason pointer selects the other overload,
// so this does not call itself.
bool ReadPackHeader(const QString& path, TKvpPackHeader& header, int64_t& fileSize, QString* error)
{
    TReason why;
    return EnglishOnFailure(ReadPackHeader(path, header, fileSize, &why), why, error);
}

bool ExtractDocumentXml(const QString& packedPath, QString& xmlPath, int64_t& binStart, int64_t& expectedSize,
                        QString* error)
{
    TReason why;
    return EnglishOnFailure(ExtractDocumentXml(packedPath, xmlPath, binStart, expectedSize, &why), why, error);
}

TReason KvpXmlReason(const TXmlFault& fault)
{
    // There is no default case, so a compiler that checks switches over enums can point out a kind
    // added later. The return after the switch covers values outside the list.
    switch (fault.kind) {
    case TXmlFault::kNone:
        return TReason();
    case TXmlFault::kEmpty:
        return MakeReason(kReasonKvpXmlEmpty, kKvpXmlEmptyText);
    case TXmlFault::kNested:
        return MakeReason(kReasonKvpXmlNested, kKvpXmlNestedText);
    case TXmlFault::kLine:
        return MakeReason(kReasonKvpXmlLine, kKvpXmlLineText, {QString::number(fault.line)});
    case TXmlFault::kUnreadable:
        return MakeReason(kReasonKvpXmlUnreadable, kKvpXmlUnreadableText);
    case TXmlFault::kTooLarge:
        return MakeReason(kReasonKvpXmlTooLarge, kKvpXmlTooLargeText);
    }
    return TReason();
}

// A cheap check that reads the header and neither parses the XML nor visits a chunk.
bool CheckPackedSize(const QString& path)
{
    TKvpPackHeader header;
    int64_t fileSize = 0;
    CFileStream in;
    // The tag is not looked at here: only the sizes.
    if (!FileExists(path) || !in.OpenRead(path))
        return false;
    fileSize = GetFileSize(path);
    uint8_t bytes[TKvpPackHeader::kSize];
    if (fileSize < TKvpPackHeader::kSize || !in.Read(bytes, TKvpPackHeader::kSize))
        return false;
    // Equality rather than a lower bound, so surplus bytes at the end fail just as missing ones
    // do. Each u32 is widened before the addition.
    return fileSize == int64_t(TKvpPackHeader::kSize) + int64_t(ReadLE32(bytes + 12)) + int64_t(ReadLE32(bytes + 16));
}

// Goes from cheap to costly: sizes, header, XML, the chain of chunks, and last the chunks the XML
// names. Payloads are located but not inflated, so damage inside one does not show here.
bool VerifyPackedDocument(const QString& path)
{
    // The later steps build on this: once the sizes add up, the XML part lies within the file and
    // binStart is not past its end.
    if (!CheckPackedSize(path))
        return false;
    TKvpPackHeader header;
    int64_t fileSize = 0;
    if (!ReadPackHeader(path, header, fileSize))
        return false;
    TiXmlDocument xml;
    if (!ParsePackedXml(path, header, xml, nullptr))
        return false;
    const int64_t binStart = int64_t(TKvpPackHeader::kSize) + header.xmlSize;
    // Everything behind the XML must be whole chunks up to the last byte. The lookups below would
    // not notice a broken tail if the names they need came earlier.
    if (!VerifyPacChunkFile(path, binStart, fileSize))
        return false;
    CPacReader reader;
    if (!reader.Open(path))
        return false;
    // Without this the scan would begin at the pack header, which is no chunk, and find nothing.
    reader.SetChunkStart(binStart);
    const TiXmlElement* layers = GetXmlFirstChild(GetXmlFirstChild(&xml, "Kviapp"), "Layers");
    for (const TiXmlElement* layer = GetXmlFirstChild(layers, "Layer"); layer;
         layer = layer->NextSiblingElement("Layer")) {
        TPacChunkHeader chunk;
        // The chunk name is taken from the layer's own attribute and not built from its index.
        if (IsImageLayerType(GetXmlAttribute(layer, "type")) &&
            !FindPacChunkHeader(reader, GetXmlAttribute(layer, "bin").c_str(), chunk))
            return false;
        // A mask needs its chunk whatever the type of its layer.
        const TiXmlElement* mask = GetXmlFirstChild(layer, "LayerMask");
        if (mask && !FindPacChunkHeader(reader, GetXmlAttribute(mask, "bin").c_str(), chunk))
            return false;
    }
    return true;
}

// Collects what tells one state of a file from another: create time and revision from the XML, and
// path, size and modification time from the file system. It parses the whole XML part to get the
// first two.
bool ReadFileIdentity(const QString& path, CDocument::TFileIdentity& identity)
{
    // Cleared first, so no field of an earlier identity survives a failure.
    identity = CDocument::TFileIdentity();
    TKvpPackHeader header;
    int64_t fileSize = 0;
    TiXmlDocument xml;
    // The XML size is held against the file size before ParsePackedXml allocates memory for it.
    if (!ReadPackHeader(path, header, fileSize) ||
        int64_t(TKvpPackHeader::kSize) + header.xmlSize > fileSize || !ParsePackedXml(path, header, xml, nullptr))
        return false;
    const TiXmlElement* root = GetXmlFirstChild(&xml, "Kviapp");
    const TiXmlElement* create = GetXmlFirstChild(root, "CreateTime");
    const TiXmlElement* update = GetXmlFirstChild(root, "UpdateTime");
    if (!create || !update)
        return false;
    bool ok = true;
    // ok turns false for an empty text or one such as "12x", so a damaged time is not taken for 0.
    identity.createTime = QString::fromStdString(GetXmlAttribute(create, "time")).toLongLong(&ok);
    if (!ok)
        return false;
    identity.revision = QString::fromStdString(GetXmlAttribute(update, "rev")).toLongLong(&ok);
    if (!ok)
        return false;
    identity.path = NormalizePath(path);
    identity.size = fileSize;
    identity.modified = QFileInfo(identity.path).lastModified().toMSecsSinceEpoch();
    return true;
}

namespace {

// The identity of a file this document has just written or read.
void NoteFileIdentity(CDocument& document, const QString& path)
{
    // When the identity cannot be read, the old one is dropped, as it may describe a different
    // file or an earlier state of this one.
    CDocument::TFileIdentity identity;
    if (ReadFileIdentity(path, identity))
        document.SetFileIdentity(identity);
    else
        document.ClearFileIdentity();
}

}  // namespace

// ---- Open and save ----

bool CDocument::OpenKVP(const QString& path, TLoadOptions& options, TProgressFunc progress)
{
    QString xmlPath;
    int64_t binStart = 0, expectedSize = 0;
    bool ok = ExtractDocumentXml(path, xmlPath, binStart, expectedSize, &options.error);
    // Only the XML goes through a temp file. The packed file's own path and binStart are passed
    // along, so the chunks need no copy.
    if (ok)
        ok = ReadXml(xmlPath, path, binStart, expectedSize, options, progress);
    // Runs after failures too; the path is empty only when there was no temp folder.
    if (!xmlPath.isEmpty())
        RemoveFile(xmlPath);
    // A merge or a load that reuses layers keeps the identity noted before, so the document is not
    // tied to this file for later incremental saves.
    if (ok && !options.merge && !options.reuseLayers)
        NoteFileIdentity(*this, path);
    return ok;
}

namespace {

// The checks of a packed file written by a save, before it replaces anything.
bool VerifyNewPackedFile(const QString& path)
{
    return VerifyPackedDocument(path);
}

}  // namespace

namespace {

constexpr int64_t kSaveWritebackBytes = int64_t(16) << 20;  // the disk is started on every this many bytes

// The XML part as the save writes it, from a pass that writes no layer image and no thumbnail (the other
// chunks go to nothing): the XML names chunks and never depends on their bytes. The document's revision
// is left as it was, for the pass that writes the chunks to take the same one.
bool WriteXmlPart(CDocument& document, const QString& xmlPath, TSaveOptions& options, QByteArray& xml)
{
    CFileStream discard;
    if (!discard.OpenWrite(QStringLiteral("/dev/null"))) {
        options.errorCode = kSaveErrorBinary;
        return false;
    }
    TSaveOptions pass;
    // The pass has options of its own, so its switched-off images and its discard stream do not
    // reach the caller's. Only an error code is carried back.
    pass.useZlib = options.useZlib;
    pass.writeImages = false;
    pass.writeThumbnail = false;
    pass.binaryStream = &discard;
    const int64_t revision = document.GetRevision();
    const bool ok = document.WriteXml(xmlPath, QString(), pass);
    // Restored before the result is looked at, so a failed pass leaves the revision unchanged as
    // well.
    document.SetRevision(revision);
    if (!ok) {
        options.errorCode = pass.errorCode;
        return false;
    }
    QFile file(xmlPath);
    if (!file.open(QIODevice::ReadOnly)) {
        options.errorCode = kSaveErrorXml;
        return false;
    }
    xml = file.readAll();
    // readAll returns whatever it got when a read fails, so a short read shows only in the size.
    if (xml.size() != file.size()) {
        options.errorCode = kSaveErrorXml;
        return false;
    }
    return true;
}

}  // namespace

// The packed file in one go: header, the XML part, then the chunks straight from their encoders, with the
// disk started on them as they come, so that the flush before the rename has little left. Its bytes are
// those of WriteParts and PackDocumentFile.
bool CDocument::SaveKVP(const QString& target, TSaveOptions& options)
{
    // The layers' encode buffers serve every layer of the save.
    const koru::CTilePayloadWriteScope payloadBuffers;
    const QString xmlPath = TempXmlPartPath();
    if (xmlPath.isEmpty()) {
        options.errorCode = kSaveErrorBinary;
        return false;
    }
    QByteArray xml;
    // The XML has to be complete before the packed file is begun, because it lies ahead of the
    // chunks and its size stands in the header.
    if (!WriteXmlPart(*this, xmlPath, options, xml)) {
        RemoveFile(xmlPath);
        return false;
    }
    // SaveFileReplace returns a single bool; the two functions passed to it set these, so that the
    // kind of failure can be told afterwards.
    int writeError = 0;
    bool packed = false, verified = false;
    const bool ok = SaveFileReplace(
        target,
        [&](const QString& newPath) {
            CFileStream out;
            if (xml.size() > TKvpPackHeader::kMaxPart || !OpenChunkWriter(out, newPath))
                return false;
            out.StartWritebackEvery(kSaveWritebackBytes);
            uint8_t header[TKvpPackHeader::kSize] = {'k', 'v', 'i', 'p', 'a', 'c', 'k', 0};
            // The chunk size at offset 16 stays zero for now, since it is known only after the
            // last chunk.
            WriteLE32(header + 12, uint32_t(xml.size()));
            out.Write(header, TKvpPackHeader::kSize);
            out.WriteBytes(xml.constData(), int32_t(xml.size()));
            // The chunks, the XML written again and thrown away.
            TSaveOptions chunks = options;
            // Set on a copy, so the caller's options do not keep a pointer to a stream that ends
            // with this function. For the same reason skippedLayers has to be copied back.
            chunks.binaryStream = &out;
            if (!WriteXml(xmlPath, QString(), chunks)) {
                // A file that cannot be written is the pack's failure, as it was when the parts were packed.
                writeError = out.HasWriteError() ? 0 : chunks.errorCode;
                options.skippedLayers = chunks.skippedLayers;
                return false;
            }
            options.skippedLayers = chunks.skippedLayers;
            // The position less the header and the XML is the size of the chunks: 6,000 bytes
            // behind the header with 1,000 of XML make 5,000.
            const int64_t binSize = out.GetPosition() - TKvpPackHeader::kSize - xml.size();
            if (binSize > TKvpPackHeader::kMaxPart)
                return false;
            WriteLE32(header + 16, uint32_t(binSize));
            // Writes the header again in full over the first one. It has the same length, so the
            // XML behind it is not touched.
            out.Rewind();
            out.Write(header, TKvpPackHeader::kSize);
            out.Close();
            // An assignment on purpose: packed records that the file was written, which sets a
            // failed verification apart from a failed write.
            return packed = !out.HasWriteError();
        },
        [&](const QString& newPath) { return verified = VerifyNewPackedFile(newPath); });
    RemoveFile(xmlPath);
    if (!ok) {
        // An error from writing the layers comes first, then a file that was written but did not
        // verify. Whatever remains counts as a pack error, a failed replacement of the target
        // included.
        options.errorCode = writeError != 0 ? writeError : packed && !verified ? kSaveErrorVerify : kSaveErrorPack;
        return false;
    }
    ClearChangedFlags();
    NoteFileIdentity(*this, target);
    return true;
}

bool CDocument::SaveKVPFast(TFastSaveStats& stats, const QString& currentFile, const QString& folder,
                            QString& newPath)
{
    // The shape must agree with IsFastSaveName, or files left behind would not be recognised for
    // removal. An elapsed time of 5321 and a random 87 give "tmp_5321_87".
    const QString base = QStringLiteral("tmp_%1_%2").arg(GetElapsedMs()).arg(std::rand());
    const QString parts = GetPrivateTempFolder();
    // Set before the first failure, so the caller knows which file to remove. It goes into the
    // given folder and the parts into the private one.
    newPath = folder + base + QStringLiteral(".kvp");
    if (parts.isEmpty())
        return false;
    return SaveKVPIncremental(stats, currentFile, parts + base + QStringLiteral(".kvi"),
                              parts + base + QStringLiteral(".kvibin"), newPath);
}


bool CDocument::SaveKVPIncremental(TFastSaveStats& stats, const QString& previousPath, const QString& xmlPath,
                                   const QString& binPath, const QString& newPath)
{
    // The previous file is still the source of chunks while the new one is made, so the two must
    // differ.
    if (previousPath == newPath)
        return false;
    stats.fullSave = false;
    stats.reusedLayers = 0;
    // The way out when nothing can be reused: a complete save to the same new path, marked in the
    // statistics so that the caller can tell.
    auto fullSave = [&]() {
        stats.fullSave = true;
        TSaveOptions options;
        options.progress = stats.progress;
        return SaveKVP(newPath, options);
    };
    if (!FileExists(previousPath))
        return fullSave();
    // Chunks are taken only from the file this document last wrote or read, unchanged since.
    CDocument::TFileIdentity identity;
    if (!ReadFileIdentity(previousPath, identity) || !IsFileIdentity(identity))
        return fullSave();

    int64_t start = GetElapsedMs();
    std::unique_ptr<CDocument> previous(
        new CDocument(GetToolState(), GetPaintContext(), GetSnapRuler(), GetViewOptions()));
    // The old document serves only to look up layers by id and index, so its pixels are not
    // loaded.
    stats.loadOptions.loadPixels = false;
    if (!previous->OpenKVP(previousPath, stats.loadOptions, stats.progress))
        return fullSave();
    stats.stepTimes.push_back(GetElapsedMs() - start);

    for (int i = 0; i < GetLayerCount(); ++i) {
        CLayer* layer = GetLayer(i);
        // A layer unknown to the previous file has no chunk to copy, so it is touched before the
        // write of changed layers below.
        if (!previous->FindLayerById(layer->GetId()))
            layer->Touch();
    }

    start = GetElapsedMs();
    TSaveOptions options;
    options.changedOnly = true;
    options.progress = stats.progress;
    // A failure here does not lead to a full save within this function; SaveDocumentToTarget makes
    // one when it gets false.
    if (!WriteXml(xmlPath, binPath, options)) {
        RemoveFile(xmlPath);
        RemoveFile(binPath);
        return false;
    }
    stats.stepTimes.push_back(GetElapsedMs() - start);

    bool ok = true;
    {
        // The block ends the life of both streams before the chunk file is opened again for
        // packing.
        CPacReader reader;
        CFileStream out;
        TKvpPackHeader header;
        int64_t fileSize = 0;
        // Appends, because the write above has already put its own chunks into this file.
        ok = ReadPackHeader(previousPath, header, fileSize) && reader.Open(previousPath) &&
             out.OpenAppend(binPath);
        reader.SetChunkStart(int64_t(TKvpPackHeader::kSize) + header.xmlSize);
        for (int i = 0; ok && i < GetLayerCount(); ++i) {
            CLayer* layer = GetLayer(i);
            // These layers are left to the changedOnly write above; only unchanged ones have their
            // chunks copied.
            if (layer->IsVector() || layer->IsChanged() || layer->IsNew())
                continue;
            // Matched by id and not by position, since layers may have been moved, added or
            // removed since the previous save.
            const int j = previous->FindLayerIndexById(layer->GetId());
            if (j < 0)
                continue;
            const int64_t copyStart = GetElapsedMs();
            // Chunk names carry the layer's index, so a moved layer needs new ones: from index 3
            // to index 1, "layer3img" is copied as "layer1img".
            const std::string from = "layer" + std::to_string(j), to = "layer" + std::to_string(i);
            TPacChunkHeader probe;
            // A missing chunk is not an error at this point. If the XML needs it, the verification
            // of the new file fails.
            if (FindPacChunkHeader(reader, (from + "img").c_str(), probe))
                ok = CopyPacChunk(reader, (from + "img").c_str(), (to + "img").c_str(), out);
            if (ok && FindPacChunkHeader(reader, (from + "mask").c_str(), probe))
                ok = CopyPacChunk(reader, (from + "mask").c_str(), (to + "mask").c_str(), out);
            stats.copyTimes.push_back(GetElapsedMs() - copyStart);
            ++stats.reusedLayers;
        }
        // Closed before the flag is read and before PackDocumentFile measures and reads the file.
        out.Close();
        ok = ok && !out.HasWriteError();
    }
    // Frees the old document before packing; nothing below needs it.
    previous.reset();

    if (ok) {
        start = GetElapsedMs();
        bool packed = false;
        ok = SaveFileReplace(
            newPath, [&](const QString& path) { return packed = PackDocumentFile(xmlPath, binPath, path); },
            [&](const QString& path) {
                // start is captured by reference: this entry is the time from the start of
                // packing, and the next, after the restart, that of the verification alone.
                stats.stepTimes.push_back(GetElapsedMs() - start);
                start = GetElapsedMs();
                const bool verified = VerifyNewPackedFile(path);
                stats.stepTimes.push_back(GetElapsedMs() - start);
                return verified;
            });
        ok = ok && packed;
    }
    // Both parts are removed whether or not the packing succeeded, as the packed file has its own
    // copy of them.
    RemoveFile(xmlPath);
    RemoveFileSoon(binPath);
    if (ok) {
        ClearChangedFlags();
        NoteFileIdentity(*this, newPath);
    }
    return ok;
}

namespace {

// "tmp_<digits>_<digits>.kvp", the names SaveKVPFast gives its new files.
bool IsFastSaveName(const QString& name)
{
    if (!name.startsWith(QLatin1String("tmp_")) || !name.endsWith(QLatin1String(".kvp")))
        return false;
    // The fixed ends have four characters each, hence 8 less. "tmp_12_7.kvp" has 12 characters,
    // which leaves "12_7" with sep at 2.
    const QStringRef middle = name.midRef(4, name.size() - 8);
    const int sep = middle.indexOf(QLatin1Char('_'));
    // Covers a missing separator (-1) and an empty number on either side.
    if (sep <= 0 || sep + 1 == middle.size())
        return false;
    // Only the first underscore is exempt, so a second one fails as a non-digit.
    for (int i = 0; i < middle.size(); ++i)
        if (i != sep && !middle[i].isDigit())
            return false;
    return true;
}

}  // namespace

bool SaveDocumentToTarget(CDocument& document, const QString& target, bool fast, TSaveOptions* result)
{
    const QString path = NormalizePath(target);
    bool ok = false;
    // The fast way needs a file at the target to take chunks from, so a first save is a full one.
    if (fast && FileExists(path)) {
        TFastSaveStats stats;
        QString newPath;
        if (document.SaveKVPFast(stats, path, GetDirectory(path), newPath)) {
            ok = RenameFileReplace(newPath, path);
            // The save noted the identity under the "tmp_" path. The path is part of it, so it is
            // noted again under the final name, or the next fast save would not match.
            if (ok)
                NoteFileIdentity(document, path);
        }
        // After a successful rename nothing is left under this name; after a failure this clears
        // away what was written.
        RemoveFile(newPath);
    }
    // The fallback for a fast save that failed at any step, the rename included. result is filled
    // only here, so a successful fast save leaves it as the caller passed it.
    if (!ok) {
        TSaveOptions options;
        ok = document.SaveKVP(path, options);
        if (result)
            *result = options;
    }
    // The fast save's new files ("tmp_" names) that a process which has ended left half-written.
    if (ok)
        RemoveStaleSaveFiles(GetDirectory(path), &IsFastSaveName);
    // A last look at the file under its final name, by its sizes alone.
    return ok && CheckPackedSize(path);
}
