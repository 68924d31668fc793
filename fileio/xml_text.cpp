#include "fileio/xml_text.h"

#include "core/util/file_stream.h"
#include "core/util/xml_attributes.h"

#include <tinyxml.h>

#include <string>

bool ParseXmlBuffer(TiXmlDocument& document, const char* text, size_t size, const char* what, QString* error)
{
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!text || size == 0)
        return fail(QStringLiteral("%1 is empty").arg(what));
    // TinyXML reads up to the first NUL, and a few bytes past it on a cut UTF-8 sequence.
    const std::string copy = PaddedXmlText(text, size);
    if (!XmlNestingWithin(copy.c_str()))
        return fail(QStringLiteral("%1 does not parse: nested too deeply").arg(what));
    document.Parse(copy.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    if (document.Error())
        return fail(QStringLiteral("%1 does not parse at line %2").arg(what).arg(document.ErrorRow()));
    return true;
}

bool ParseXmlFile(TiXmlDocument& document, const QString& path, size_t maxBytes, const char* what,
                  QString* error)
{
    CFileBuffer buffer;
    if (!buffer.Load(path)) {
        if (error)
            *error = QStringLiteral("%1 cannot be read").arg(what);
        return false;
    }
    if (uint64_t(buffer.GetSize()) > maxBytes) {
        if (error)
            *error = QStringLiteral("%1 is too large").arg(what);
        return false;
    }
    return ParseXmlBuffer(document, reinterpret_cast<const char*>(buffer.GetData()), size_t(buffer.GetSize()), what,
                        error);
}

bool SaveXmlFile(const TiXmlDocument& document, const QString& path)
{
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    document.Accept(&printer);
    const size_t size = printer.Size();
    if (size > size_t(INT32_MAX))
        return false;
    CFileStream stream;
    if (!stream.OpenWrite(path))
        return false;
    stream.WriteBytes(printer.CStr(), int32_t(size));
    stream.Close();
    return !stream.HasWriteError();
}
