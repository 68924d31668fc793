#pragma once
// A gradient evaluated into 65,536 colours, indexed by the gradient parameter 0..65535: 0xAARRGGBB for an
// 8-bit table (channel maximum 255), 16:16:16:16 with alpha on top for a 16-bit one (65535). Straight
// alpha. The buffer is allocated by the first build and kept for later ones.

#include <cstdint>
#include <memory>

class CGradientLut {
public:
    static constexpr int kSize = 65536;

    explicit CGradientLut(uint64_t channelMax = 255) : m_channelMax(channelMax) {}
    CGradientLut(const CGradientLut&) = delete;
    CGradientLut& operator=(const CGradientLut&) = delete;

    uint64_t ChannelMax() const { return m_channelMax; }
    bool Is64() const { return m_channelMax > 255; }
    // No build has filled the table yet (or its buffer could not be allocated).
    bool IsEmpty() const { return !m_entries; }
    // The entries of the table's width; null while empty or for the other width.
    const uint32_t* Entries32() const { return Is64() ? nullptr : static_cast<const uint32_t*>(m_entries.get()); }
    const uint64_t* Entries64() const { return Is64() ? static_cast<const uint64_t*>(m_entries.get()) : nullptr; }
    uint32_t* Entries32() { return Is64() ? nullptr : static_cast<uint32_t*>(m_entries.get()); }
    uint64_t* Entries64() { return Is64() ? static_cast<uint64_t*>(m_entries.get()) : nullptr; }

    // The buffer, allocated when absent; null when that fails.
    void* Allocate();
    void Free() { m_entries.reset(); }

    // A fresh buffer holding the ramp from black to white: channel c of entry i is
    // black_c + (white_c - black_c) * i / 65536, truncated. FillDefault64 widens both 8-bit colours.
    // False, the table empty, when the buffer cannot be allocated.
    bool FillDefault(uint32_t black, uint32_t white);
    bool FillDefault64(uint32_t black, uint32_t white);

private:
    struct TFree {
        void operator()(void* p) const { ::operator delete(p); }
    };

    uint64_t m_channelMax;
    std::unique_ptr<void, TFree> m_entries;
};
