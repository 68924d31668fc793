// Reads arbitrary bytes as a packed document for a chooser: its header and its display title.
// fuzz-link: fileio brush brush_base document objects_base

#include "fileio/document_resources.h"
#include "fileio/load_options.h"
#include "tests/fuzz/packed_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = WriteFuzzInput("resource.kvp", data, size);
    if (path.isEmpty())
        return 0;
    TDocumentHeader header;
    (void)ReadPackedDocumentHeader(path, header);
    (void)GetDocumentTitle(path, QStringLiteral("ja:"), QStringLiteral("en:"));
    return 0;
}
