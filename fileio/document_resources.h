#pragma once
// Native documents read as resources without showing them: the header and a display title for choosers,
// every layer as the tips of a bitmap brush, the first layer as an 8-bit texture. Each loader reads into a
// document of its own on a private set of the shared objects, deleted before it returns; the temporary XML
// lives in the process's private folder and is removed in every outcome.

#include <QString>

#include "core/image/image.h"

struct TDocumentHeader;
struct TTipImageSet;

// Canvas size, resolution, layer count and page guides of a .kvp; false when its XML part cannot be read.
bool ReadPackedDocumentHeader(const QString& path, TDocumentHeader& header);
// The title in the user's language from the layer names: the text after languageMarker in the last name
// holding it, else after fallbackMarker, else the first layer's name; empty when the file cannot be read.
QString GetDocumentTitle(const QString& path, const QString& languageMarker, const QString& fallbackMarker);
// Each 1-, 8- or 32-bit layer with content, in list order, into the next slot from 0 (cropped to its content
// unless the brush kind is the roller, 18); each tip remembers the path and its layer index. True when at
// least one layer became a tip.
bool LoadDocumentAsTipImages(TTipImageSet& set, const QString& path, int brushKind);
// The document's first layer, which must be 8-bit, into image at its size.
bool LoadDocumentFirstLayer8(const QString& path, koru::CImage8& image);
