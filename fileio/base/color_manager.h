#pragma once
// A document's colour-management settings and profiles.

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

private:
    bool m_enabled = false;
    bool m_cmykView = false;
    int m_intent = kIntentPerceptual;
    bool m_blackPointCompensation = true;
};
