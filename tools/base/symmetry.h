#pragma once
// Symmetry: a point's copies mirrored across the canvas's centre line, rotated about its centre (with
// mirrored copies between them), or repeated over a grid of cells with one ring of cells around it.

#include <vector>

#include "core/image/point.h"

class CSymmetry {
public:
    enum : int { kOff = 0, kMirror = 1, kRotation = 2, kGrid = 3 };

    int mode = kOff;
    int axis = 0;        // mirror: 0 left and right, 1 top and bottom
    int count = 2;       // rotation: copies; taken as at least 1
    bool alternate = false;  // rotation: a mirrored copy between the rotated ones
    int cols = 2;        // grid: cells across and down; taken as at least 1
    int rows = 2;
    bool stagger = false;  // grid: copies in columns of the other parity half a cell up

    // Mirror 2; rotation n, or 2n with alternate; grid (cols + 2) x (rows + 2); off 1.
    int GetCopyCount() const;
    // Moves (x, y) to copy k on a w x h canvas; the grid's cells are counted from the reference point's.
    void Apply(double& x, double& y, int k, int w, int h, const TPointD& reference) const;
    // Every point of the list (or of every list) to copy k; the reference is taken by value, before any
    // point moves.
    void ApplyToPoints(std::vector<TPointD>& points, int k, int w, int h, TPointD reference) const;
    void ApplyToList(std::vector<TPointD>& points, int k, int w, int h, TPointD reference) const
    {
        ApplyToPoints(points, k, w, h, reference);
    }
    void ApplyToPolylines(std::vector<std::vector<TPointD>>& polylines, int k, int w, int h,
                          TPointD reference) const;
    // The grid's columns and rows, each cut into 1..16.
    void SetGrid(int columns, int rowCount);
    // The grid kind's extra flag: the staggered columns.
    void SetGridFlag(bool flag) { stagger = flag; }
};
