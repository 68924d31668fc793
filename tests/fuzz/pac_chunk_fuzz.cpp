// ReadPacChunk, CopyPacChunk and the verify walk over a chunk file. Byte 0 of the input is the offset
// of the first chunk header within the rest, which is the file.
// fuzz-link: fileio

#include "core/util/file_system.h"
#include "fileio/pac_chunk.h"

#include <cstdio>
#include <cstdlib>

namespace {

const QString& InputPath()
{
    static const QString path = GetPrivateTempFolder() + QStringLiteral("input.pac");
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || InputPath().isEmpty())
        return 0;
    FILE* f = OpenFileW(InputPath(), "wb");
    if (!f)
        return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);

    CPacReader reader;
    if (!reader.Open(InputPath()))
        return 0;
    reader.SetChunkStart(data[0]);
    static const char* const kNames[] = {"layer0img", "thumb", "_Property_", "missing"};
    for (const char* name : kNames) {
        TPacChunkHeader header;
        void* payload = nullptr;
        if (ReadPacChunk(reader, name, header, payload) && payload) {
            // The whole buffer must be there.
            volatile uint8_t sum = 0;
            for (uint32_t i = 0; i < header.unpackedSize; i += 4096)
                sum ^= static_cast<const uint8_t*>(payload)[i];
            (void)sum;
        }
        std::free(payload);
    }
    CFileStream copy;
    if (OpenChunkWriter(copy, GetPrivateTempFolder() + QStringLiteral("copy.pac"))) {
        CopyPacChunk(reader, "layer0img", "layer1img", copy);
        CopyPacChunk(reader, "thumb", "thumb", copy);
        CloseChunkWriter(copy);
    }
    reader.Close();
    VerifyPacChunkFile(InputPath(), data[0]);
    return 0;
}
