/*
 * Packs one brush into a file of named chunks and unpacks it again. Writing turns the settings
 * into XML and then appends the bytes of the script, tip images and textures they name. Reading
 * has to parse the XML before it can restore tips and textures, because the XML supplies their
 * names and the block and tip numbers from which the chunk names are built. Both directions number
 * the enabled blocks through the same helper, so a change to the numbering or to a chunk name has
 * to serve both. New files are built at a temporary path and read back before they replace the
 * target.
 */
#include "fileio/brush_file.h"

#include <tinyxml.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "brush/base/brush_info.h"
#include "brush/base/brush_kind.h"
#include "canvas/base/brush_display.h"
#include "core/util/file_stream.h"
#include "core/util/file_system.h"
#include "core/util/xml_attributes.h"
#include "fileio/brush_keywords.h"
#include "fileio/brush_xml.h"
#include "fileio/pac_chunk.h"
#include "fileio/xml_text.h"
#include "fileio/xml_values.h"

namespace {

// 64 MiB, applied when writing as well as when reading, so that a brush is not saved with settings
// its own reader would refuse. It also keeps the printed size within the int that WritePacChunk
// takes.
constexpr uint32_t kMaxPropertyBytes = uint32_t(64) << 20;

// A malloc block from ReadPacChunk, freed with the holder.
struct TChunkData {
    // Null until a chunk has been read, and free accepts null, so a holder for a missing chunk
    // needs no special care. Pass holders by reference: a copy would free the same block twice.
    void* data = nullptr;
    TPacChunkHeader header;
    ~TChunkData() { std::free(data); }
    const uint8_t* Bytes() const { return static_cast<const uint8_t*>(data); }
    uint32_t Size() const { return header.unpackedSize; }
};

// Missing and damaged are kept apart for the format chunk: a file without one is still read, while
// a damaged one is refused. For the other chunks the callers only ask whether the result is kRead.
enum class TChunk { kMissing, kRead, kDamaged };

// Looks up the header first and reads the data in a second step, so the size limit can be applied
// in between. When the chunk is missing or too large, out stays untouched and its data null.
TChunk ReadChunk(CPacReader& reader, const char* name, TChunkData& out, uint32_t maxBytes = UINT32_MAX)
{
    TPacChunkHeader header;
    if (!FindPacChunkHeader(reader, name, header))
        return TChunk::kMissing;
    // The declared size is tested before ReadPacChunk runs, so a huge number in the header is
    // turned down without unpacking anything.
    if (header.unpackedSize > maxBytes)
        return TChunk::kDamaged;
    return ReadPacChunk(reader, name, out.header, out.data) ? TChunk::kRead : TChunk::kDamaged;
}

bool WriteIntChunk(CFileStream& stream, const char* name, uint32_t value)
{
    // Four bytes, lowest first, whatever the machine's byte order: 12345 (0x3039) becomes 39 30 00
    // 00. ReadLE32 is the counterpart on reading.
    uint8_t bytes[4];
    WriteLE32(bytes, value);
    return WritePacChunk(stream, bytes, 4, name, kPacStored);
}

// The file's bytes as a chunk, when it exists, is not empty and fits; true also when it is left out.
bool WriteFileChunk(CFileStream& stream, const QString& path, const QString& chunkName)
{
    CFileBuffer buffer;
    // The upper bound protects the conversion to int below. A file that is skipped here counts as
    // success, so a brush whose tip image has gone can still be saved.
    if (!buffer.Load(path) || buffer.GetSize() <= 0 || buffer.GetSize() > std::numeric_limits<int32_t>::max())
        return true;
    return WritePacChunk(stream, buffer.GetData(), int(buffer.GetSize()), chunkName.toLatin1().constData(),
                         kPacStored);
}

// The enabled blocks in order: k of the file's numbering to the brush's block.
template <class TBrush, class TBlock>
std::vector<TBlock*> EnabledBlocks(TBrush& brush)
{
    // Disabled blocks take no number: with block 0 off and block 1 on, block 1 is k = 0. This
    // matches the XML, which holds strokes for enabled blocks only and is read back into the
    // blocks from 0 on. The pointers refer into the brush and are valid only as long as it is.
    std::vector<TBlock*> blocks;
    for (int b = 0; b < CBrushInfo::kBlockCount; ++b)
        if (brush.blocks[b].uEnabled)
            blocks.push_back(&brush.blocks[b]);
    return blocks;
}

bool WriteChunks(const QString& path, const CBrushInfo& brush, const QString& tipFolder, const QString& textureFolder)
{
    CFileStream stream;
    if (!OpenChunkWriter(stream, path))
        return false;
    // The reader takes a missing version as 0, and ReadBrushXml then converts bitmap and scatter
    // brushes from their older form. Storing 1 keeps that conversion away from brushes saved here.
    bool ok = WriteIntChunk(stream, "_Version_", kBrushFileVersion);

    TiXmlDocument xml;
    xml.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    TiXmlElement* element = new TiXmlElement("Brush");
    xml.LinkEndChild(element);
    // The group is left out because it is an index into a brush list's groups and means nothing in
    // a file with a single brush.
    WriteBrushXml(element, brush, false, true);
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    printer.SetLineBreak("\n");
    xml.Accept(&printer);
    // The size is compared before it is narrowed to int. From here on a failed step leaves ok
    // false and the later writes are skipped.
    ok = ok && printer.Size() <= kMaxPropertyBytes &&
         WritePacChunk(stream, printer.CStr(), int(printer.Size()), "_Property_", kPacStored);

    if (ok && brush.kind == kBrushScript && !brush.options.scriptFile.isEmpty())
        ok = WriteFileChunk(stream, GetBrushScriptFolder() + brush.options.scriptFile, QStringLiteral("_BrushScript_"));
    const auto blocks = EnabledBlocks<const CBrushInfo, const TUnifiedBrushParams>(brush);
    if (brush.UsesBitmapFile())
        for (int k = 0; ok && k < int(blocks.size()); ++k)
            for (int j = 0; ok && j < blocks[k]->TipCount(); ++j) {
                const QString& file = blocks[k]->TipAt(j).uFile;
                if (!file.isEmpty())
                    ok = WriteFileChunk(stream, tipFolder + file, ImageChunkName(k, j));
            }
    if (brush.UsesTexture())
        for (int k = 0; ok && k < int(blocks.size()); ++k) {
            const QString& file = blocks[k]->GetTextureFileName();
            if (!file.isEmpty())
                ok = WriteFileChunk(stream, textureFolder + file, TextureChunkName(k));
        }
    // Comes last and is demanded by the check in WriteBrushFile, so a temporary file that stops
    // short of it is not accepted.
    ok = ok && WriteIntChunk(stream, "_BrushFormat_", kBrushFileFormat);
    // The close stands first in the condition so that it runs even when an earlier write failed.
    return CloseChunkWriter(stream) && ok;
}

// The file's "_BrushFormat_": kRead with the value, kMissing, or kDamaged (also for under 4 bytes).
TChunk ReadFormat(CPacReader& reader, uint32_t& value)
{
    TChunkData chunk;
    // The limit of 1 MiB is far above the four bytes needed; a longer chunk is accepted and its
    // remaining bytes are ignored.
    const TChunk state = ReadChunk(reader, "_BrushFormat_", chunk, 1 << 20);
    if (state != TChunk::kRead)
        return state;
    if (chunk.Size() < 4)
        return TChunk::kDamaged;
    value = ReadLE32(chunk.Bytes());
    return TChunk::kRead;
}

// One embedded file back into folder under the name the brush gives it; name becomes the name used. False,
// name unchanged, when the file cannot be written.
bool RestoreFile(const QString& folder, QString& name, const TChunkData& chunk)
{
    const QString n = FileNameFromXml(name);
    // Without a usable name there is nowhere to put the bytes, which counts as nothing to do and
    // not as a failure.
    if (n.isEmpty())
        return true;
    const QString existing = folder + n;
    QString target = existing;
    if (FileExists(existing)) {
        CFileBuffer present;
        const bool loaded = present.Load(existing);
        const int64_t presentSize = loaded ? present.GetSize() : 0;
        // Sizes are compared first so that memcmp stays inside both buffers, and an empty chunk is
        // settled without touching either pointer.
        const bool equal = presentSize == int64_t(chunk.Size()) &&
                           (chunk.Size() == 0 || std::memcmp(present.GetData(), chunk.Bytes(), chunk.Size()) == 0);
        // Identical content is reused, so reading the same brush file again adds no second copy of
        // its tips and textures. A name starting with "preset_" keeps the file on disk even when
        // the bytes differ.
        if (equal || n.startsWith(QLatin1String("preset_"))) {
            name = n;
            return true;
        }
        target = MakeFreeFilePath(existing);
    }
    if (!SaveBytesReplace(target, chunk.Bytes(), chunk.Size()))
        return false;
    // Taken from target, which may carry another name than the one asked for, and set only after
    // the save succeeded.
    name = GetFileName(target);
    return true;
}

bool Fail(QString* error, const char* why)
{
    // The caller may pass no error text. The result is false in either case, so callers can return
    // the call directly.
    if (error)
        *error = QString::fromLatin1(why);
    return false;
}

}  // namespace

QString ImageChunkName(int k, int j)
{
    // The first tip of the first block has no numbers. The others carry both: k = 0, j = 1 gives
    // "_ImageFile_0_1_" and k = 1, j = 2 gives "_ImageFile_1_2_".
    if (k == 0 && j == 0)
        return QStringLiteral("_ImageFile_");
    return QStringLiteral("_ImageFile_%1_%2_").arg(k).arg(j);
}

QString TextureChunkName(int k)
{
    // Block 0 goes unnumbered here too; k = 1 gives "_TextureFile_1_".
    if (k == 0)
        return QStringLiteral("_TextureFile_");
    return QStringLiteral("_TextureFile_%1_").arg(k);
}

bool WriteBrushFile(const QString& path, const CBrushInfo& brush, const QString& tipFolder,
                    const QString& textureFolder)
{
    return SaveFileReplace(
        path, [&](const QString& temp) { return WriteChunks(temp, brush, tipFolder, textureFolder); },
        [](const QString& temp) {
            // First the chunk structure is verified, then the format chunk is read with the same
            // function the loader uses.
            if (!VerifyPacChunkFile(temp))
                return false;
            CPacReader reader;
            uint32_t format = 0;
            return reader.Open(temp) && ReadFormat(reader, format) == TChunk::kRead && format == kBrushFileFormat;
        });
}

bool ReadBrushFile(const QString& path, CBrushInfo& brush, const QString& tipFolder, const QString& textureFolder,
                   QString* error)
{
    CPacReader reader;
    if (!reader.Open(path))
        return Fail(error, "cannot be opened");
    uint32_t format = 0;
    const TChunk formatState = ReadFormat(reader, format);
    // A missing format chunk passes at this point; such a file is still turned away below when it
    // has no readable settings.
    if (formatState == TChunk::kDamaged || (formatState == TChunk::kRead && format != kBrushFileFormat))
        return Fail(error, "not a brush file");

    int version = 0;
    {
        TChunkData chunk;
        // A version chunk that is missing, damaged or shorter than four bytes leaves version at 0,
        // the value that triggers the conversion of older brushes.
        if (ReadChunk(reader, "_Version_", chunk, 1 << 20) == TChunk::kRead && chunk.Size() >= 4)
            version = int(ReadLE32(chunk.Bytes()));
    }
    bool ok = true;
    TChunkData script;
    const bool hasScript = ReadChunk(reader, "_BrushScript_", script) == TChunk::kRead;
    bool scriptDone = false;
    bool settingsRead = false;
    {
        TChunkData property;
        TiXmlDocument xml;
        if (ReadChunk(reader, "_Property_", property, kMaxPropertyBytes) == TChunk::kRead &&
            ParseXmlBuffer(xml, static_cast<const char*>(property.data), property.Size(), "brush XML", nullptr)) {
            if (TiXmlElement* element = xml.FirstChildElement("Brush")) {
                settingsRead = true;
                // The script goes back first, so that the XML's parameters are read against it.
                const char* type = element->Attribute("type");
                // TinyXML returns null for an absent attribute, and a std::string must not be
                // built from null. The empty text maps to kind 0, which has no script.
                if (hasScript && BrushKindFromName(type ? type : "") == kBrushScript) {
                    QString name = GetXmlAttributeW(element, "file");
                    const QString stored = FileNameFromXml(name);
                    if (!stored.isEmpty()) {
                        // Scripts are not compared with what is on disk as tips and textures are:
                        // a taken name leads straight to a free one. The new name is put into the
                        // parsed XML, where ReadBrushXml picks it up.
                        const QString target = MakeFreeFilePath(GetBrushScriptFolder() + stored);
                        if (SaveBytesReplace(target, script.Bytes(), script.Size()))
                            SetXmlAttributeW(element, "file", GetFileName(target));
                        else
                            ok = false;
                    }
                    // Set even when the save failed or the name was empty, so that the script is
                    // not tried a second time after the XML has been read.
                    scriptDone = true;
                }
                (void)ReadBrushXml(element, brush, false, version);
            }
        }
    }
    // A file without readable settings (plain text, another program's chunks) is no brush, not a default one.
    if (!settingsRead) {
        reader.Close();
        return Fail(error, "not a brush file");
    }
    if (hasScript && !scriptDone && brush.kind == kBrushScript) {
        const QString stored = FileNameFromXml(brush.options.scriptFile);
        if (!stored.isEmpty()) {
            const QString target = MakeFreeFilePath(GetBrushScriptFolder() + stored);
            if (SaveBytesReplace(target, script.Bytes(), script.Size()))
                brush.options.scriptFile = GetFileName(target);
            else
                ok = false;
        }
    }

    // Must follow the reading of the XML, which decides the blocks' contents. Through the pointers
    // RestoreFile changes the names inside the brush itself.
    const auto blocks = EnabledBlocks<CBrushInfo, TUnifiedBrushParams>(brush);
    if (brush.UsesBitmapFile())
        for (int k = 0; k < int(blocks.size()); ++k)
            for (int j = 0; j < blocks[k]->TipCount(); ++j) {
                TChunkData chunk;
                // A tip whose chunk is missing or damaged is no error; its name stays as the XML
                // gave it. After a failed restore the loop goes on, so one unwritable file does
                // not hold back the others.
                if (ReadChunk(reader, ImageChunkName(k, j).toLatin1().constData(), chunk) == TChunk::kRead &&
                    !RestoreFile(tipFolder, blocks[k]->TipAt(j).uFile, chunk))
                    ok = false;
            }
    if (brush.UsesTexture())
        for (int k = 0; k < int(blocks.size()); ++k) {
            if (blocks[k]->uTextureFile.isEmpty())
                continue;
            TChunkData chunk;
            if (ReadChunk(reader, TextureChunkName(k).toLatin1().constData(), chunk) == TChunk::kRead &&
                !RestoreFile(textureFolder, blocks[k]->uTextureFile, chunk))
                ok = false;
        }
    reader.Close();
    // On this failure the brush still holds the settings and the names restored so far.
    return ok || Fail(error, "an embedded file could not be restored");
}
