// Reads arbitrary bytes as the auto-save path file, and as the name of an auto-save folder or backup.
// fuzz-link: fileio brush brush_base document objects_base

#include <algorithm>

#include "fileio/auto_save_manager.h"
#include "fileio/document_backup.h"
#include "tests/fuzz/packed_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int64_t id = 0;
    (void)ParseAutoSaveId(QString::fromUtf8(reinterpret_cast<const char*>(data), int(std::min<size_t>(size, 64))), id);
    const QString path = WriteFuzzInput("auto_save_path.xml", data, size);
    if (path.isEmpty())
        return 0;
    (void)ReadAutoSavePathXml(path);
    return 0;
}
