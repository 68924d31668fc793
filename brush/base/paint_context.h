#pragma once
// The application's drawing state with the brush engine; every document keeps a pointer to it.

class CPaintContext {
public:
    CPaintContext() = default;
    CPaintContext(const CPaintContext&) = delete;
    CPaintContext& operator=(const CPaintContext&) = delete;
};
