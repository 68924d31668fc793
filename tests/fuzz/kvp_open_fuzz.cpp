// Opens arbitrary bytes as a packed document: the extract, the size check and the full read with pixels,
// then a merge of the same file into the result and a read that reuses its layers.
// fuzz-link: fileio brush brush_base document objects_base

#include "document/document.h"
#include "fileio/load_options.h"
#include "fileio/packed_document.h"
#include "tests/fuzz/packed_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = WriteFuzzInput("open.kvp", data, size);
    if (path.isEmpty())
        return 0;
    (void)CheckPackedSize(path);
    TDocumentContext context;
    CDocument doc(context);
    TLoadOptions load;
    if (!doc.OpenKVP(path, load, nullptr))
        return 0;
    TLoadOptions merge;
    merge.merge = true;
    (void)doc.OpenKVP(path, merge, nullptr);
    TLoadOptions reuse;
    reuse.reuseLayers = true;
    reuse.refreshDerived = false;
    (void)doc.OpenKVP(path, reuse, nullptr);
    return 0;
}
