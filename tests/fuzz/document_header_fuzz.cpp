// The header read of a document XML part over arbitrary text.
// fuzz-link: fileio brush brush_base document objects_base

#include "fileio/document_xml.h"
#include "fileio/load_options.h"
#include "tests/fuzz/packed_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = WriteFuzzInput("header.kvi", data, size);
    if (path.isEmpty())
        return 0;
    TDocumentHeader header;
    (void)ReadDocumentHeader(header, path);
    return 0;
}
