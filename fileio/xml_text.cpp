#include "fileio/xml_text.h"

#include "core/util/file_stream.h"

#include <tinyxml.h>

#include <cstring>
#include <string>

bool XmlNestingWithin(const char* text, size_t size, int maxDepth)
{
    int depth = 0;
    size_t i = 0;
    auto skipTo = [&](const char* end) {
        const size_t n = std::strlen(end);
        while (i + n <= size && std::memcmp(text + i, end, n) != 0)
            ++i;
        i = i + n <= size ? i + n : size;
    };
    while (i < size) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        if (i + 4 <= size && std::memcmp(text + i, "<!--", 4) == 0) {
            i += 4;
            skipTo("-->");
            continue;
        }
        if (i + 9 <= size && std::memcmp(text + i, "<![CDATA[", 9) == 0) {
            i += 9;
            skipTo("]]>");
            continue;
        }
        const bool closing = i + 1 < size && text[i + 1] == '/';
        const bool special = i + 1 < size && (text[i + 1] == '?' || text[i + 1] == '!');
        // To the end of the tag, past quoted values.
        char quote = 0;
        size_t j = i + 1;
        for (; j < size; ++j) {
            const char c = text[j];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        const bool selfClosing = j < size && j > i && text[j - 1] == '/';
        if (!special) {
            if (closing) {
                if (depth > 0)
                    --depth;
            } else if (!selfClosing && ++depth > maxDepth) {
                return false;
            }
        }
        i = j + 1;
    }
    return true;
}

bool ParseXmlText(TiXmlDocument& document, const char* text, size_t size, const char* what, QString* error)
{
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!text || size == 0)
        return fail(QStringLiteral("%1 is empty").arg(what));
    if (!XmlNestingWithin(text, size))
        return fail(QStringLiteral("%1 does not parse: nested too deeply").arg(what));
    // TinyXML reads up to the first NUL.
    const std::string copy(text, size);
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
    return ParseXmlText(document, reinterpret_cast<const char*>(buffer.GetData()), size_t(buffer.GetSize()), what,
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
