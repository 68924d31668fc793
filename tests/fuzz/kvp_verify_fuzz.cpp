// The checks a save runs on its packed file, over arbitrary bytes.
// fuzz-link: fileio brush brush_base document objects_base

#include "fileio/packed_document.h"
#include "tests/fuzz/packed_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = WriteFuzzInput("verify.kvp", data, size);
    if (path.isEmpty())
        return 0;
    (void)CheckPackedSize(path);
    (void)VerifyPackedDocument(path);
    CDocument::TFileIdentity identity;
    (void)ReadFileIdentity(path, identity);
    return 0;
}
