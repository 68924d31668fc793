#pragma once
// The application's drawing state with the brush engine; every document keeps a pointer to it.

#include <cstdint>

class CPaintContext {
public:
    CPaintContext() = default;
    CPaintContext(const CPaintContext&) = delete;
    CPaintContext& operator=(const CPaintContext&) = delete;

    // ---- Layer commands (paint_context.h) ----
    // The foreground colour (ARGB) with alpha forced to 255.
    uint32_t ForeColor() const { return m_foreColor | 0xFF000000u; }
    void SetForeColor(uint32_t colour) { m_foreColor = colour; }
    // The mean of the foreground's red, green and blue is below 128.
    bool IsForeDark() const
    {
        const uint32_t c = m_foreColor;
        return ((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) < 3 * 128;
    }

    // ---- Magic wand (the wand tool bar fills them in) ----
    // Tolerance 1..254 of the wand's colour test ("tool/wandThre").
    int GetWandTolerance() const { return m_wandTolerance; }
    void SetWandTolerance(int tolerance) { m_wandTolerance = tolerance; }
    // The wand's "Close the gap" width: 2, 4, 8, 12 or 15 pixels, 0 while the option is off.
    int GetWandGapWidth() const { return m_wandGapWidth; }
    void SetWandGapWidth(int width) { m_wandGapWidth = width; }

    // ---- Bucket fill (the "BucketBar" tool bar fills them in) ----
    // Reference 0 "Canvas", 1 "Active Layer".
    int GetBucketReference() const { return m_bucketReference; }
    void SetBucketReference(int reference) { m_bucketReference = reference; }
    // Tolerance 1..254 ("tool/bucketThre").
    int GetBucketTolerance() const { return m_bucketTolerance; }
    void SetBucketTolerance(int tolerance) { m_bucketTolerance = tolerance; }
    // "Bucket Erase": fill with transparency.
    bool GetBucketErase() const { return m_bucketErase; }
    void SetBucketErase(bool on) { m_bucketErase = on; }
    // "Anti-aliasing" ("tool/bucketAA").
    bool GetBucketAntialias() const { return m_bucketAntialias; }
    void SetBucketAntialias(bool on) { m_bucketAntialias = on; }
    // Expand -3..3 pixels ("tool/bucketExtend").
    int GetBucketExpand() const { return m_bucketExpand; }
    void SetBucketExpand(int pixels) { m_bucketExpand = pixels; }
    // "Close the gap" width: 2, 4, 8, 12 or 15 pixels, 0 while off ("tool/BucketLeakChk", "tool/BucketLeakCmbIdx").
    int GetBucketGapWidth() const { return m_bucketGapWidth; }
    void SetBucketGapWidth(int width) { m_bucketGapWidth = width; }
    // Filling while dragging.
    bool GetBucketDragFill() const { return m_bucketDragFill; }
    void SetBucketDragFill(bool on) { m_bucketDragFill = on; }

private:
    uint32_t m_foreColor = 0xFF000000u;
    int m_wandTolerance = 1;
    int m_wandGapWidth = 0;
    int m_bucketReference = 0;
    int m_bucketTolerance = 1;
    bool m_bucketErase = false;
    bool m_bucketAntialias = true;
    int m_bucketExpand = 0;
    int m_bucketGapWidth = 0;
    bool m_bucketDragFill = true;
};
