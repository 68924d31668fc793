#pragma once
// The recorded strokes of a pen layer.

#include <vector>

#include "core/image/point.h"

class CLayer;

struct TPenStroke {
    std::vector<TPointD> points;
    double width = 1.0;
};

class CPenStrokes {
public:
    explicit CPenStrokes(CLayer* layer) : m_layer(layer) {}
    CPenStrokes(const CPenStrokes&) = delete;
    CPenStrokes& operator=(const CPenStrokes&) = delete;

    // The recorded strokes become a copy of src's.
    void Assign(const CPenStrokes& src)
    {
        if (&src != this)
            m_strokes = src.m_strokes;
    }
    // A time-sliced re-render is still running.
    bool IsRendering() const { return false; }

    CLayer* GetLayer() const { return m_layer; }
    std::vector<TPenStroke>& Strokes() { return m_strokes; }
    const std::vector<TPenStroke>& Strokes() const { return m_strokes; }

private:
    CLayer* m_layer = nullptr;  // not owned
    std::vector<TPenStroke> m_strokes;
};
