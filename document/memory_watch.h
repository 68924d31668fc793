#pragma once
// A scope that tells whether memory ran out inside it.

#include "core/util/memory.h"

// Watches the out-of-memory flag over a scope: lowered at the start, raised again at the end when it was up
// before or went up meanwhile.
class COutOfMemoryWatch {
public:
    COutOfMemoryWatch() : m_wasRaised(koru::IsOutOfMemory()) { koru::SetOutOfMemory(false); }
    ~COutOfMemoryWatch() { koru::SetOutOfMemory(m_wasRaised || koru::IsOutOfMemory()); }
    COutOfMemoryWatch(const COutOfMemoryWatch&) = delete;
    COutOfMemoryWatch& operator=(const COutOfMemoryWatch&) = delete;
    bool Failed() const { return koru::IsOutOfMemory(); }

private:
    bool m_wasRaised;
};
