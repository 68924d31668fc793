#include "canvas/base/key_history.h"

#include <algorithm>

#include "core/util/progress.h"

CKeyStateHistory::CKeyStateHistory(const CKeyStateHistory& other) { CopyFrom(other); }

CKeyStateHistory& CKeyStateHistory::operator=(const CKeyStateHistory& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

void CKeyStateHistory::CopyFrom(const CKeyStateHistory& other)
{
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
    if (held.size() != keys.size())
        return false;
    for (uint64_t k : held)
        if (std::find(keys.begin(), keys.end(), k) == keys.end())
            return false;
    return true;
}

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

void CKeyStateHistory::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_head = 0;
    for (auto& held : m_held)
        held.clear();
    for (auto& event : m_events)
        event = TKeyEvent();
}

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

bool noKeyHeld()
{
    for (int32_t key : {kKeyShift, kKeyControl, kKeyAlt, kKeyNonConvert, kKeySpace, kKeyA, kKeyZ})
        if (IsKeyDown(key))
            return false;
    return true;
}
