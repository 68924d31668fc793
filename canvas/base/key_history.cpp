#include "canvas/base/key_history.h"

#include <algorithm>

#include "core/util/progress.h"

void CKeyStateHistory::Store(uint64_t key, bool down, std::vector<uint64_t> held)
{
    m_events[m_head] = TKeyEvent{key, down, GetElapsedMs()};
    m_held[m_head] = std::move(held);
    m_head = (m_head + 1) % kSlots;
}

bool CKeyStateHistory::keyDown(uint64_t key)
{
    std::vector<uint64_t> held = Latest();
    if (std::find(held.begin(), held.end(), key) != held.end())
        return false;
    held.push_back(key);
    Store(key, true, std::move(held));
    return true;
}

bool CKeyStateHistory::keyUp(uint64_t key)
{
    std::vector<uint64_t> held = Latest();
    const auto it = std::find(held.begin(), held.end(), key);
    if (it == held.end())
        return false;
    held.erase(it);
    Store(key, false, std::move(held));
    return true;
}

bool CKeyStateHistory::isOnlyKeysHeld(const std::vector<uint64_t>& keys) const
{
    const std::vector<uint64_t>& held = Latest();
    if (held.size() != keys.size())
        return false;
    for (uint64_t k : held)
        if (std::find(keys.begin(), keys.end(), k) == keys.end())
            return false;
    return true;
}

bool CKeyStateHistory::tapDuration(uint64_t key, int64_t& ms) const
{
    const TKeyEvent& last = m_events[(m_head + kSlots - 1) % kSlots];
    const TKeyEvent& before = m_events[(m_head + kSlots - 2) % kSlots];
    if (last.key != key || last.down || before.key != key || !before.down)
        return false;
    ms = last.time - before.time;
    return true;
}

void CKeyStateHistory::clear()
{
    m_head = 0;
    for (auto& held : m_held)
        held.clear();
    for (auto& event : m_events)
        event = TKeyEvent();
}

bool noKeyHeld()
{
    for (int32_t key : {kKeyShift, kKeyControl, kKeyAlt, kKeyNonConvert, kKeySpace, kKeyA, kKeyZ})
        if (IsKeyDown(key))
            return false;
    return true;
}
