#include "document/layer.h"

namespace {

constexpr int kSide = 128;

}  // namespace

bool CLayer::ReduceDepth32()
{
    if (GetKind() != kLayer32bpp)
        return false;
    koru::CImageTile32& src = m_image32;
    uint32_t first = 0;
    bool seen = false, sameColour = true, allOpaque = true;
    auto count = [&](uint32_t v) {
        if ((v >> 24) == 0)
            return;
        if ((v >> 24) != 255)
            allOpaque = false;
        const uint32_t rgb = v & 0xFFFFFF;
        if (!seen) {
            first = rgb;
            seen = true;
        } else if (rgb != first) {
            sameColour = allOpaque = false;
        }
    };
    for (int row = 0; row < src.TilesY(); ++row) {
        for (int col = 0; col < src.TilesX(); ++col) {
            if (const koru::CImage32* tile = src.GetTile(col, row)) {
                const uint32_t* p = tile->Data();
                for (int i = 0; i < kSide * kSide && (sameColour || allOpaque); ++i)
                    count(p[i]);
            } else {
                count(src.UniformValue(col, row));
            }
            if (!sameColour && !allOpaque)
                return false;
        }
    }
    const int w = src.Width(), h = src.Height();
    if (!allOpaque) {
        m_props.kind = kLayer8bpp;
        m_image8.Resize(w, h);
        for (int row = 0; row < src.TilesY(); ++row) {
            for (int col = 0; col < src.TilesX(); ++col) {
                if (const koru::CImage32* tile = src.GetTile(col, row)) {
                    for (int j = 0; j < kSide; ++j) {
                        const uint32_t* p = tile->Data() + j * kSide;
                        for (int i = 0; i < kSide; ++i)
                            m_image8.SetPixel(col * kSide + i, row * kSide + j, uint8_t(p[i] >> 24));
                    }
                    src.FreeTile(col, row);
                } else if (const uint32_t v = src.UniformValue(col, row)) {
                    m_image8.SetTileValue(col, row, uint8_t(v >> 24));
                    src.SetTileValue(col, row, 0);
                }
            }
        }
        m_pyramid8.Resize();
    } else {
        m_props.kind = kLayer1bpp;
        m_image1.Resize(w, h);
        for (int row = 0; row < src.TilesY(); ++row) {
            for (int col = 0; col < src.TilesX(); ++col) {
                if (const koru::CImage32* tile = src.GetTile(col, row)) {
                    for (int j = 0; j < kSide; ++j) {
                        const uint32_t* p = tile->Data() + j * kSide;
                        for (int i = 0; i < kSide; ++i) {
                            if ((p[i] >> 24) == 255)
                                m_image1.SetPixel(col * kSide + i, row * kSide + j, 1);
                        }
                    }
                    src.FreeTile(col, row);
                } else if (const uint32_t v = src.UniformValue(col, row)) {
                    m_image1.SetTileValue(col, row, (v >> 24) ? 1 : 0);
                    src.SetTileValue(col, row, 0);
                }
            }
        }
        m_pyramid1.Resize();
    }
    m_props.color = seen ? (0xFF000000 | first) : 0xFF000000;
    Refresh(true);
    UpdateHistograms();
    m_image32.Clear();
    return true;
}

bool CLayer::ReduceDepth8()
{
    if (GetKind() != kLayer8bpp)
        return false;
    koru::CImageTile8& src = m_image8;
    auto binary = [](uint8_t v) { return v == 0 || v == 255; };
    for (int row = 0; row < src.TilesY(); ++row) {
        for (int col = 0; col < src.TilesX(); ++col) {
            if (const koru::CImage8* tile = src.GetTile(col, row)) {
                const uint8_t* p = tile->Data();
                for (int i = 0; i < kSide * kSide; ++i) {
                    if (!binary(p[i]))
                        return false;
                }
            } else if (!binary(src.UniformValue(col, row))) {
                return false;
            }
        }
    }
    m_props.kind = kLayer1bpp;
    m_image1.Resize(src.Width(), src.Height());
    for (int row = 0; row < src.TilesY(); ++row) {
        for (int col = 0; col < src.TilesX(); ++col) {
            if (const koru::CImage8* tile = src.GetTile(col, row)) {
                for (int j = 0; j < kSide; ++j) {
                    const uint8_t* p = tile->Data() + j * kSide;
                    for (int i = 0; i < kSide; ++i) {
                        if (p[i] == 255)
                            m_image1.SetPixel(col * kSide + i, row * kSide + j, 1);
                    }
                }
            } else if (src.UniformValue(col, row) == 255) {
                m_image1.SetTileValue(col, row, 1);
            }
        }
    }
    m_pyramid1.Resize();
    Refresh(true);
    UpdateHistograms();
    m_image8.Clear();
    return true;
}
