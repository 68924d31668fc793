#include "fileio/ico_export.h"

#include <cstdint>

#include "core/util/byte_buffer.h"
#include "core/util/file_stream.h"
#include "core/util/file_system.h"
#include "fileio/apng_writer.h"

namespace {

constexpr int kIcoHeaderBytes = 22;  // the 6-byte header and one 16-byte directory entry

}  // namespace

bool ExportIco(const QString& path, const koru::CImage32& image)
{
    const int w = image.Width(), h = image.Height();
    if (w < 1 || h < 1 || w > kIcoMaxSide || h > kIcoMaxSide)
        return false;
    // The PNG under a name of its own in this process's private folder, read back whole.
    const QString folder = GetPrivateTempFolder();
    if (folder.isEmpty())
        return false;
    const QString pngPath = MakeUniquePath(folder + QStringLiteral("ico_image.png"));
    CFileBuffer png;
    const bool made = SavePng(pngPath, image) && png.Load(pngPath);
    RemoveFile(pngPath);
    if (!made || png.GetSize() <= 0 || png.GetSize() > INT32_MAX - kIcoHeaderBytes)
        return false;

    CByteBuffer header;
    header.AppendInt16(0);  // reserved
    header.AppendInt16(1);  // icon
    header.AppendInt16(1);  // one image
    header.AppendByte(w & 0xFF);  // 256 is stored as 0
    header.AppendByte(h & 0xFF);
    header.AppendByte(0);  // no colour table
    header.AppendByte(0);
    header.AppendInt16(1);   // planes
    header.AppendInt16(32);  // bits per pixel
    header.AppendInt32(uint32_t(png.GetSize()));
    header.AppendInt32(kIcoHeaderBytes);
    if (header.IsFailed() || header.GetLength() != uint64_t(kIcoHeaderBytes))
        return false;
    const int64_t total = kIcoHeaderBytes + png.GetSize();
    return SaveFileReplace(
        path,
        [&](const QString& newPath) {
            CFileStream file;
            if (!file.OpenWrite(newPath))
                return false;
            file.Write(header.GetData(), kIcoHeaderBytes);
            file.Write(png.GetData(), int32_t(png.GetSize()));
            file.Close();
            return !file.HasWriteError();
        },
        [total](const QString& newPath) { return GetFileSize(newPath) == total; });
}
