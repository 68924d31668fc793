/*
 * Converts pixels between ICC colour spaces with Little CMS and keeps the profiles and transforms
 * this needs. Profile bytes, given directly or pulled from a JPEG or PNG file, pass through
 * SetProfileFromMemory into a slot. EnsureTransform pairs two slots into a cached transform, and
 * ApplyToImage and TransformRgbToCmyk run pixels through it. A cached transform is never replaced
 * in place, so a new profile or intent reaches it only through RebuildTransforms. The failure
 * flags are kept per kind: conversions test them before working, and SetProfileFromMemory and
 * RebuildTransforms clear them.
 */
#include "fileio/base/color_manager.h"

#include <lcms2.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/image/image.h"
#include "core/image/rect.h"
#include "core/image/rgb_rows.h"
#include "core/util/byte_buffer.h"
#include "core/util/file_stream.h"
#include "core/util/file_system.h"
#include "core/util/parallel_for.h"
#include "core/util/zlib_helpers.h"

namespace {

// Compressed iCCP data beyond this cannot inflate to an acceptable profile: the chunk is ignored unread.
constexpr int64_t kColorManagerMaxIccpChunk = int64_t(CColorManager::kMaxProfileBytes) + (1 << 20);

bool ColorManagerSlotValid(int slot) { return slot >= 0 && slot < CColorManager::kSlotCount; }
bool ColorManagerKindValid(int kind) { return kind >= 0 && kind < CColorManager::kTransformCount; }

cmsHPROFILE ColorManagerOpen(const void* data, int size)
{
    // The size is checked while still signed, so the cast to cmsUInt32Number below cannot turn a
    // negative size into a huge one.
    if (!data || size <= 0 || size > CColorManager::kMaxProfileBytes)
        return nullptr;
    return cmsOpenProfileFromMem(data, cmsUInt32Number(size));
}

uint16_t ColorManagerBE16(const uint8_t* b) { return uint16_t((b[0] << 8) | b[1]); }
uint32_t ColorManagerBE32(const uint8_t* b)
{
    // Each byte is widened before its shift: b[0] promoted to plain int would overflow on << 24
    // from 0x80 upwards. The bytes 00 00 01 02 give 258.
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

// Rows y0 .. y1 - 1 of r through the display transform, or through the two of the soft proof when display
// is null; alpha stays. Each row is packed to RGB, converted, and written back.
struct TColorRowJob {
    koru::CImage32* image;
    TRect r;
    int y0, y1;
    cmsHTRANSFORM display, toCmyk, fromCmyk;

    void Run() const
    {
        const size_t w = size_t(r.w);
        // The buffers hold one row and belong to this call, so bands running at once share only
        // the transforms and the image, in which each writes its own rows. When an allocation
        // fails, the rows keep their colours.
        std::unique_ptr<uint8_t[]> in(new (std::nothrow) uint8_t[w * 3]);
        std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[w * 3]);
        std::unique_ptr<uint16_t[]> cmyk(display ? nullptr : new (std::nothrow) uint16_t[w * 4]);
        if (!in || !out || (!display && !cmyk))
            return;
        uint8_t* const inRow = in.get();
        uint8_t* const outRow = out.get();
        for (int y = y0; y < y1; ++y) {
            uint32_t* row = image->PixelAddress(r.x, y);
            if (!row)
                continue;
            koru::PackRgbRow(row, inRow, r.w);
            if (display) {
                cmsDoTransform(display, inRow, outRow, cmsUInt32Number(w));
            } else {
                // The soft proof goes through ink values and back, so colours the CMYK profile
                // cannot hold come out as they would print. The intermediate has four 16-bit
                // values per pixel, matching TYPE_CMYK_16 in EnsureTransform.
                cmsDoTransform(toCmyk, inRow, cmyk.get(), cmsUInt32Number(w));
                cmsDoTransform(fromCmyk, cmyk.get(), outRow, cmsUInt32Number(w));
            }
            koru::UnpackRgbRowKeepAlpha(outRow, row, r.w);
        }
    }
};

}  // namespace

std::string GetProfileDescription(void* profile)
{
    if (!profile)
        return std::string();
    // The buffer starts zeroed, so a call that writes nothing yields an empty string. The last
    // byte is set to zero afterwards, so the std::string constructor finds an end even for a
    // description that fills the buffer.
    char buffer[256] = {};
    cmsGetProfileInfoASCII(static_cast<cmsHPROFILE>(profile), cmsInfoDescription, "\0\0\0", "\0\0\0", buffer,
                           sizeof buffer);
    buffer[sizeof buffer - 1] = '\0';
    return std::string(buffer);
}

// The constructing thread becomes the owner, the one thread on which EnsureTransform and Profile
// create anything.
CColorManager::CColorManager() : m_owner(std::this_thread::get_id()) {}

CColorManager::~CColorManager()
{
    DeleteTransforms();
    for (int slot = 0; slot < kSlotCount; ++slot)
        CloseSlot(slot);
}

int CColorManager::LcmsIntent(int intent)
{
    switch (intent) {
    case kIntentSaturation:
        return INTENT_SATURATION;
    case kIntentRelative:
        return INTENT_RELATIVE_COLORIMETRIC;
    case kIntentAbsolute:
        return INTENT_ABSOLUTE_COLORIMETRIC;
    default:
        return INTENT_PERCEPTUAL;
    }
}

uint32_t CColorManager::TransformFlags() const { return m_blackPoint ? cmsFLAGS_BLACKPOINTCOMPENSATION : 0u; }

// ---- Profiles ----

void* CColorManager::Profile(int slot) const
{
    // Creation waits until someone asks for slot 0 on the owner thread. The flag drops first, so a
    // failed creation is not retried on each call; ResetBuiltInProfile raises it again. Other
    // slots, and other threads, just get the handle as it is.
    if (slot == kSlotBuiltIn && m_builtInDue && OnOwnerThread()) {
        m_builtInDue = false;
        m_profiles[kSlotBuiltIn] = cmsCreate_sRGBProfile();
        m_names[kSlotBuiltIn] = GetProfileDescription(m_profiles[kSlotBuiltIn]);
    }
    return m_profiles[slot];
}

void CColorManager::CloseSlot(int slot)
{
    if (m_profiles[slot])
        cmsCloseProfile(static_cast<cmsHPROFILE>(m_profiles[slot]));
    m_profiles[slot] = nullptr;
    m_names[slot].clear();
    m_bytes[slot].clear();
    // Closing slot 0 also cancels the pending built-in profile; otherwise Profile() would later
    // overwrite a profile that SetProfileFromMemory had put there.
    if (slot == kSlotBuiltIn)
        m_builtInDue = false;
}

bool CColorManager::SetProfileFromMemory(int slot, const void* data, int size)
{
    if (!ColorManagerSlotValid(slot))
        return false;
    cmsHPROFILE profile = ColorManagerOpen(data, size);
    if (!profile)
        return false;
    // The bytes are kept because CopyFrom and RestoreFrom reopen profiles from them rather than
    // share handles. They are copied before CloseSlot empties the slot, so data may point into
    // that slot's own bytes.
    QByteArray bytes(static_cast<const char*>(data), size);
    if (bytes.size() != size) {
        // No slot owns the new handle yet, so it has to be closed here.
        cmsCloseProfile(profile);
        return false;
    }
    // From here on nothing can refuse the profile, so a rejected one leaves both the slot and the
    // flags alone. A kind that failed for want of this profile may now succeed, hence the
    // clearing.
    for (std::atomic<bool>& failed : m_transformFailed)
        failed.store(false, std::memory_order_relaxed);
    CloseSlot(slot);
    m_profiles[slot] = profile;
    m_names[slot] = GetProfileDescription(profile);
    m_bytes[slot] = std::move(bytes);
    return true;
}

void CColorManager::ClearProfileSlot(int slot)
{
    if (ColorManagerSlotValid(slot))
        CloseSlot(slot);
}

void CColorManager::ResetBuiltInProfile()
{
    CloseSlot(kSlotBuiltIn);
    // This must follow CloseSlot, which clears the flag for slot 0; set earlier, it would be lost
    // and Profile() would create nothing.
    m_builtInDue = true;
    Profile(kSlotBuiltIn);
}

bool CColorManager::HasDisplayProfile() const
{
    // A built-in profile that is still due counts as present, so the question can be answered
    // without creating it.
    return m_profiles[kSlotMonitor] || m_profiles[kSlotBuiltIn] || m_builtInDue;
}

int CColorManager::DisplaySlot() const
{
    return m_useMonitorProfile && m_profiles[kSlotMonitor] ? kSlotMonitor : kSlotBuiltIn;
}

std::string CColorManager::GetDisplayProfileName() const
{
    const int slot = DisplaySlot();
    // Called for its side effect: the name of slot 0 is filled in only when Profile() creates the
    // built-in profile.
    Profile(slot);
    return m_names[slot];
}

// ---- Transforms ----

void CColorManager::EnsureTransform(int kind)
{
    // Existence is tested before the thread, so a tile task that finds its transform ready leaves
    // at once. On any other thread than the owner's, a missing transform stays missing.
    if (!ColorManagerKindValid(kind) || Transform(kind) || !OnOwnerThread())
        return;
    // Display runs from the RGB slot to the display slot, RGB to CMYK from the RGB slot to the
    // CMYK slot, and CMYK to display from the CMYK slot to the display slot. Without an RGB
    // profile the first two kinds therefore cannot be made.
    const int source = kind == kTransformCmykToDisplay ? kSlotCmyk : kSlotRgb;
    const int destination = kind == kTransformRgbToCmyk ? kSlotCmyk : DisplaySlot();
    void* from = Profile(source);
    void* to = Profile(destination);
    if (!from || !to)
        return;
    const cmsUInt32Number inFormat = kind == kTransformCmykToDisplay ? TYPE_CMYK_16 : TYPE_RGB_8;
    const cmsUInt32Number outFormat = kind == kTransformRgbToCmyk ? TYPE_CMYK_16 : TYPE_RGB_8;
    cmsHTRANSFORM t = cmsCreateTransform(static_cast<cmsHPROFILE>(from), inFormat, static_cast<cmsHPROFILE>(to),
                                         outFormat, cmsUInt32Number(LcmsIntent(m_intent)), TransformFlags());
    // The release store pairs with the acquire load in Transform(), so a thread that sees the
    // handle also sees the finished transform. A failed creation stores null, which still reads as
    // missing.
    m_transforms[kind].store(t, std::memory_order_release);
}

bool CColorManager::CreateTransforms()
{
    EnsureTransform(kTransformRgbToCmyk);
    EnsureTransform(kTransformCmykToDisplay);
    return HasTransform(kTransformRgbToCmyk) && HasTransform(kTransformCmykToDisplay);
}

bool CColorManager::HasDisplayTransform()
{
    EnsureTransform(kTransformDisplay);
    return HasTransform(kTransformDisplay);
}

void CColorManager::CreateAllTransforms()
{
    for (int kind = 0; kind < kTransformCount; ++kind)
        EnsureTransform(kind);
}

void CColorManager::DeleteTransforms()
{
    // The exchange takes each handle out and leaves null in one step, so no handle is deleted
    // twice.
    for (std::atomic<void*>& t : m_transforms)
        if (void* old = t.exchange(nullptr, std::memory_order_acq_rel))
            cmsDeleteTransform(static_cast<cmsHTRANSFORM>(old));
}

void CColorManager::RebuildTransforms()
{
    DeleteTransforms();
    for (std::atomic<bool>& failed : m_transformFailed)
        failed.store(false, std::memory_order_relaxed);
    CreateAllTransforms();
}

bool CColorManager::HasTransform(int kind) const { return ColorManagerKindValid(kind) && Transform(kind); }

bool CColorManager::HasTransformFailed(int kind) const
{
    return ColorManagerKindValid(kind) && m_transformFailed[kind].load(std::memory_order_relaxed);
}

void CColorManager::CopyFrom(const CColorManager& other)
{
    if (&other == this)
        return;
    const QByteArray& monitor = other.m_bytes[kSlotMonitor];
    // SetProfileFromMemory opens a separate handle from the bytes, so the two managers never close
    // each other's profiles.
    if (!monitor.isEmpty())
        SetProfileFromMemory(kSlotMonitor, monitor.constData(), monitor.size());
    const QByteArray& rgb = other.m_bytes[kSlotRgb];
    if (other.HasRgbProfile() && !rgb.isEmpty())
        SetProfileFromMemory(kSlotRgb, rgb.constData(), rgb.size());
    const QByteArray& cmyk = other.m_bytes[kSlotCmyk];
    if (other.HasCmykProfile() && !cmyk.isEmpty())
        SetProfileFromMemory(kSlotCmyk, cmyk.constData(), cmyk.size());
    // The settings must be in place before RebuildTransforms, which reads the intent, the black
    // point flag and the monitor choice.
    m_enabled = other.m_enabled;
    m_cmykView = other.m_cmykView;
    m_intent = other.m_intent;
    m_blackPoint = other.m_blackPoint;
    m_useMonitorProfile = other.m_useMonitorProfile;
    RebuildTransforms();
}

void CColorManager::RestoreFrom(const CColorManager& other)
{
    if (&other == this)
        return;
    for (int slot : {kSlotMonitor, kSlotCmyk, kSlotRgb}) {
        const QByteArray& bytes = other.m_bytes[slot];
        // The tests run left to right, and the load itself is the last one: a slot is cleared when
        // the other has no profile, no bytes, or bytes that do not open here. An old profile thus
        // never survives a restore.
        if (!other.m_profiles[slot] || bytes.isEmpty() ||
            !SetProfileFromMemory(slot, bytes.constData(), bytes.size()))
            ClearProfileSlot(slot);
    }
    m_enabled = other.m_enabled;
    m_cmykView = other.m_cmykView;
    m_intent = other.m_intent;
    m_blackPoint = other.m_blackPoint;
    m_useMonitorProfile = other.m_useMonitorProfile;
    RebuildTransforms();
}

// ---- Conversions ----

void CColorManager::ApplyToImage(koru::CImage32& image)
{
    if (!m_enabled)
        return;
    EnsureTransform(kTransformDisplay);
    cmsHTRANSFORM display = Transform(kTransformDisplay);
    if (!display)
        return;
    // With the CMYK view on but no CMYK profile loaded, CreateTransforms gives false and the image
    // takes the plain display transform instead of staying unconverted.
    const bool proof = m_cmykView && CreateTransforms();
    cmsHTRANSFORM toCmyk = nullptr, fromCmyk = nullptr;
    if (proof) {
        // Each stage is skipped while its flag is set; a row is written back only when every stage ran.
        toCmyk = Transform(kTransformRgbToCmyk);
        fromCmyk = Transform(kTransformCmykToDisplay);
        if (m_transformFailed[kTransformRgbToCmyk].load(std::memory_order_relaxed) ||
            m_transformFailed[kTransformCmykToDisplay].load(std::memory_order_relaxed))
            return;
        if (!toCmyk)
            m_transformFailed[kTransformRgbToCmyk].store(true, std::memory_order_relaxed);
        if (!fromCmyk)
            m_transformFailed[kTransformCmykToDisplay].store(true, std::memory_order_relaxed);
        if (!toCmyk || !fromCmyk)
            return;
    } else if (m_transformFailed[kTransformDisplay].load(std::memory_order_relaxed)) {
        return;
    }

    TRect r(0, 0, image.Width(), image.Height());
    if (!ClipRectToSize(image.Size(), r) || r.w <= 0 || r.h <= 0)
        return;
    TColorRowJob whole{&image, r, r.y, r.y + r.h, proof ? nullptr : display, toCmyk, fromCmyk};
    // Large images in bands of rows on the parallel-for, the transforms shared (Little CMS keeps no state
    // of a conversion in the transform).
    constexpr int64_t kParallelPixels = int64_t(1) << 18;
    constexpr int kBandPixels = 1 << 16;
    // The product is formed in 64 bits, as width times height can exceed an int. Below the
    // threshold one job covers all rows on the calling thread.
    if (int64_t(r.w) * r.h < kParallelPixels || !IsMultiThreadEnabled()) {
        whole.Run();
        return;
    }
    // For 1000 x 1000 pixels a band has 65536 / 1000 = 65 rows, which makes (1000 + 64) / 65 = 16
    // jobs: fifteen full bands and a last one of 25 rows. The lower bound of 1 keeps the loop
    // advancing for rows wider than kBandPixels.
    const int bandRows = std::max(1, kBandPixels / r.w);
    std::vector<TColorRowJob> jobs;
    jobs.reserve(size_t((r.h + bandRows - 1) / bandRows));
    for (int y = r.y; y < r.y + r.h; y += bandRows) {
        TColorRowJob band = whole;
        band.y0 = y;
        band.y1 = std::min(y + bandRows, r.y + r.h);
        jobs.push_back(band);
    }
    RunJobsClaimed(jobs, 2, 1);
}

void CColorManager::TransformRgbToCmyk(const uint8_t* rgb, uint16_t* cmyk, unsigned count)
{
    EnsureTransform(kTransformDisplay);
    if (!Transform(kTransformDisplay) || !m_cmykView ||
        m_transformFailed[kTransformRgbToCmyk].load(std::memory_order_relaxed))
        return;
    EnsureTransform(kTransformRgbToCmyk);
    cmsHTRANSFORM t = Transform(kTransformRgbToCmyk);
    if (!t) {
        // An export calling this again and again would otherwise retry the creation each time;
        // with the flag set, later calls return at the first test.
        m_transformFailed[kTransformRgbToCmyk].store(true, std::memory_order_relaxed);
        return;
    }
    if (rgb && cmyk && count)
        cmsDoTransform(t, rgb, cmyk, cmsUInt32Number(count));
}

bool CColorManager::ClassifyProfile(const void* data, int size, int& kind, std::string& description)
{
    cmsHPROFILE profile = ColorManagerOpen(data, size);
    if (!profile)
        return false;
    bool known = true;
    switch (cmsGetColorSpace(profile)) {
    case cmsSigRgbData:
        kind = kProfileKindRgb;
        break;
    case cmsSigCmykData:
        kind = kProfileKindCmyk;
        break;
    default:
        known = false;
        break;
    }
    // The description is read for unknown colour spaces too, and before the close, since it comes
    // from the open handle.
    description = GetProfileDescription(profile);
    cmsCloseProfile(profile);
    return known;
}

// ---- Embedded profiles ----

bool CColorManager::LoadEmbeddedRgbProfile(const void* data, int size)
{
    if (!SetProfileFromMemory(kSlotRgb, data, size))
        return false;
    // A rebuild is needed because EnsureTransform would keep a transform made from the previous
    // RGB profile. Colour management is switched on only if a display transform results, while the
    // return value tells just that the profile was loaded.
    RebuildTransforms();
    if (HasDisplayTransform())
        m_enabled = true;
    return true;
}

void CColorManager::ReadJpegIccProfile(const QString& path)
{
    const int64_t fileSize = GetFileSize(path);
    if (fileSize <= 0)
        return;
    CFileStream file;
    if (!file.OpenRead(path))
        return;
    static const char kIccIdentifier[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', '\0'};
    std::vector<uint8_t> profile;
    bool tooLarge = false;
    uint8_t b[14];
    if (file.Read(b, 2) && ColorManagerBE16(b) == 0xFFD8) {
        // A failed read becomes marker 0, whose high byte is not 0xFF, so the loop ends. It also
        // ends at the end-of-image marker 0xFFD9 and at start-of-scan 0xFFDA, after which
        // compressed image data follows instead of plain segments.
        uint16_t marker = file.Read(b, 2) ? ColorManagerBE16(b) : 0;
        while (!file.HasReadError() && (marker >> 8) == 0xFF && marker != 0xFFD9 && marker != 0xFFDA) {
            if (!file.Read(b, 2))
                break;
            const int length = ColorManagerBE16(b);
            // A segment that does not hold its own length, or that runs past the end, ends the scan.
            if (length < 2 || length - 2 > fileSize - file.GetPosition())
                break;
            if (marker == 0xFFE2) {
                if (length < 16 || !file.Read(b, 14))
                    break;
                // The length counts its own 2 bytes and the 14 just read, so a segment of length
                // 3160 carries 3144 profile bytes. Payloads are joined in profile, as a large
                // profile is spread over several segments.
                const size_t payload = size_t(length - 16);
                if (std::memcmp(b, kIccIdentifier, sizeof kIccIdentifier) == 0) {
                    if (profile.size() + payload > size_t(kMaxProfileBytes)) {
                        tooLarge = true;
                        break;
                    }
                    const size_t at = profile.size();
                    profile.resize(at + payload);
                    if (payload && !file.Read(profile.data() + at, int32_t(payload)))
                        break;
                } else if (payload) {
                    file.Skip(int64_t(payload));
                }
            } else if (length > 2) {
                file.Skip(length - 2);
            }
            marker = file.Read(b, 2) ? ColorManagerBE16(b) : 0;
        }
    }
    file.Close();
    // A profile over the limit is dropped whole, never loaded in part.
    if (!tooLarge && !profile.empty())
        LoadEmbeddedRgbProfile(profile.data(), int(profile.size()));
}

bool CColorManager::ReadPngIccProfile(const QString& path)
{
    const int64_t fileSize = GetFileSize(path);
    if (fileSize <= 0)
        return false;
    CFileStream file;
    if (!file.OpenRead(path))
        return false;
    uint8_t b[8];
    if (!file.Read(b, 8))
        return false;
    for (;;) {
        if (!file.Read(b, 8))
            return false;
        const uint32_t length = ColorManagerBE32(b);
        // Measured after the 8 header bytes, so it can be compared directly with the length of the
        // chunk data.
        const int64_t left = fileSize - file.GetPosition();
        if (length != 0 && std::memcmp(b + 4, "iCCP", 4) == 0) {
            // A chunk cut by the end of the file is no chunk.
            if (int64_t(length) > left)
                return false;
            // Both limits come before the allocation, so a false length cannot claim more memory
            // than the file or the cap allows. The cap also keeps the later casts to int in range.
            if (int64_t(length) > kColorManagerMaxIccpChunk)
                return true;
            std::vector<uint8_t> data(length);
            if (!file.Read(data.data(), int32_t(length)))
                return false;
            file.Close();
            const auto nul = std::find(data.begin(), data.end(), uint8_t(0));
            const size_t name = size_t(nul - data.begin());
            // Name, NUL and method byte must leave compressed data; method 0 is the only one.
            if (nul == data.end() || name + 2 >= data.size() || data[name + 1] != 0)
                return true;
            CByteBuffer inflated;
            if (ZlibUncompressAppend(data.data() + name + 2, int(data.size() - name - 2), inflated,
                                     size_t(kMaxProfileBytes)))
                LoadEmbeddedRgbProfile(inflated.GetData(), int(inflated.GetLength()));
            return true;
        }
        // The 4 extra bytes are the checksum after the chunk data. Each round moves on by at least
        // 12 bytes, header and checksum, so even empty chunks bring the loop to its end.
        if (int64_t(length) + 4 > left)
            return false;
        file.Skip(int64_t(length) + 4);
        if (file.GetPosition() >= fileSize || file.HasReadError())
            return false;
    }
}
