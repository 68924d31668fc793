// Reads arbitrary bytes as the auto-save path file.
// fuzz-link: fileio brush brush_base document objects_base

#include "fileio/document_backup.h"
#include "tests/fuzz/packed_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = WriteFuzzInput("auto_save_path.xml", data, size);
    if (path.isEmpty())
        return 0;
    (void)ReadAutoSavePathXml(path);
    return 0;
}
