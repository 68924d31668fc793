/*
 * Records key presses and releases in a ring of slots, each pairing one event with the full set of
 * keys held after it. The methods that record a change copy the latest held set, alter the copy
 * and hand it to Store. Queries read only the newest one or two slots. One non-recursive mutex
 * guards the ring, so a method must not call another that locks while it holds the lock itself.
 * The free functions at the end do not use the history.
 */
#include "canvas/base/key_history.h"

#include <algorithm>

#include "core/util/progress.h"

CKeyStateHistory::CKeyStateHistory(const CKeyStateHistory& other) { CopyFrom(other); }

CKeyStateHistory& CKeyStateHistory::operator=(const CKeyStateHistory& other)
{
    // Self-assignment would make CopyFrom lock one mutex twice.
    if (this != &other)
        CopyFrom(other);
    return *this;
}

void CKeyStateHistory::CopyFrom(const CKeyStateHistory& other)
{
    // Taking both locks together keeps two histories assigned to each other on two threads from
    // deadlocking.
    std::scoped_lock lock(m_mutex, other.m_mutex);
    m_head = other.m_head;
    std::copy(std::begin(other.m_held), std::end(other.m_held), std::begin(m_held));
    std::copy(std::begin(other.m_events), std::end(other.m_events), std::begin(m_events));
}

std::vector<uint64_t> CKeyStateHistory::Latest() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_held[LatestSlot()];
}

// The caller must hold m_mutex. Once the ring is full, the oldest slot is overwritten.
void CKeyStateHistory::Store(uint64_t key, bool down, std::vector<uint64_t> held)
{
    m_events[m_head] = TKeyEvent{key, down, GetElapsedMs()};
    m_held[m_head] = std::move(held);
    m_head = (m_head + 1) % kSlots;
}

bool CKeyStateHistory::keyDown(uint64_t key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<uint64_t> held = m_held[LatestSlot()];
    // A repeated press of a held key adds no event, so the held set has no duplicates and the
    // press keeps its first time.
    if (std::find(held.begin(), held.end(), key) != held.end())
        return false;
    held.push_back(key);
    Store(key, true, std::move(held));
    return true;
}

bool CKeyStateHistory::keyUp(uint64_t key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<uint64_t> held = m_held[LatestSlot()];
    const auto it = std::find(held.begin(), held.end(), key);
    if (it == held.end())
        return false;
    held.erase(it);
    Store(key, false, std::move(held));
    return true;
}

bool CKeyStateHistory::isOnlyKeysHeld(const std::vector<uint64_t>& keys) const
{
    const std::vector<uint64_t> held = Latest();
    // Held keys are distinct, so equal sizes and every held key found in keys mean the same set,
    // in whatever order.
    if (held.size() != keys.size())
        return false;
    for (uint64_t k : held)
        if (std::find(keys.begin(), keys.end(), k) == keys.end())
            return false;
    return true;
}

// Succeeds only when the two newest events are the press and then the release of key: a press at
// 1000 ms and a release at 1120 give 120. Another key's event in between makes it fail, with ms
// left unchanged.
bool CKeyStateHistory::tapDuration(uint64_t key, int64_t& ms) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const TKeyEvent& last = m_events[LatestSlot()];
    const TKeyEvent& before = m_events[(m_head + kSlots - 2) % kSlots];
    if (last.key != key || last.down || before.key != key || !before.down)
        return false;
    ms = last.time - before.time;
    return true;
}

// Records one release for each held key that down reports as up: with 17, 65 and 66 held and only
// 17 down, 65 and then 66 are released. Each pass shortens the set, so the loop ends. down runs
// under the lock and must not call back into this history.
bool CKeyStateHistory::releaseKeysNotDown(bool (*down)(int32_t virtualKey))
{
    std::lock_guard<std::mutex> lock(m_mutex);
    bool released = false;
    for (;;) {
        const std::vector<uint64_t>& held = m_held[LatestSlot()];
        const auto up = std::find_if(held.begin(), held.end(), [down](uint64_t key) { return !down(int32_t(key)); });
        if (up == held.end())
            return released;
        const uint64_t key = *up;
        std::vector<uint64_t> rest = held;
        rest.erase(rest.begin() + (up - held.begin()));
        Store(key, false, std::move(rest));
        released = true;
    }
}

bool CKeyStateHistory::pressKeysDown(const std::vector<uint64_t>& keys, bool (*down)(int32_t virtualKey))
{
    std::lock_guard<std::mutex> lock(m_mutex);
    bool pressed = false;
    for (uint64_t key : keys) {
        // Fetched anew for each key because Store moves the latest slot; a key listed twice is
        // thus recorded once.
        const std::vector<uint64_t>& held = m_held[LatestSlot()];
        if (!down(int32_t(key)) || std::find(held.begin(), held.end(), key) != held.end())
            continue;
        std::vector<uint64_t> more = held;
        more.push_back(key);
        Store(key, true, std::move(more));
        pressed = true;
    }
    return pressed;
}

void CKeyStateHistory::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // With the head at 0 the latest slot is the ring's last, so the slots have to be emptied too.
    m_head = 0;
    for (auto& held : m_held)
        held.clear();
    for (auto& event : m_events)
        event = TKeyEvent();
}

// Carries over just what Latest, isOnlyKeysHeld and tapDuration read, not the whole ring.
CKeyStateHistory CKeyStateHistory::Snapshot() const
{
    CKeyStateHistory copy;
    std::lock_guard<std::mutex> lock(m_mutex);
    // The copy's latest slot is 1 and the one before it 0.
    copy.m_head = 2;
    copy.m_held[1] = m_held[LatestSlot()];
    copy.m_events[1] = m_events[LatestSlot()];
    copy.m_events[0] = m_events[(m_head + kSlots - 2) % kSlots];
    return copy;
}

namespace {

// The keys noKeyHeld reads after the letters and digits, in its order.
constexpr int32_t kNoKeyHeldOthers[] = {
    0x08, 0x09, 0x0C, 0x0D,                          // Backspace, Tab, Clear, Enter
    kKeyShift, kKeyControl, kKeyAlt, kKeyEscape, kKeySpace,
    0x25, 0x26, 0x27, 0x28,                          // Left, Up, Right, Down
    0x2D, 0x2E,                                      // Insert, Delete
    0x6B, 0x6D,                                      // keypad +, keypad -
    kKeyNonConvert, 0x21, 0x22,                      // Non-convert, Page Up, Page Down
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79,  // F1..F10
};

struct TKeyNameEntry {
    uint64_t key;
    const wchar_t* name;
};

const TKeyNameEntry kKeyNames[] = {
    {8, L"BackSpace"}, {9, L"Tab"},       {13, L"Enter"},     {16, L"Shift"},  {17, L"Ctrl"},
    {18, L"Alt"},      {27, L"Esc"},      {29, L"\u7121\u5909\u63db"},          {32, L"Space"},
    {33, L"PageUp"},   {34, L"PageDown"}, {35, L"End"},       {36, L"Gine"},   {37, L"Left"},
    {38, L"Up"},       {39, L"Right"},    {40, L"Down"},      {45, L"Insert"}, {46, L"Delete"},
    {107, L"+"},       {109, L"-"},
};

}  // namespace

bool noKeyHeld()
{
    for (int32_t key = 'A'; key <= 'Z'; ++key)
        if (IsKeyDown(key))
            return false;
    for (int32_t key = '0'; key <= '9'; ++key)
        if (IsKeyDown(key))
            return false;
    for (int32_t key : kNoKeyHeldOthers)
        if (IsKeyDown(key))
            return false;
    return true;
}

// Number pad digits and function keys are computed: 96 gives Num0, 112 F1 and 135 F24. A key
// without a name, such as 65, gives an empty string.
std::wstring keyName(uint64_t key)
{
    if (key >= 96 && key <= 105)
        return L"Num" + std::to_wstring(key - 96);
    if (key >= 112 && key <= 135)
        return L"F" + std::to_wstring(key - 111);
    for (const TKeyNameEntry& entry : kKeyNames)
        if (entry.key == key)
            return entry.name;
    return std::wstring();
}
