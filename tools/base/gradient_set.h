#pragma once
// The user's gradient set: the gradients in display order and the index of the current one.

#include <vector>

#include "tools/base/gradient.h"

class CGradientSet {
public:
    std::vector<CGradient>& Gradients() { return m_gradients; }
    const std::vector<CGradient>& Gradients() const { return m_gradients; }
    int GetCount() const { return int(m_gradients.size()); }

    // The current index, held to the set (-1 while it is empty).
    int GetCurrentGradientIndex() const
    {
        if (m_gradients.empty())
            return -1;
        return m_current < 0 ? 0 : (m_current >= GetCount() ? GetCount() - 1 : m_current);
    }
    void SetCurrentGradientIndex(int index) { m_current = index; }
    // Null while the set is empty.
    CGradient* CurrentGradient()
    {
        const int i = GetCurrentGradientIndex();
        return i < 0 ? nullptr : &m_gradients[size_t(i)];
    }
    const CGradient* CurrentGradient() const { return const_cast<CGradientSet*>(this)->CurrentGradient(); }

private:
    std::vector<CGradient> m_gradients;
    int m_current = 0;
};
