/*
 * Reads XML text from memory or from a file into a TinyXML document, and prints a document back to
 * disk. Loading a file ends in the buffer parser, which refuses empty text, then deep nesting, and
 * only then hands the text to TinyXML. A failure is recorded as a TXmlFault; the forms that take
 * an error string call the TXmlFault forms and put the fault into words.
 */
#include "fileio/xml_text.h"

#include "core/util/file_stream.h"
#include "core/util/xml_attributes.h"

#include <tinyxml.h>

#include <string>

bool ParseXmlBuffer(TiXmlDocument& document, const char* text, size_t size, TXmlFault& fault)
{
    auto fail = [&](TXmlFault::EKind kind, int line = 0) {
        fault.kind = kind;
        fault.line = line;
        return false;
    };
    // A caller may reuse one fault, so it is cleared first; after a success its kind is kNone.
    fault = TXmlFault();
    if (!text || size == 0)
        return fail(TXmlFault::kEmpty);
    // TinyXML reads up to the first NUL, and a few bytes past it on a cut UTF-8 sequence.
    const std::string copy = PaddedXmlText(text, size);
    // The check and the parser read the same copy, so the depth checked is the depth TinyXML
    // meets.
    if (!XmlNestingWithin(copy.c_str()))
        return fail(TXmlFault::kNested);
    document.Parse(copy.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    if (document.Error())
        return fail(TXmlFault::kLine, document.ErrorRow());
    return true;
}

bool ParseXmlFile(TiXmlDocument& document, const QString& path, size_t maxBytes, TXmlFault& fault)
{
    fault = TXmlFault();
    CFileBuffer buffer;
    if (!buffer.Load(path)) {
        fault.kind = TXmlFault::kUnreadable;
        return false;
    }
    // A file of exactly maxBytes still passes.
    if (uint64_t(buffer.GetSize()) > maxBytes) {
        fault.kind = TXmlFault::kTooLarge;
        return false;
    }
    return ParseXmlBuffer(document, reinterpret_cast<const char*>(buffer.GetData()), size_t(buffer.GetSize()), fault);
}

QString XmlFaultText(const TXmlFault& fault, const char* what)
{
    switch (fault.kind) {
    case TXmlFault::kNone:
        return QString();
    case TXmlFault::kEmpty:
        return QStringLiteral("%1 is empty").arg(what);
    case TXmlFault::kNested:
        return QStringLiteral("%1 does not parse: nested too deeply").arg(what);
    case TXmlFault::kLine:
        return QStringLiteral("%1 does not parse at line %2").arg(what).arg(fault.line);
    case TXmlFault::kUnreadable:
        return QStringLiteral("%1 cannot be read").arg(what);
    case TXmlFault::kTooLarge:
        return QStringLiteral("%1 is too large").arg(what);
    }
    return QString();
}

// error may be null. It is left as it was on success, so the return value decides, not the text.
bool ParseXmlBuffer(TiXmlDocument& document, const char* text, size_t size, const char* what, QString* error)
{
    TXmlFault fault;
    if (ParseXmlBuffer(document, text, size, fault))
        return true;
    if (error)
        *error = XmlFaultText(fault, what);
    return false;
}

bool ParseXmlFile(TiXmlDocument& document, const QString& path, size_t maxBytes, const char* what,
                  QString* error)
{
    TXmlFault fault;
    if (ParseXmlFile(document, path, maxBytes, fault))
        return true;
    if (error)
        *error = XmlFaultText(fault, what);
    return false;
}

bool SaveXmlFile(const TiXmlDocument& document, const QString& path)
{
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    document.Accept(&printer);
    const size_t size = printer.Size();
    // WriteBytes gets a 32-bit count. The test comes before OpenWrite, so a document too long for
    // it leaves the file at path untouched.
    if (size > size_t(INT32_MAX))
        return false;
    CFileStream stream;
    if (!stream.OpenWrite(path))
        return false;
    stream.WriteBytes(printer.CStr(), int32_t(size));
    stream.Close();
    return !stream.HasWriteError();
}
