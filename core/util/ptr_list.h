#pragma once
// Owning pointer lists of at most 1,024 items with a current index, and the selectable list built from two of
// them: the items and one heap byte per item for its selected flag. Used for the layers of a document, the
// objects of a layer, comic-frame items and 3D objects.
//
// Members that construct or destroy an item are instantiated only for the lists that call them, so an item type
// needs a default constructor only where new items are made.

#include <algorithm>
#include <new>
#include <vector>

template <typename T>
class CPtrList {
public:
    static constexpr int kCapacity = 1024;

    // Allocates the 1,024 slots once, all null.
    CPtrList();
    // Destroys every item.
    ~CPtrList();
    CPtrList(const CPtrList&) = delete;
    CPtrList& operator=(const CPtrList&) = delete;

    int GetCount() const { return m_count; }
    bool IsFull() const { return m_count >= kCapacity; }
    // The current index, or -1 for an empty list.
    int GetCurrentIndex() const { return m_count > 0 ? m_current : -1; }
    T* GetCurrent() const { return GetAt(m_current); }
    // False, changing nothing, for an index outside the list.
    bool SetCurrentIndex(int index);
    // The item at index, or null outside the list.
    T* GetAt(int index) const { return IsIndex(index) ? m_items[index] : nullptr; }
    bool IsIndex(int index) const { return index >= 0 && index < m_count; }

    // A new default item at index (anything outside 0..count appends), made current. Null, changing nothing,
    // when the list is full or the item cannot be allocated.
    T* InsertNew(int index);
    T* InsertNewLayer(int index) { return InsertNew(index); }
    T* InsertNewMaterial(int index) { return InsertNew(index); }
    // A new default item at the end, made current; null when full.
    T* AppendNew() { return InsertNew(m_count); }

    // Destroys the item at index and closes the gap. The current index moves down only when it was at or past
    // the new end, and stays at 0 or above. False for an empty list or an index outside it.
    bool RemoveAt(int index);
    bool RemoveMaterialAt(int index) { return RemoveAt(index); }
    bool RemoveFrameAt(int index) { return RemoveAt(index); }

    // Destroys every item; the list is then empty with current index 0.
    void Clear();
    void DeleteAllLayers() { Clear(); }
    void DeleteAll() { Clear(); }

    // Puts item into slot index without destroying the previous occupant, which is handed back in previous and
    // is the caller's from now on. Item may be null (an emptied slot; removing it later destroys nothing). False,
    // changing nothing, for an index outside the list.
    bool ReplaceAt(int index, T* item, T*& previous);

    // Takes the item at from out and puts it back so that it ends at to; the others keep their order. Makes to
    // current. False for fewer than 2 items, equal indices or an index outside the list.
    bool Move(int to, int from);
    // Moves the items named by indices (strictly ascending, each inside the list) as one block to dest, clamped
    // to 0..count. When dest is at or above the first index, every moved item counts as lying below dest, so the
    // block starts at dest minus the number of indices. The current index is kept. False, changing nothing, for
    // fewer than 2 items, no indices, or indices that are out of range, repeated or not ascending.
    bool MoveIndicesTo(int dest, const std::vector<int>& indices);
    // Moves the n items start..start+n-1 so that they lie before the item that was at dest (dest = count: at the
    // top), and makes the last moved item current. False, changing nothing, for fewer than 2 items, n < 1, a block
    // past the end, dest equal to start, dest outside 0..count, or dest inside the block.
    bool MoveRange(int dest, int start, int n);

private:
    template <typename U>
    friend class CSelectableList;

    // Takes ownership of item (not null) and inserts it as InsertNew does; the caller has checked the capacity.
    void Place(int index, T* item);
    // The 1,024 slots, taken on the first insertion so that an empty list costs none; false when they
    // cannot be had.
    bool TakeSlots();

    T** m_items = nullptr;
    int m_count = 0;
    int m_current = 0;
};

extern template class CPtrList<unsigned char>;

// The flags list holds one byte per item: 1 selected, 0 not. Its current index mirrors the items' one. The
// selection operations keep the current item selected whenever the list is not empty.
template <typename T>
class CSelectableList {
public:
    using TFlagList = CPtrList<unsigned char>;

    CSelectableList() = default;
    // Destroys the flags, then the items.
    ~CSelectableList();
    CSelectableList(const CSelectableList&) = delete;
    CSelectableList& operator=(const CSelectableList&) = delete;

    CPtrList<T>& GetItems() { return m_items; }
    const CPtrList<T>& GetItems() const { return m_items; }
    TFlagList& GetFlags() { return m_flags; }
    const TFlagList& GetFlags() const { return m_flags; }

    int GetCount() const { return m_items.GetCount(); }
    T* GetAt(int index) const { return m_items.GetAt(index); }
    // The current index, or -1 for an empty list.
    int GetCurrentIndex() const { return m_items.GetCurrentIndex(); }
    T* GetCurrent() const { return m_items.GetCurrent(); }
    // Makes index current in both lists; false, changing nothing, outside the list. The flags are not touched.
    bool SetCurrentIndex(int index);

    bool IsSelected(int index) const;
    // Sets or clears one flag; false outside the list. The caller re-syncs.
    bool SetSelected(int index, bool selected);
    // The indices whose flag is set, ascending.
    std::vector<int> GetSelectedIndices() const;
    int CountSelected() const;
    // Selects every item from the current index to index, both included; the other flags stay. Nothing
    // for an index outside the list or without a current item.
    void SelectRange(int index);

    // A new default item and a flag at index (outside 0..count: at the end); the new item becomes current and the
    // only selected one. Null, changing nothing, when the list is full or memory runs out.
    T* InsertNew(int index);
    T* InsertNewLayer(int index) { return InsertNew(index); }
    T* InsertNewMaterial(int index) { return InsertNew(index); }
    // As InsertNew at the end; outIndex is the new item's index, or -1 when nothing was added.
    T* AppendNew(int& outIndex);
    T* AppendNewLayer(int& outIndex) { return AppendNew(outIndex); }
    T* AppendNewMaterial(int& outIndex) { return AppendNew(outIndex); }

    // Removes the flag and the item at index, then re-syncs; the item removal's result.
    bool RemoveAndReselect(int index);
    bool RemoveMaterialAndReselect(int index) { return RemoveAndReselect(index); }

    void ClearSelection();
    // Nothing for an index outside the flags; otherwise only index selected, and it becomes current.
    void SelectOnly(int index);
    // With no flag set the current item becomes selected; when the current item is not selected, the topmost
    // selected item becomes current.
    void SyncSelection();
    // Exactly the listed indices selected (those outside the list ignored), then re-synced.
    void SelectIndices(const std::vector<int>& indices);
    // Where a new item goes: 0 for an empty list, after the highest selected item when more than one is
    // selected, else after the current one.
    int GetInsertPosition() const;

private:
    // Flags and items that both exist.
    int PairedCount() const { return std::min(m_items.GetCount(), m_flags.GetCount()); }
    T* InsertAt(int index, int* outIndex);

    CPtrList<T> m_items;
    TFlagList m_flags;
};

// ---------------------------------------------------------------------------------------------------------------

template <typename T>
CPtrList<T>::CPtrList() = default;

template <typename T>
bool CPtrList<T>::TakeSlots()
{
    if (!m_items)
        m_items = new (std::nothrow) T*[kCapacity]();
    return m_items != nullptr;
}

template <typename T>
CPtrList<T>::~CPtrList()
{
    Clear();
    delete[] m_items;
}

template <typename T>
bool CPtrList<T>::SetCurrentIndex(int index)
{
    if (!IsIndex(index))
        return false;
    m_current = index;
    return true;
}

template <typename T>
void CPtrList<T>::Place(int index, T* item)
{
    const int oldCount = m_count;
    m_items[m_count++] = item;
    m_current = oldCount;
    Move(index, oldCount);
}

template <typename T>
T* CPtrList<T>::InsertNew(int index)
{
    if (IsFull() || !TakeSlots())
        return nullptr;
    T* item = new (std::nothrow) T();
    if (!item)
        return nullptr;
    Place(index, item);
    return item;
}

template <typename T>
bool CPtrList<T>::RemoveAt(int index)
{
    if (!IsIndex(index))
        return false;
    delete m_items[index];
    std::copy(m_items + index + 1, m_items + m_count, m_items + index);
    m_items[--m_count] = nullptr;
    if (m_current >= m_count)
        --m_current;
    if (m_current < 0)
        m_current = 0;
    return true;
}

template <typename T>
void CPtrList<T>::Clear()
{
    for (int i = 0; i < m_count; ++i) {
        delete m_items[i];
        m_items[i] = nullptr;
    }
    m_count = 0;
    m_current = 0;
}

template <typename T>
bool CPtrList<T>::ReplaceAt(int index, T* item, T*& previous)
{
    if (!IsIndex(index))
        return false;
    previous = m_items[index];
    m_items[index] = item;
    return true;
}

template <typename T>
bool CPtrList<T>::Move(int to, int from)
{
    if (m_count < 2 || to == from || !IsIndex(to) || !IsIndex(from))
        return false;
    if (to < from)
        std::rotate(m_items + to, m_items + from, m_items + from + 1);
    else
        std::rotate(m_items + from, m_items + from + 1, m_items + to + 1);
    m_current = to;
    return true;
}

template <typename T>
bool CPtrList<T>::MoveIndicesTo(int dest, const std::vector<int>& indices)
{
    if (m_count < 2 || indices.empty() || indices.size() > size_t(m_count))
        return false;
    for (size_t i = 0; i < indices.size(); ++i) {
        if (!IsIndex(indices[i]) || (i > 0 && indices[i] <= indices[i - 1]))
            return false;
    }
    const int n = int(indices.size());
    dest = std::clamp(dest, 0, m_count);
    // In range by the checks above: start + n <= count.
    const int start = dest >= indices[0] ? std::max(dest - n, 0) : dest;

    T* copy[kCapacity];
    std::copy(m_items, m_items + m_count, copy);
    std::fill(m_items, m_items + m_count, nullptr);
    for (int i = 0; i < n; ++i) {
        m_items[start + i] = copy[indices[i]];
        copy[indices[i]] = nullptr;
    }
    int next = 0;
    for (int slot = 0; slot < m_count; ++slot) {
        if (slot >= start && slot < start + n)
            continue;
        while (!copy[next])
            ++next;
        m_items[slot] = copy[next++];
    }
    return true;
}

template <typename T>
bool CPtrList<T>::MoveRange(int dest, int start, int n)
{
    if (m_count < 2 || n < 1 || !IsIndex(start) || n > m_count - start)
        return false;
    if (dest == start || dest < 0 || dest > m_count || (dest > start && dest < start + n))
        return false;
    if (dest >= start)
        dest -= n;
    // Here 0 <= dest <= count - n.
    if (dest < start)
        std::rotate(m_items + dest, m_items + start, m_items + start + n);
    else if (dest > start)
        std::rotate(m_items + start, m_items + start + n, m_items + dest + n);
    m_current = dest + n - 1;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------

template <typename T>
CSelectableList<T>::~CSelectableList()
{
    m_flags.Clear();
    m_items.Clear();
}

template <typename T>
bool CSelectableList<T>::SetCurrentIndex(int index)
{
    if (!m_items.IsIndex(index))
        return false;
    m_items.SetCurrentIndex(index);
    m_flags.SetCurrentIndex(index);
    return true;
}

template <typename T>
bool CSelectableList<T>::IsSelected(int index) const
{
    const unsigned char* flag = m_flags.GetAt(index);
    return flag && *flag;
}

template <typename T>
bool CSelectableList<T>::SetSelected(int index, bool selected)
{
    unsigned char* flag = m_flags.GetAt(index);
    if (!flag)
        return false;
    *flag = selected ? 1 : 0;
    return true;
}

template <typename T>
std::vector<int> CSelectableList<T>::GetSelectedIndices() const
{
    std::vector<int> out;
    const int n = PairedCount();
    for (int i = 0; i < n; ++i) {
        if (IsSelected(i))
            out.push_back(i);
    }
    return out;
}

template <typename T>
void CSelectableList<T>::SelectRange(int index)
{
    const int current = GetCurrentIndex();
    if (current < 0 || index < 0 || index >= PairedCount())
        return;
    const int first = index < current ? index : current;
    const int last = index < current ? current : index;
    for (int i = first; i <= last; ++i)
        SetSelected(i, true);
}

template <typename T>
int CSelectableList<T>::CountSelected() const
{
    int selected = 0;
    const int n = PairedCount();
    for (int i = 0; i < n; ++i)
        selected += IsSelected(i) ? 1 : 0;
    return selected;
}

template <typename T>
T* CSelectableList<T>::InsertAt(int index, int* outIndex)
{
    if (outIndex)
        *outIndex = -1;
    if (m_items.IsFull() || m_flags.IsFull() || !m_items.TakeSlots() || !m_flags.TakeSlots())
        return nullptr;
    unsigned char* flag = new (std::nothrow) unsigned char(0);
    T* item = flag ? new (std::nothrow) T() : nullptr;
    if (!item) {
        delete flag;
        return nullptr;
    }
    m_flags.Place(index, flag);
    m_items.Place(index, item);
    if (outIndex)
        *outIndex = m_items.m_current;
    ClearSelection();
    SyncSelection();
    return item;
}

template <typename T>
T* CSelectableList<T>::InsertNew(int index)
{
    return InsertAt(index, nullptr);
}

template <typename T>
T* CSelectableList<T>::AppendNew(int& outIndex)
{
    return InsertAt(m_items.GetCount(), &outIndex);
}

template <typename T>
bool CSelectableList<T>::RemoveAndReselect(int index)
{
    m_flags.RemoveAt(index);
    const bool removed = m_items.RemoveAt(index);
    SyncSelection();
    return removed;
}

template <typename T>
void CSelectableList<T>::ClearSelection()
{
    for (int i = 0; i < m_flags.m_count; ++i) {
        if (m_flags.m_items[i])
            *m_flags.m_items[i] = 0;
    }
}

template <typename T>
void CSelectableList<T>::SelectOnly(int index)
{
    if (index < 0 || index >= m_flags.GetCount())
        return;
    ClearSelection();
    SetSelected(index, true);
    SyncSelection();
}

template <typename T>
void CSelectableList<T>::SelectIndices(const std::vector<int>& indices)
{
    ClearSelection();
    for (int index : indices)
        if (SetSelected(index, true))
            SyncSelection();
    SyncSelection();
}

template <typename T>
int CSelectableList<T>::GetInsertPosition() const
{
    if (GetCount() == 0)
        return 0;
    const std::vector<int> selected = GetSelectedIndices();
    if (selected.size() > 1)
        return selected.back() + 1;
    return GetCurrentIndex() + 1;
}

template <typename T>
void CSelectableList<T>::SyncSelection()
{
    if (m_items.GetCount() == 0)
        return;
    const int current = m_items.m_current;
    if (CountSelected() == 0) {
        if (!m_items.IsIndex(current))
            return;
        m_flags.SetCurrentIndex(current);
        ClearSelection();
        SetSelected(current, true);
    }
    if (IsSelected(current))
        return;
    for (int i = PairedCount() - 1; i >= 0; --i) {
        if (IsSelected(i)) {
            m_items.m_current = i;
            m_flags.m_current = i;
            return;
        }
    }
}
