#pragma once
// The keys held after each of the last 64 key events of a canvas, with the events' times. Key codes are
// the Windows virtual-key codes.
//
// Threads: the user-interface thread records presses and releases while the canvas's input thread reads
// the held set as strokes start and end. Every member takes the history's mutex, and readers get copies,
// never a reference into the ring. A reader that asks several questions of one state asks them of a
// Snapshot.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// None of the keys the held-key predicates read is physically down (the live key state): a ring that says
// otherwise lost a release. Looks at 'A'..'Z', '0'..'9', Backspace, Tab, Clear, Enter, Shift, Ctrl, Alt,
// Escape, Space, the arrows, Insert, Delete, keypad + and -, Non-convert, Page Up, Page Down and F1..F10,
// in that order; other keys are not looked at.
bool noKeyHeld();

// The display name of a key in held-key labels ("Space", "Num3", "F12"); empty for codes without one, the
// letters and digits included.
std::wstring keyName(uint64_t key);

class CKeyStateHistory {
public:
    static constexpr int kSlots = 64;

    CKeyStateHistory() = default;
    // Copies are taken under the source's lock.
    CKeyStateHistory(const CKeyStateHistory& other);
    CKeyStateHistory& operator=(const CKeyStateHistory& other);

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
    // Records a release of every held key that down says is up (a release seen elsewhere); false when every
    // held key is still down, nothing recorded.
    bool releaseKeysNotDown(bool (*down)(int32_t virtualKey));
    // Records a press of each of keys, in that order, that down says is down and the ring does not hold (a
    // press seen elsewhere, or forgotten); false when nothing was recorded.
    bool pressKeysDown(const std::vector<uint64_t>& keys, bool (*down)(int32_t virtualKey));
    // The latest held set and the two latest events, taken at one moment: every question above gives
    // the same answer of the snapshot as of the history at that moment.
    CKeyStateHistory Snapshot() const;

private:
    struct TKeyEvent {
        uint64_t key = 0;
        bool down = false;
        int64_t time = 0;
    };
    // The latest held set, copied under the lock.
    std::vector<uint64_t> Latest() const;
    // Under the lock.
    int LatestSlot() const { return (m_head + kSlots - 1) % kSlots; }
    void Store(uint64_t key, bool down, std::vector<uint64_t> held);
    void CopyFrom(const CKeyStateHistory& other);

    mutable std::mutex m_mutex;
    int m_head = 0;
    std::vector<uint64_t> m_held[kSlots];
    TKeyEvent m_events[kSlots];
};
