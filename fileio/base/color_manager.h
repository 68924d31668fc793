#pragma once
// A document's colour-management settings and profiles.

namespace koru {
class CImage32;
}

class CColorManager {
public:
    enum : int { kIntentPerceptual = 0 };

    CColorManager() = default;
    CColorManager(const CColorManager&) = delete;
    CColorManager& operator=(const CColorManager&) = delete;

    bool IsEnabled() const { return m_enabled; }
    bool IsCmykView() const { return m_cmykView; }
    int GetIntent() const { return m_intent; }
    bool IsBlackPointCompensation() const { return m_blackPointCompensation; }

    // Converts the image in place to the display's colours (through the soft proof while proofing); nothing
    // while colour management is off, which it always is until profiles can be chosen.
    void ApplyDisplayTransform(koru::CImage32& image)
    {
        if (!m_enabled)
            return;
        (void)image;
    }

private:
    bool m_enabled = false;
    bool m_cmykView = false;
    int m_intent = kIntentPerceptual;
    bool m_blackPointCompensation = true;
};
