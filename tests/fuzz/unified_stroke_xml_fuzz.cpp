// Parses arbitrary bytes as XML and reads every element as a unified brush's stroke layer and as an input
// control, as the brush XML does, then writes the layer back and reads that again.
// fuzz-link: fileio brush brush_base
#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "brush/base/unified_params.h"
#include "core/util/xml_attributes.h"
#include "fileio/brush_xml.h"

namespace {

void ReadAll(const TiXmlElement* e, int depth)
{
    for (; e && depth < 6; e = e->NextSiblingElement()) {
        TUnifiedBrushParams block;
        ReadUnifiedStrokeXml(e, block);
        TInputControl control;
        ReadInputControlXml(e, control);
        (void)EvaluateControl(control, 0.5, 0.25);
        for (const TBrushTip& tip : block.tips)
            (void)tip.path.outline.GetBounds();
        TiXmlElement out("uStroke");
        WriteUnifiedStrokeXml(&out, block);
        TUnifiedBrushParams again;
        ReadUnifiedStrokeXml(&out, again);
        ReadAll(e->FirstChildElement(), depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    TiXmlDocument doc;
    if (ParseXmlText(doc, text))
        ReadAll(doc.RootElement(), 0);
    return 0;
}
