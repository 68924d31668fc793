#pragma once
// A document's colour management: its settings, four ICC profile slots and the Little CMS transforms made
// from them. Display copies and export rows are converted; document pixels never are.
//
// Threads: everything runs on the thread that built the manager (the UI thread), except ApplyToImage, which
// the compositor's tile tasks call on one manager at once. Tasks only read transforms: a transform is created
// on the owner thread alone (the view update creates them all before its tasks run), and deleted only by
// RebuildTransforms and the destructor while no task runs. A conversion that finds its transform missing
// converts nothing and sets that kind's failure flag (atomic).

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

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
    // Profile slots: the built-in sRGB profile (the display destination without a monitor profile), the
    // monitor profile, the CMYK profile and the document's RGB working profile.
    enum : int { kSlotBuiltIn = 0, kSlotMonitor = 1, kSlotCmyk = 2, kSlotRgb = 3, kSlotCount = 4 };
    // Transform kinds: RGB to display, RGB to CMYK (16 bits per ink), CMYK to display.
    enum : int { kTransformDisplay = 0, kTransformRgbToCmyk = 1, kTransformCmykToDisplay = 2, kTransformCount = 3 };
    // The kinds ClassifyProfile tells.
    enum : int { kProfileKindRgb = 0, kProfileKindCmyk = 1 };
    // The most profile bytes handed to Little CMS from any source.
    static constexpr int kMaxProfileBytes = 64 << 20;

    // Defaults; the built-in sRGB profile of slot 0 is made on first need.
    CColorManager();
    ~CColorManager();
    CColorManager(const CColorManager&) = delete;
    CColorManager& operator=(const CColorManager&) = delete;

    // ---- Settings (a change of intent, black point or monitor choice reaches the transforms through
    // RebuildTransforms) ----
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool on) { m_enabled = on; }
    bool IsCmykView() const { return m_cmykView; }
    void SetCmykView(bool on) { m_cmykView = on; }
    // 0..3 as the constants above; any other value converts as perceptual.
    int GetIntent() const { return m_intent; }
    void SetIntent(int intent) { m_intent = intent; }
    bool GetBlackPointCompensation() const { return m_blackPoint; }
    bool IsBlackPointCompensation() const { return m_blackPoint; }
    void SetBlackPointCompensation(bool on) { m_blackPoint = on; }
    bool UseMonitorProfile() const { return m_useMonitorProfile; }
    void SetUseMonitorProfile(bool on) { m_useMonitorProfile = on; }

    // The Little CMS intent of a program intent, and the flags every transform is made with.
    static int LcmsIntent(int intent);
    uint32_t TransformFlags() const;

    // ---- Profiles ----
    // Opens the bytes and, when they form a profile, replaces the slot's profile with it and clears the
    // failure flags. False, with the slot as it was, for a slot outside 0..3, no bytes, more than
    // kMaxProfileBytes or bytes that do not open. Existing transforms stay.
    bool SetProfileFromMemory(int slot, const void* data, int size);
    bool LoadMonitorProfile(const void* data, int size) { return SetProfileFromMemory(kSlotMonitor, data, size); }
    bool LoadCmykProfile(const void* data, int size) { return SetProfileFromMemory(kSlotCmyk, data, size); }
    bool LoadRgbProfile(const void* data, int size) { return SetProfileFromMemory(kSlotRgb, data, size); }
    // Closes the slot's profile and empties its bytes and description; a slot outside 0..3 is ignored.
    void ClearProfileSlot(int slot);
    void ClearCmykProfile() { ClearProfileSlot(kSlotCmyk); }
    void ClearRgbProfile() { ClearProfileSlot(kSlotRgb); }
    // Slot 0 gets a new built-in sRGB profile.
    void ResetBuiltInProfile();

    bool HasRgbProfile() const { return m_profiles[kSlotRgb] != nullptr; }
    bool HasCmykProfile() const { return m_profiles[kSlotCmyk] != nullptr; }
    bool HasMonitorProfile() const { return m_profiles[kSlotMonitor] != nullptr; }
    // Slot 1 or slot 0 holds a profile.
    bool HasDisplayProfile() const;
    std::string GetRgbProfileName() const { return m_names[kSlotRgb]; }
    std::string GetCmykProfileName() const { return m_names[kSlotCmyk]; }
    // The description of the display destination.
    std::string GetDisplayProfileName() const;
    std::string DisplayProfileName() const { return GetDisplayProfileName(); }
    std::string RgbProfileName() const { return GetRgbProfileName(); }
    std::string CmykProfileName() const { return GetCmykProfileName(); }
    // The bytes each profile was opened from (empty for the built-in one).
    const QByteArray& GetRgbProfileBytes() const { return m_bytes[kSlotRgb]; }
    const QByteArray& GetCmykProfileBytes() const { return m_bytes[kSlotCmyk]; }
    const QByteArray& GetMonitorProfileBytes() const { return m_bytes[kSlotMonitor]; }
    const QByteArray& MonitorProfileData() const { return GetMonitorProfileBytes(); }
    // The slot of the display destination: the monitor's when it is used and loaded, else the built-in one.
    int DisplaySlot() const;

    // ---- Transforms ----
    // Creates the transform of that kind when it is missing and its profiles are there; an existing one is
    // never replaced. Only on the owner thread: elsewhere nothing is created.
    void EnsureTransform(int kind);
    // Ensures kinds 1 and 2; true when both exist.
    bool CreateTransforms();
    // Ensures kind 0; true when it exists.
    bool HasDisplayTransform();
    bool PrepareDisplayTransform() { return HasDisplayTransform(); }
    // Ensures kinds 0, 1 and 2 in this order.
    void CreateAllTransforms();
    // Deletes every transform, clears the failure flags, then creates every transform that can be made.
    void RebuildTransforms();
    void ResetTransforms() { RebuildTransforms(); }
    // The transform of that kind exists (nothing is created).
    bool HasTransform(int kind) const;
    // A conversion found that kind's transform missing; it is skipped until a rebuild or a new profile.
    bool HasTransformFailed(int kind) const;

    // Copies the other's settings and the profiles it holds (a slot empty there stays as it is here), then
    // rebuilds.
    void CopyFrom(const CColorManager& other);
    // This manager made the other's exact copy: its flags, and in slots 1..3 its profile or, where it has
    // none, an empty slot; then rebuilds. Slot 0 stays. Used to undo live edits from a snapshot.
    void RestoreFrom(const CColorManager& other);

    // ---- Conversions ----
    // While enabled and the display transform exists: converts the image's colour in place for display,
    // through the CMYK soft proof when the CMYK view is on and its transforms exist. Alpha is never changed.
    // Safe from several threads at once on transforms made beforehand. Images of 512 x 512 pixels or more
    // convert in bands of rows on the parallel-for.
    void ApplyToImage(koru::CImage32& image);
    // count RGB triples to count C, M, Y, K quads of 16-bit values, for the CMYK export; the output stays
    // untouched without the display transform, without the CMYK view or without the RGB-to-CMYK transform.
    void TransformRgbToCmyk(const uint8_t* rgb, uint16_t* cmyk, unsigned count);

    // ---- Embedded profiles (hostile input) ----
    // The profile of a JPEG file's ICC APP2 segments into slot 3; on success the transforms are rebuilt and
    // colour management is enabled when the display transform exists.
    void ReadJpegIccProfile(const QString& path);
    // The same for a PNG file's "iCCP" chunk; true when such a chunk was found (also when it is ignored).
    bool ReadPngIccProfile(const QString& path);

    // Opens the bytes: an RGB profile gives kind 0, a CMYK profile kind 1 and true; description is set
    // whenever they open. False, with kind unchanged, for another colour space or bytes that do not open.
    static bool ClassifyProfile(const void* data, int size, int& kind, std::string& description);

private:
    bool OnOwnerThread() const { return std::this_thread::get_id() == m_owner; }
    // Slot 0's built-in profile, made now when it is still due; the slot's handle (may be null).
    void* Profile(int slot) const;
    void CloseSlot(int slot);
    void DeleteTransforms();
    void* Transform(int kind) const { return m_transforms[kind].load(std::memory_order_acquire); }
    bool LoadEmbeddedRgbProfile(const void* data, int size);

    bool m_enabled = false;
    bool m_cmykView = false;
    int m_intent = kIntentPerceptual;
    bool m_blackPoint = true;
    bool m_useMonitorProfile = true;
    std::atomic<void*> m_transforms[kTransformCount] = {};
    // Little CMS handles by slot; slot 0's built-in profile is made by Profile() while m_builtInDue is set.
    mutable void* m_profiles[kSlotCount] = {};
    mutable std::string m_names[kSlotCount];
    mutable bool m_builtInDue = true;
    QByteArray m_bytes[kSlotCount];
    std::atomic<bool> m_transformFailed[kTransformCount] = {};
    std::thread::id m_owner;
};

// The profile's description (a Little CMS profile handle), up to 255 bytes; empty for null.
std::string GetProfileDescription(void* profile);
// CColorManager::ClassifyProfile as a free function: kind 0 RGB, 1 CMYK.
inline bool ProbeIccProfile(const void* data, int size, int& kind, std::string& description)
{
    return CColorManager::ClassifyProfile(data, size, kind, description);
}
