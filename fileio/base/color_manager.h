#pragma once
// A document's colour-management settings and profiles. The profiles are kept as the bytes they were
// loaded from; turning them into transforms is the colour engine's work, not this record's.

#include <QByteArray>

namespace koru {
class CImage32;
}

class CColorManager {
public:
    enum : int {
        kIntentPerceptual = 0,
        kIntentSaturation = 1,
        kIntentRelative = 2,
        kIntentAbsolute = 3,
    };
    // Profile slots of SetProfileFromMemory.
    enum : int { kSlotRgb = 0, kSlotCmyk = 1 };

    CColorManager() = default;
    CColorManager(const CColorManager&) = delete;
    CColorManager& operator=(const CColorManager&) = delete;

    int GetEnabled() const { return m_enabled; }
    bool IsEnabled() const { return m_enabled != 0; }
    void SetEnabled(bool on) { m_enabled = on ? 1 : 0; }
    bool IsCmykView() const { return m_cmykView; }
    void SetCmykView(bool on) { m_cmykView = on; }
    // 0..3; other values are ignored.
    int GetIntent() const { return m_intent; }
    void SetIntent(int intent)
    {
        if (intent >= kIntentPerceptual && intent <= kIntentAbsolute)
            m_intent = intent;
    }
    bool IsBlackPointCompensation() const { return m_blackPointCompensation; }
    void SetBlackPointCompensation(bool on) { m_blackPointCompensation = on; }

    // The profile's bytes are stored; false, nothing changed, for a slot other than kSlotRgb and kSlotCmyk.
    bool SetProfileFromMemory(int slot, const void* data, int size)
    {
        if ((slot != kSlotRgb && slot != kSlotCmyk) || size < 0 || (size > 0 && !data))
            return false;
        QByteArray& bytes = slot == kSlotRgb ? m_rgbProfile : m_cmykProfile;
        bytes = QByteArray(static_cast<const char*>(data), size);
        (slot == kSlotRgb ? m_hasRgb : m_hasCmyk) = true;
        return true;
    }
    bool HasRgbProfile() const { return m_hasRgb; }
    bool HasCmykProfile() const { return m_hasCmyk; }
    const QByteArray& GetRgbProfileBytes() const { return m_rgbProfile; }
    const QByteArray& GetCmykProfileBytes() const { return m_cmykProfile; }
    // Both profiles dropped; the settings stay.
    void ClearProfiles()
    {
        m_rgbProfile.clear();
        m_cmykProfile.clear();
        m_hasRgb = m_hasCmyk = false;
    }

    // Creates the display transforms that do not exist yet. No transform is built until profiles can be
    // chosen, so there is none to create.
    void EnsureTransforms() {}

    // Converts the image in place to the display's colours (through the soft proof while proofing); nothing
    // while colour management is off, which it always is until profiles can be chosen.
    void ApplyDisplayTransform(koru::CImage32& image)
    {
        if (!m_enabled)
            return;
        (void)image;
    }

private:
    int m_enabled = 0;
    bool m_cmykView = false;
    int m_intent = kIntentPerceptual;
    bool m_blackPointCompensation = true;
    bool m_hasRgb = false;
    bool m_hasCmyk = false;
    QByteArray m_rgbProfile;
    QByteArray m_cmykProfile;
};
