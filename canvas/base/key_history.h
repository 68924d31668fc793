#pragma once
// The keys held after each of the last 64 key events of a canvas, with the events' times. Key codes are
// the Windows virtual-key codes.

#include <cstdint>
#include <vector>

// None of the keys the held-key predicates read is physically down (the live key state): a ring that says
// otherwise lost a release.
bool noKeyHeld();

class CKeyStateHistory {
public:
    static constexpr int kSlots = 64;

    // Records a press; false, nothing recorded, when the key is already held (an auto-repeat).
    bool keyDown(uint64_t key);
    // Records a release; false, nothing recorded, when the key is not held.
    bool keyUp(uint64_t key);
    // The latest held set is exactly these keys, in any order.
    bool isOnlyKeysHeld(const std::vector<uint64_t>& keys) const;
    bool isOnlyKeyHeld(uint64_t key) const { return isOnlyKeysHeld({key}); }
    bool isNoKeyHeld() const { return Latest().empty(); }
    // The latest event releases the key and the one before pressed it: their time apart in ms.
    bool tapDuration(uint64_t key, int64_t& ms) const;
    // The ring emptied: no key held, no event recorded.
    void clear();

private:
    struct TKeyEvent {
        uint64_t key = 0;
        bool down = false;
        int64_t time = 0;
    };
    const std::vector<uint64_t>& Latest() const { return m_held[(m_head + kSlots - 1) % kSlots]; }
    void Store(uint64_t key, bool down, std::vector<uint64_t> held);

    int m_head = 0;
    std::vector<uint64_t> m_held[kSlots];
    TKeyEvent m_events[kSlots];
};
