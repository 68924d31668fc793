#pragma once
// The controls of the two transform bars below the document area as the application context reads and sets
// them: the free bar (interpolation, anchor, perspective) and the mesh bar (interpolation, divisions, the
// symmetry and lock boxes). The user interface's bars implement them.

class CTransformBarControls {
public:
    virtual ~CTransformBarControls() = default;
    // Interpolation combo: 0 nearest, 1 bilinear, 2 bicubic.
    virtual void setInterpolationEnabled(bool on) = 0;
    virtual void setInterpolation(int index) = 0;
    virtual int interpolation() const = 0;
    virtual bool isBarVisible() const = 0;
    // Shown and refreshed (the angle label), or hidden.
    virtual void showBar() = 0;
    virtual void hideBar() = 0;
};

class CTransformFreeBarControls : public CTransformBarControls {
public:
    // Anchor combo: 0 "Fix Center", 1 "Fix Diagonal".
    virtual void setAnchor(int index) = 0;
    virtual int anchor() const = 0;
    virtual void setPerspective(bool on) = 0;
    virtual bool perspective() const = 0;
};

class CTransformMeshBarControls : public CTransformBarControls {
public:
    // The division combos' indices; the mesh has index + 2 points that way.
    virtual void setDivisionsEnabled(bool on) = 0;
    virtual int columnIndex() const = 0;
    virtual int rowIndex() const = 0;
    virtual void setSymmetry(bool leftRight, bool topBottom) = 0;
    virtual bool symmetryLeftRight() const = 0;
    virtual bool symmetryTopBottom() const = 0;
    virtual void setLock(bool on) = 0;
    virtual bool lock() const = 0;
};
