#pragma once
// The changed area of a document's canvas: the view marks every changed rectangle, the navigator reads
// the union and empties it.

#include "core/image/rect.h"

class CDocument;

class CCompositeCache {
public:
    explicit CCompositeCache(CDocument* document) : m_document(document) {}
    CCompositeCache(const CCompositeCache&) = delete;
    CCompositeCache& operator=(const CCompositeCache&) = delete;

    CDocument* GetDocument() const { return m_document; }
    // Follows the canvas size, which MarkAllDirty covers.
    void Resize(int width, int height)
    {
        m_width = width;
        m_height = height;
    }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    void MarkDirty(int x, int y, int w, int h) { m_dirty.Unite(TRect(x, y, w, h)); }
    void MarkAllDirty() { MarkDirty(0, 0, m_width, m_height); }
    // Its reader empties it with SetEmpty.
    TRect& Dirty() { return m_dirty; }
    const TRect& Dirty() const { return m_dirty; }

private:
    CDocument* m_document = nullptr;  // not owned
    int m_width = 0;
    int m_height = 0;
    TRect m_dirty;
};
