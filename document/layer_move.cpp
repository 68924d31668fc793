#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/tile/tiled_blit.h"
#include "core/util/memory.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/memory_watch.h"

namespace {

constexpr int kTile = 128;

// Where a moved content rectangle goes: the image's new offset and size, and the content's position in it.
struct TMovePlan {
    bool empty = true;
    bool inPlace = false;  // the content stays where it is: the image's own tiles are kept
    TRect content;  // in the old image
    int ofsx = 0;
    int ofsy = 0;
    int width = 0;
    int height = 0;
    int atX = 0;
    int atY = 0;
};

// One axis. r and len: the content's new canvas position and length; start: the size the image starts from;
// canvas: the canvas side. A negative position is rounded down to the tile grid for the offset; the image
// covers the canvas and the content. False when the result does not fit an int.
bool PlanAxis(int64_t r, int64_t len, int64_t start, int64_t canvas, int& ofs, int& size, int& at)
{
    int64_t pad = 0, newOfs = 0;
    if (r < 0) {
        pad = (kTile - (-r) % kTile) % kTile;
        newOfs = r - pad;
    }
    int64_t s = start;
    if (r < 0)
        s += pad - r;
    if (r + len + pad >= canvas)
        s = std::llabs(r) + len + pad;
    s = std::max(s, canvas - newOfs);
    if (s > INT_MAX || newOfs < INT_MIN)
        return false;
    ofs = int(newOfs);
    size = int(s);
    at = int(r - newOfs);
    return true;
}

// The op 2 blit of one format: into an empty destination the pixels arrive unchanged.
void BlitOr(koru::CImageTile64& dst, int x, int y, const koru::CImageTile64& src, const TRect& r)
{
    TBlendContext64 ctx;
    ctx.Init(kOpOr);
    dst.BltRect(&ctx, x, y, src, r.x, r.y, r.w, r.h);
}

void BlitOr(koru::CImageTile32& dst, int x, int y, const koru::CImageTile32& src, const TRect& r)
{
    TBlendContext32 ctx;
    ctx.Init(kOpOr);
    dst.BltRect(&ctx, x, y, src, r.x, r.y, r.w, r.h);
}

void BlitOr(koru::CImageTile16& dst, int x, int y, const koru::CImageTile16& src, const TRect& r)
{
    TBlendContext16 ctx;
    ctx.Init(kOpOr);
    dst.BltRect(&ctx, x, y, src, r.x, r.y, r.w, r.h);
}

void BlitOr(koru::CImageTile8& dst, int x, int y, const koru::CImageTile8& src, const TRect& r)
{
    TBlendContext8 ctx = InitBlendParams8(kOpOr);
    dst.BltRectNoMask(&ctx, x, y, src, r.x, r.y, r.w, r.h);
}

void BlitOr(koru::CImageTile1& dst, int x, int y, const koru::CImageTile1& src, const TRect& r)
{
    TBlendContextBits ctx;
    ctx.Init(kOpOr);
    dst.BlendRect(&ctx, x, y, src, r.x, r.y, r.w, r.h);
}

// Plans the move of src (at offset ofsx, ofsy) by (dx, dy) and, unless src is empty, builds the moved image
// at its new size. A plan that keeps the offset, the size and the content's place copies nothing: moved is
// only sized, and src's own tiles are to be moved into it (TakeInPlace). False when the plan does not fit
// or the moved image cannot be built wholly.
template <class TTiles>
bool BuildMoved(const TTiles& src, int ofsx, int ofsy, int dx, int dy, int startW, int startH, int canvasW,
                int canvasH, TMovePlan& plan, TTiles& moved)
{
    plan = TMovePlan();
    plan.content = src.GetContentRect();
    if (plan.content.w <= 0 || plan.content.h <= 0)
        return true;
    plan.empty = false;
    const int64_t rx = int64_t(plan.content.x) + ofsx + dx;
    const int64_t ry = int64_t(plan.content.y) + ofsy + dy;
    if (!PlanAxis(rx, plan.content.w, startW, canvasW, plan.ofsx, plan.width, plan.atX) ||
        !PlanAxis(ry, plan.content.h, startH, canvasH, plan.ofsy, plan.height, plan.atY))
        return false;
    if (!moved.Resize(plan.width, plan.height) || moved.Width() != plan.width || moved.Height() != plan.height)
        return false;
    plan.inPlace = plan.ofsx == ofsx && plan.ofsy == ofsy && plan.width == src.Width() &&
                   plan.height == src.Height() && plan.atX == plan.content.x && plan.atY == plan.content.y &&
                   src.CanKeepOnlyRect(plan.content);
    if (!plan.inPlace)
        BlitOr(moved, plan.atX, plan.atY, src, plan.content);
    return true;
}

// The marks of the tiles of image that a caller compacted, but for the tiles of a last column or row cut by
// the image's edges; empty when the marks do not cover image's grid.
template <class TTiles>
std::vector<uint8_t> KeptCompacted(const TTiles& image, const std::vector<uint8_t>& compacted)
{
    const int tx = image.TilesX(), ty = image.TilesY();
    if (compacted.size() != size_t(tx) * size_t(ty))
        return {};
    std::vector<uint8_t> done = compacted;
    if (image.Width() < tx * TTiles::kSide)
        for (int r = 0; r < ty; ++r)
            done[size_t(r) * size_t(tx) + size_t(tx - 1)] = 0;
    if (image.Height() < ty * TTiles::kSide)
        for (int c = 0; c < tx; ++c)
            done[size_t(ty - 1) * size_t(tx) + size_t(c)] = 0;
    return done;
}

// An in-place plan's moved image: image's tiles, as the copy would leave them; image is left empty.
template <class TTiles>
void TakeInPlace(const TMovePlan& plan, TTiles& image, TTiles& moved)
{
    if (!plan.inPlace)
        return;
    moved.SwapContentTiles(image);
    moved.KeepOnlyRect(plan.content);
}

// The component of a pending move along one axis: 0 when the Shift constraint keeps the other axis.
double ConstrainedComponent(double along, double across, bool shift)
{
    return shift && std::fabs(across) > std::fabs(along) ? 0.0 : along;
}

int RoundComponent(double v)
{
    const double r = std::floor(v + 0.5);
    if (!(r > double(INT_MIN)))
        return r < 0 ? INT_MIN : 0;  // NaN gives 0
    return r < double(INT_MAX) ? int(r) : INT_MAX;
}

bool IsShiftConstrained(const CDocument* owner)
{
    return owner && owner->IsObjectShift();
}

}  // namespace

// ---- Moving ----

void CLayer::MoveBy(int dx, int dy)
{
    if (m_owner)
        MoveBy(dx, dy, m_owner->GetWidth(), m_owner->GetHeight());
    else
        MoveBy(dx, dy, m_width, m_height);
}

void CLayer::MoveBy(int dx, int dy, int canvasWidth, int canvasHeight)
{
    MoveImagesBy(dx, dy, canvasWidth, canvasHeight, true);
}

bool CLayer::Refit(const std::vector<uint8_t>* compacted)
{
    if (m_owner)
        return MoveImagesBy(0, 0, m_owner->GetWidth(), m_owner->GetHeight(), false, compacted);
    return MoveImagesBy(0, 0, m_width, m_height, false, compacted);
}

template <class TPyramid>
bool CLayer::AdoptLevel1Of(int kind, TPyramid& pyramid, typename TPyramid::Level& level1,
                           const std::vector<uint8_t>& reduced)
{
    const auto* image = pyramid.GetSource();
    if (GetKind() != kind || !image || !pyramid.AdoptLevel1(level1))
        return false;
    m_level1Reduced = KeptCompacted(*image, reduced);
    m_level1Stamp = pyramid.LevelsStamp();
    return true;
}

bool CLayer::AdoptPyramidLevel1(CMipmap8::Level& level1, const std::vector<uint8_t>& reduced)
{
    return AdoptLevel1Of(kLayer8bpp, m_pyramid8, level1, reduced);
}

bool CLayer::AdoptPyramidLevel1(CMipmap16::Level& level1, const std::vector<uint8_t>& reduced)
{
    return AdoptLevel1Of(kLayer16bpp, m_pyramid16, level1, reduced);
}

bool CLayer::AdoptPyramidLevel1(CMipmap32::Level& level1, const std::vector<uint8_t>& reduced)
{
    return AdoptLevel1Of(kLayer32bpp, m_pyramid32, level1, reduced);
}

bool CLayer::AdoptPyramidLevel1(CMipmap64::Level& level1, const std::vector<uint8_t>& reduced)
{
    return AdoptLevel1Of(kLayer64bpp, m_pyramid64, level1, reduced);
}

bool CLayer::MoveImagesBy(int dx, int dy, int canvasWidth, int canvasHeight, bool refresh,
                          const std::vector<uint8_t>* compacted)
{
    DropAdoptedLevel1();
    bool inPlace = false;
    bool pixels = false, mask = false;
    GetEditTargets(pixels, mask);
    mask = mask && m_mask;
    const int kind = GetKind();
    const bool movesImage = pixels && kind >= kLayer1bpp && kind <= kLayer64bpp;
    TMovePlan plan, maskPlan;
    // The size the mask starts from: the layer's new size when its pixels are re-made in this call.
    auto sizeW = [&] { return movesImage && !plan.empty ? plan.width : canvasWidth; };
    auto sizeH = [&] { return movesImage && !plan.empty ? plan.height : canvasHeight; };

    // Everything is built aside first, so that a move that runs out of memory changes nothing.
    koru::CImageTile64 moved64;
    koru::CImageTile32 moved32;
    koru::CImageTile16 moved16;
    koru::CImageTile8 moved8;
    koru::CImageTile1 moved1;
    koru::CImageTile16 movedMask;
    // f(the kind's image, its moved copy).
    auto withKindImage = [&](const auto& f) {
        switch (kind) {
        case kLayer64bpp:
            return f(m_image64, moved64);
        case kLayer32bpp:
            return f(m_image32, moved32);
        case kLayer16bpp:
            return f(m_image16, moved16);
        case kLayer8bpp:
            return f(m_image8, moved8);
        default:
            return f(m_image1, moved1);
        }
    };
    {
        COutOfMemoryWatch watch;
        bool ok = true;
        if (movesImage) {
            ok = withKindImage([&](const auto& image, auto& moved) {
                return BuildMoved(image, m_props.ofsx, m_props.ofsy, dx, dy, canvasWidth, canvasHeight,
                                  canvasWidth, canvasHeight, plan, moved);
            });
        }
        if (ok && mask)
            ok = BuildMoved(m_mask->GetImage(), m_mask->GetOffsetX(), m_mask->GetOffsetY(), dx, dy, sizeW(),
                            sizeH(), canvasWidth, canvasHeight, maskPlan, movedMask);
        if (!ok || watch.Failed())
            return false;
    }

    if (movesImage && plan.empty) {
        withKindImage([&](auto& image, auto&) { image.Resize(canvasWidth, canvasHeight); });
        ResizePyramid();
        SetOffset(0, 0);
    } else if (movesImage) {
        withKindImage([&](auto& image, auto& moved) { TakeInPlace(plan, image, moved); });
        Resize(plan.width, plan.height);
        const TRect placed(plan.atX, plan.atY, plan.content.w, plan.content.h);
        withKindImage([&](auto& image, auto& moved) {
            image.SwapContentTiles(moved);
            // Tiles kept in place stay as the caller compacted them, but for edge tiles, whose pixels past
            // the image's edges KeepOnlyRect may have cleared.
            std::vector<uint8_t> done;
            if (plan.inPlace && compacted)
                done = KeptCompacted(image, *compacted);
            image.CompactTilesParallel(placed, done.empty() ? nullptr : &done);
        });
        SetOffset(plan.ofsx, plan.ofsy);
        inPlace = plan.inPlace;
        if (refresh)
            Refresh(true);
    }

    if (pixels && kind == kLayerText)
        m_text.MoveTextBy(dx, dy);

    if (pixels && kind == kLayerPen) {
        m_penStrokes.MoveAll(dx, dy);
        if (m_owner)
            RedrawAllPenStrokes();
    }

    if (mask) {
        if (maskPlan.empty) {
            m_mask->Resize(sizeW(), sizeH());
            m_mask->SetOffset(0, 0);
        } else {
            TakeInPlace(maskPlan, m_mask->GetImage(), movedMask);
            m_mask->Resize(maskPlan.width, maskPlan.height);
            koru::CImageTile16& image = m_mask->GetImage();
            image.SwapContentTiles(movedMask);
            image.CompactTiles(TRect(maskPlan.atX, maskPlan.atY, maskPlan.content.w, maskPlan.content.h));
            m_mask->SetOffset(maskPlan.ofsx, maskPlan.ofsy);
            m_mask->RebuildMipmaps();
        }
    }
    return inPlace;
}

void CLayer::FitToCanvas(int width, int height)
{
    if (GetWidth() == width && GetHeight() == height && HasNoOffset())
        return;
    MoveBy(0, 0, width, height);
    Refresh(true);
}

// ---- Pending move ----

void CLayer::SetMoveDelta(double x, double y)
{
    m_props.moveX = m_props.moveRefX = x;
    m_props.moveY = m_props.moveRefY = y;
}

void CLayer::AddMoveDelta(double dx, double dy)
{
    m_props.moveX += dx;
    m_props.moveY += dy;
}

TPointD CLayer::SyncMoveRef()
{
    m_props.moveRefX = m_props.moveX;
    m_props.moveRefY = m_props.moveY;
    return TPointD(m_props.moveRefX, m_props.moveRefY);
}

double CLayer::GetMoveX() const
{
    return ConstrainedComponent(m_props.moveX, m_props.moveY, IsShiftConstrained(m_owner));
}

double CLayer::GetMoveY() const
{
    return ConstrainedComponent(m_props.moveY, m_props.moveX, IsShiftConstrained(m_owner));
}

double CLayer::GetMoveRefX() const
{
    return ConstrainedComponent(m_props.moveRefX, m_props.moveRefY, IsShiftConstrained(m_owner));
}

double CLayer::GetMoveRefY() const
{
    return ConstrainedComponent(m_props.moveRefY, m_props.moveRefX, IsShiftConstrained(m_owner));
}

int CLayer::GetMoveDeltaX() const
{
    return RoundComponent(GetMoveX());
}

int CLayer::GetMoveDeltaY() const
{
    return RoundComponent(GetMoveY());
}
