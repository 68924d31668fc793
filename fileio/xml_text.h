#pragma once
// Parsing XML text from outside: the nesting is checked before TinyXML (whose parser recurses) sees it.

#include <QString>

#include <cstddef>
#include <string>

class TiXmlDocument;

// Parses size bytes of text (need not end in NUL) after the nesting check of the XML helpers. False, with a
// reason such as "XML part does not parse at line 12" (what names the text), when the nesting is too deep
// or TinyXML refuses it.
bool ParseXmlBuffer(TiXmlDocument& document, const char* text, size_t size, const char* what, QString* error);
// The whole file, at most maxBytes; false with a reason when it cannot be read, is empty, too large or
// does not parse.
bool ParseXmlFile(TiXmlDocument& document, const QString& path, size_t maxBytes, const char* what,
                  QString* error);
// Why a parse failed, for callers that make reasons of their own.
struct TXmlFault {
    enum EKind { kNone, kEmpty, kNested, kLine, kUnreadable, kTooLarge };
    EKind kind = kNone;
    int line = 0;  // kLine: TinyXML's row
};
bool ParseXmlBuffer(TiXmlDocument& document, const char* text, size_t size, TXmlFault& fault);
bool ParseXmlFile(TiXmlDocument& document, const QString& path, size_t maxBytes, TXmlFault& fault);
// The fault's English text, what naming the text ("XML part is too large").
QString XmlFaultText(const TXmlFault& fault, const char* what);

// The printed document (TinyXML's own layout) into the file through one stream, so that a failed write
// is seen; false when the file cannot be created or a write fails.
bool SaveXmlFile(const TiXmlDocument& document, const QString& path);
