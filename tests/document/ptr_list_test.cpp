/*
 * Exercises an owning pointer list and its selectable variant, which keeps a list of flags
 * parallel to its items. Helpers fill a list with counted items whose tags record creation order,
 * so a list's order can be compared as plain integers. Most tests walk a table of cases, building
 * a fresh list for each one, and a few compare results with a simple vector model over many
 * arguments or random edits. The construction counters are static and shared by the tests, so they
 * must be reset before a list is filled if its tags are to start at 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <random>
#include <vector>

#include "document/ptr_list.h"

namespace {

// Counts its constructions and destructions; tag is the construction number since the last Reset.
struct TCounted {
    static int constructed;
    static int destroyed;
    static void Reset() { constructed = destroyed = 0; }

    // Taking the tag from the counter ties order to creation: after a reset, the fourth item made
    // has tag 3.
    TCounted() : tag(constructed++) {}
    ~TCounted() { ++destroyed; }
    // An implicit copy would not raise constructed, yet its destructor would raise destroyed, and
    // two items would share a tag. Deleting the copy operations keeps the two counters comparable.
    TCounted(const TCounted&) = delete;
    TCounted& operator=(const TCounted&) = delete;

    int tag;
};
int TCounted::constructed = 0;
int TCounted::destroyed = 0;

// An item whose allocation can be made to fail.
struct TFailing {
    static bool fail;
    // Declaring operator new in the class hides the global forms, so this item can be created only
    // with new (std::nothrow). Because the function is noexcept, a null result makes the new
    // expression yield null without running a constructor.
    static void* operator new(std::size_t size, const std::nothrow_t& nt) noexcept
    {
        return fail ? nullptr : ::operator new(size, nt);
    }
    // A delete expression for this type looks in the class first, so this hands the memory back to
    // the global heap it came from.
    static void operator delete(void* p) noexcept { ::operator delete(p); }
    int value = 7;
};
bool TFailing::fail = false;

// No default constructor: a list of it compiles as long as nothing makes new items.
struct TNoDefault {
    explicit TNoDefault(int v) : value(v) {}
    int value;
};

// Complete only after the holder, as a document holds layers declared elsewhere.
struct TLater;
struct THolder {
    CSelectableList<TLater> list;
    // Only declared here, since destroying the list member deletes TLater items and that needs the
    // complete type. The definition follows TLater further down.
    ~THolder();
};

using Ints = std::vector<int>;
using List = CPtrList<TCounted>;
using SelList = CSelectableList<TCounted>;

class PtrListTest : public ::testing::Test {
protected:
    void SetUp() override { TCounted::Reset(); }
    // Locals of a test body are destroyed before TearDown runs, so items still owned by a list at
    // the end of a test are already counted here.
    void TearDown() override { EXPECT_EQ(TCounted::constructed, TCounted::destroyed) << "leaked or double-freed"; }
};

// count items tagged 0..count-1, the last one current.
void Fill(List& list, int count)
{
    // ASSERT_NE returns from this helper only, not from the calling test, which goes on with a
    // shorter list after a failure.
    for (int i = 0; i < count; ++i)
        ASSERT_NE(list.AppendNew(), nullptr);
}

// Appending to a selectable list selects only the new item, so after this call the last item is
// both current and the only selected one.
void Fill(SelList& list, int count)
{
    int index = -1;
    for (int i = 0; i < count; ++i)
        ASSERT_NE(list.AppendNewLayer(index), nullptr);
}

Ints Tags(const List& list)
{
    Ints out;
    // A slot can hold null after ReplaceAt, so an empty slot is reported as -1, which no item uses
    // as its tag.
    for (int i = 0; i < list.GetCount(); ++i)
        out.push_back(list.GetAt(i) ? list.GetAt(i)->tag : -1);
    return out;
}

// Entry i of the result belongs to item i. Reading the flag list directly, not through IsSelected,
// also exposes a flag count that differs from the item count.
Ints Flags(const SelList& list)
{
    Ints out;
    const auto& flags = list.GetFlags();
    for (int i = 0; i < flags.GetCount(); ++i)
        out.push_back(*flags.GetAt(i));
    return out;
}

// Sets the flags to the given values and the current index of both lists.
void SetState(SelList& list, const Ints& flags, int current)
{
    // The flags must cover the whole list, because flags left over from Fill would otherwise stay
    // set.
    ASSERT_EQ(int(flags.size()), list.GetCount());
    for (int i = 0; i < int(flags.size()); ++i)
        list.SetSelected(i, flags[i] != 0);
    // Pass -1 for an empty list, where there is no index to make current. Setting the current
    // index does not select that item, so a test can start with an unselected current item.
    if (current >= 0) {
        ASSERT_TRUE(list.SetCurrentIndex(current));
    }
}

Ints Range(int n)
{
    Ints out(n);
    for (int i = 0; i < n; ++i)
        out[i] = i;
    return out;
}

struct TLater {
    int value = 0;
};
THolder::~THolder() = default;

}  // namespace

// ----------------------------------------------------------------------------------------------------------------
// Insertion

TEST_F(PtrListTest, InsertPlacesTheNewItemAndMakesItCurrent)
{
    struct Case {
        const char* name;
        int count;
        int index;
        Ints order;  // new item's tag is count
        int current;
    };
    // An index from 0 to count inserts at that place and anything else appends. In the middle
    // case, tags 0, 1, 2 with index 1 become 0, 3, 1, 2 and the current index is 1.
    const Case cases[] = {
        {"empty list, index 0", 0, 0, {0}, 0},
        {"empty list, index -1", 0, -1, {0}, 0},
        {"empty list, index 5", 0, 5, {0}, 0},
        {"start", 3, 0, {3, 0, 1, 2}, 0},
        {"middle", 3, 1, {0, 3, 1, 2}, 1},
        {"just below the top", 3, 2, {0, 1, 3, 2}, 2},
        {"at count appends", 3, 3, {0, 1, 2, 3}, 3},
        {"negative appends", 3, -1, {0, 1, 2, 3}, 3},
        {"beyond the list appends", 3, 9, {0, 1, 2, 3}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Tags restart at 0 for each case, which is what makes the new item's tag equal to the
        // case's count.
        TCounted::Reset();
        List list;
        Fill(list, c.count);
        // Fill leaves the last item current, index 2 for three items, which is also the answer
        // expected just below the top. Starting from 0 makes that case prove that the insert moved
        // the index. On an empty list the call has no item to choose and its result is ignored.
        list.SetCurrentIndex(0);
        TCounted* item = list.InsertNewLayer(c.index);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->tag, c.count);
        EXPECT_EQ(Tags(list), c.order);
        EXPECT_EQ(list.GetCurrentIndex(), c.current);
        EXPECT_EQ(list.GetCurrent(), item);
    }
    TCounted::Reset();
}

TEST_F(PtrListTest, SelectableInsertSelectsOnlyTheNewItem)
{
    struct Case {
        const char* name;
        Ints flags;  // before
        int current;
        int index;
        Ints order;
        int newIndex;
    };
    // Flags must shift with their items before the old selection is dropped. In the middle case,
    // flags 0, 0, 1 with an insert at 2 become 0, 0, 1, 0: the set flag now belongs to the new
    // item, and the old item 2 sits unselected in slot 3.
    const Case cases[] = {
        {"empty", {}, -1, 0, {0}, 0},
        {"start, several selected before", {1, 1, 1}, 2, 0, {3, 0, 1, 2}, 0},
        {"middle", {0, 0, 1}, 2, 2, {0, 1, 3, 2}, 2},
        {"end", {1, 0, 1}, 0, 3, {0, 1, 2, 3}, 3},
        {"negative appends", {1, 0, 0}, 0, -1, {0, 1, 2, 3}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCounted::Reset();
        SelList list;
        Fill(list, int(c.flags.size()));
        SetState(list, c.flags, c.current);
        TCounted* item = list.InsertNewMaterial(c.index);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(Tags(list.GetItems()), c.order);
        Ints expected(c.order.size(), 0);
        expected[c.newIndex] = 1;
        EXPECT_EQ(Flags(list), expected);
        EXPECT_EQ(list.GetCurrentIndex(), c.newIndex);
        // The flag list has a current index of its own, which has to follow that of the items.
        EXPECT_EQ(list.GetFlags().GetCurrentIndex(), c.newIndex);
        EXPECT_EQ(list.GetCurrent(), item);
    }
    TCounted::Reset();
}

TEST_F(PtrListTest, AppendReportsTheIndexAndSelectsOnlyTheNewItem)
{
    SelList list;
    Fill(list, 3);
    SetState(list, {1, 1, 1}, 0);
    // Neither a valid index nor the -1 used for failure, so the later check shows that the call
    // wrote the result.
    int index = -7;
    TCounted* item = list.AppendNewLayer(index);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(list.GetAt(3), item);
    EXPECT_EQ(list.GetCurrentIndex(), 3);
    EXPECT_EQ(Flags(list), (Ints{0, 0, 0, 1}));
}

TEST_F(PtrListTest, FullListRefusesInsertsAndChangesNothing)
{
    SelList list;
    Fill(list, List::kCapacity);
    ASSERT_EQ(list.GetCount(), 1024);
    // Clears the flag Fill left on the last item. The two flags set next are then the whole
    // selection, and setting flag 10 must not move the current index away from 500.
    SetState(list, Ints(1024, 0), 500);
    list.SetSelected(10, true);
    list.SetSelected(500, true);
    const Ints order = Tags(list.GetItems());
    // An unchanged construction count shows that a full list refuses before it makes an item, not
    // by making one and destroying it.
    const int made = TCounted::constructed;

    // Starts at a valid index so that the -1 written on refusal is visible.
    int index = 5;
    EXPECT_EQ(list.InsertNewLayer(0), nullptr);
    EXPECT_EQ(list.InsertNewMaterial(-1), nullptr);
    EXPECT_EQ(list.AppendNewLayer(index), nullptr);
    EXPECT_EQ(index, -1);
    // Item and flag lists each enforce the capacity themselves, so they are also tried without the
    // selectable wrapper.
    EXPECT_EQ(list.GetItems().InsertNewLayer(3), nullptr);
    EXPECT_EQ(list.GetFlags().InsertNew(3), nullptr);

    EXPECT_EQ(TCounted::constructed, made);
    EXPECT_EQ(Tags(list.GetItems()), order);
    EXPECT_EQ(list.GetFlags().GetCount(), 1024);
    EXPECT_EQ(list.GetSelectedIndices(), (Ints{10, 500}));
    EXPECT_EQ(list.GetCurrentIndex(), 500);
}

// Only TFailing allocations are made to fail, so the flag's own allocation could still succeed.
// The flag count staying at 2 shows that no flag is left behind without an item.
TEST_F(PtrListTest, FailedAllocationChangesNothing)
{
    CSelectableList<TFailing> list;
    int index = -1;
    ASSERT_NE(list.AppendNew(index), nullptr);
    ASSERT_NE(list.AppendNew(index), nullptr);
    // Moves the selection off the last item, where a failed append that still touched it would be
    // hard to notice.
    list.SelectOnly(0);

    // The checks up to the reset are EXPECT, not ASSERT, so a failure cannot leave the function
    // early with this static flag still set.
    TFailing::fail = true;
    EXPECT_EQ(list.InsertNew(1), nullptr);
    EXPECT_EQ(list.AppendNew(index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(list.GetItems().InsertNew(0), nullptr);
    TFailing::fail = false;

    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetFlags().GetCount(), 2);
    EXPECT_EQ(list.GetCurrentIndex(), 0);
    EXPECT_EQ(list.GetSelectedIndices(), (Ints{0}));
}

// ----------------------------------------------------------------------------------------------------------------
// Removal

TEST_F(PtrListTest, RemoveClosesTheGapAndKeepsCurrentInRange)
{
    struct Case {
        const char* name;
        int count;
        int current;
        int index;
        bool ok;
        Ints order;
        int currentAfter;  // GetCurrentIndex
    };
    // The current index stays a position and does not follow its item; it is only lowered to the
    // new last index. With 4 items and current 3, removing index 1 leaves 3 items, so current
    // becomes 2. With current 2, removing index 0 keeps 2, which now names tag 3. An emptied list
    // ends at -1.
    const Case cases[] = {
        {"last item while current", 4, 3, 3, true, {0, 1, 2}, 2},
        {"current item in the middle", 4, 1, 1, true, {0, 2, 3}, 1},
        {"below current: index kept", 4, 2, 0, true, {1, 2, 3}, 2},
        {"above current", 4, 1, 3, true, {0, 1, 2}, 1},
        {"below current at the top: moves down", 4, 3, 1, true, {0, 2, 3}, 2},
        {"only item", 1, 0, 0, true, {}, -1},
        {"negative index", 3, 1, -1, false, {0, 1, 2}, 1},
        {"index at count", 3, 1, 3, false, {0, 1, 2}, 1},
        {"empty list", 0, 0, 0, false, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCounted::Reset();
        List list;
        Fill(list, c.count);
        if (c.count > 0) {
            ASSERT_TRUE(list.SetCurrentIndex(c.current));
        }
        EXPECT_EQ(list.RemoveAt(c.index), c.ok);
        // Checked while the list is still alive, so the destruction counted is the removal's own
        // work.
        EXPECT_EQ(TCounted::destroyed, c.ok ? 1 : 0);
        EXPECT_EQ(Tags(list), c.order);
        EXPECT_EQ(list.GetCurrentIndex(), c.currentAfter);
        // The slot just past the last item must read as null, even when a removal has just vacated
        // it.
        EXPECT_EQ(list.GetAt(list.GetCount()), nullptr);
    }
    TCounted::Reset();
}

TEST_F(PtrListTest, RemoveFamilyMembersDestroyTheirItems)
{
    List list;
    Fill(list, 3);
    EXPECT_TRUE(list.RemoveMaterialAt(0));
    EXPECT_TRUE(list.RemoveFrameAt(0));
    // Two removals leave one item, so index 1 is already out of range.
    EXPECT_FALSE(list.RemoveFrameAt(1));
    EXPECT_EQ(TCounted::destroyed, 2);
    EXPECT_EQ(Tags(list), (Ints{2}));
}

TEST_F(PtrListTest, RemoveAndReselectKeepsFlagsPairedAndCurrentSelected)
{
    struct Case {
        const char* name;
        Ints flags;
        int current;
        int index;
        bool ok;
        Ints order;
        Ints flagsAfter;
        int currentAfter;
    };
    // After the removal the current index is lowered if needed, and then the SyncSelection rule
    // applies. In the first case flags 0, 1, 0, 1 lose entry 3 and current drops to 2. That item
    // is unselected, so the topmost selected one, index 1, becomes current. With nothing else
    // selected, the current item is selected instead.
    const Case cases[] = {
        {"current removed, another selected takes over", {0, 1, 0, 1}, 3, 3, true, {0, 1, 2}, {0, 1, 0}, 1},
        {"current removed, nothing else selected", {0, 0, 1}, 2, 2, true, {0, 1}, {0, 1}, 1},
        {"unselected item below current", {0, 0, 1, 0}, 2, 0, true, {1, 2, 3}, {0, 1, 0}, 1},
        {"selected item below current", {1, 0, 1}, 2, 0, true, {1, 2}, {0, 1}, 1},
        {"only item", {1}, 0, 0, true, {}, {}, -1},
        {"bad index", {0, 1}, 1, 2, false, {0, 1}, {0, 1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCounted::Reset();
        SelList list;
        Fill(list, int(c.flags.size()));
        SetState(list, c.flags, c.current);
        EXPECT_EQ(list.RemoveAndReselect(c.index), c.ok);
        EXPECT_EQ(Tags(list.GetItems()), c.order);
        EXPECT_EQ(Flags(list), c.flagsAfter);
        EXPECT_EQ(list.GetCurrentIndex(), c.currentAfter);
    }
    TCounted::Reset();

    SelList objects;
    Fill(objects, 2);
    EXPECT_TRUE(objects.RemoveMaterialAndReselect(0));
    EXPECT_EQ(objects.GetFlags().GetCount(), 1);
    EXPECT_EQ(TCounted::destroyed, 1);
}

// ----------------------------------------------------------------------------------------------------------------
// Reordering

TEST_F(PtrListTest, MoveTakesOutAndPutsBack)
{
    struct Case {
        const char* name;
        int count;
        int to;
        int from;
        bool ok;
        Ints order;
        int current;
    };
    // The first argument is the index the item has afterwards. Moving 1 to 3 in a list of 5 takes
    // tag 1 out, leaving 0, 2, 3, 4, and puts it back at 3, giving 0, 2, 3, 1, 4. The moved item
    // becomes current, while a refused move leaves current on the last item.
    const Case cases[] = {
        {"up", 5, 3, 1, true, {0, 2, 3, 1, 4}, 3},
        {"down", 5, 0, 4, true, {4, 0, 1, 2, 3}, 0},
        {"neighbours", 5, 2, 1, true, {0, 2, 1, 3, 4}, 2},
        {"equal indices", 5, 2, 2, false, {0, 1, 2, 3, 4}, 4},
        {"one item", 1, 0, 0, false, {0}, 0},
        {"to outside", 5, 5, 1, false, {0, 1, 2, 3, 4}, 4},
        {"from outside", 5, 1, -1, false, {0, 1, 2, 3, 4}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCounted::Reset();
        List list;
        Fill(list, c.count);
        EXPECT_EQ(list.Move(c.to, c.from), c.ok);
        EXPECT_EQ(Tags(list), c.order);
        EXPECT_EQ(list.GetCurrentIndex(), c.current);
    }
    TCounted::Reset();
}

TEST_F(PtrListTest, MoveRangeMovesTheBlockAndRefusesBadArguments)
{
    struct Case {
        const char* name;
        int count;
        int dest;
        int start;
        int n;
        bool ok;
        Ints order;
        int current;  // unchanged (count - 1) when refused
    };
    // Here dest is a gap counted before the block is taken out, so it may equal count. For dest 4,
    // start 0 and n 2, the remaining 2, 3, 4, 5 receive the block at 4 - 2 = 2, giving 2, 3, 0, 1,
    // 4, 5. Current becomes the block's last item, 2 + 2 - 1 = 3. A dest just above the block is
    // accepted and moves only the current index.
    const Case cases[] = {
        {"to the top (dest = count)", 6, 6, 1, 2, true, {0, 3, 4, 5, 1, 2}, 5},
        {"down to the bottom", 6, 0, 3, 2, true, {3, 4, 0, 1, 2, 5}, 1},
        {"up into the middle", 6, 4, 0, 2, true, {2, 3, 0, 1, 4, 5}, 3},
        {"just above the block: order kept", 6, 3, 1, 2, true, {0, 1, 2, 3, 4, 5}, 2},
        {"whole list to the top", 3, 3, 0, 3, true, {0, 1, 2}, 2},
        // Refusals: the list stays as it was.
        {"dest equals start", 6, 2, 2, 2, false, {0, 1, 2, 3, 4, 5}, 5},
        {"dest inside the block", 6, 3, 2, 3, false, {0, 1, 2, 3, 4, 5}, 5},
        {"dest inside the block near the bottom", 6, 1, 0, 4, false, {0, 1, 2, 3, 4, 5}, 5},
        {"block past the end", 6, 0, 4, 3, false, {0, 1, 2, 3, 4, 5}, 5},
        {"huge n", 6, 0, 1, 1 << 30, false, {0, 1, 2, 3, 4, 5}, 5},
        {"n = 0", 6, 0, 2, 0, false, {0, 1, 2, 3, 4, 5}, 5},
        {"negative n", 6, 0, 2, -1, false, {0, 1, 2, 3, 4, 5}, 5},
        {"dest beyond count", 6, 7, 1, 1, false, {0, 1, 2, 3, 4, 5}, 5},
        {"negative dest", 6, -1, 1, 1, false, {0, 1, 2, 3, 4, 5}, 5},
        {"start outside", 6, 0, 6, 1, false, {0, 1, 2, 3, 4, 5}, 5},
        {"one item", 1, 1, 0, 1, false, {0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCounted::Reset();
        List list;
        Fill(list, c.count);
        EXPECT_EQ(list.MoveRange(c.dest, c.start, c.n), c.ok);
        EXPECT_EQ(Tags(list), c.order);
        EXPECT_EQ(list.GetCurrentIndex(), c.current);
    }
    TCounted::Reset();
}

// Every argument combination on small lists against a plain erase-and-insert model.
TEST_F(PtrListTest, MoveRangeMatchesTheModel)
{
    for (int count = 1; count <= 6; ++count) {
        for (int start = -1; start <= count; ++start) {
            for (int n = -1; n <= count + 1; ++n) {
                for (int dest = -1; dest <= count + 1; ++dest) {
                    SCOPED_TRACE(testing::Message() << "count " << count << " dest " << dest << " start " << start
                                                    << " n " << n);
                    // Start, n and dest also run past their limits, so refusals are compared as
                    // well. A dest equal to start or strictly inside the block is invalid, but
                    // start + n is allowed.
                    const bool valid = count >= 2 && n >= 1 && start >= 0 && start + n <= count && dest != start &&
                                       dest >= 0 && dest <= count && !(dest > start && dest < start + n);
                    Ints model = Range(count);
                    int current = count - 1;
                    if (valid) {
                        const Ints block(model.begin() + start, model.begin() + start + n);
                        model.erase(model.begin() + start, model.begin() + start + n);
                        // Taking out n items below dest shifts the gap down by n. A valid dest
                        // above start is at least start + n, so the result never falls below
                        // start.
                        const int at = dest >= start ? dest - n : dest;
                        model.insert(model.begin() + at, block.begin(), block.end());
                        current = at + n - 1;
                    }
                    TCounted::Reset();
                    List list;
                    Fill(list, count);
                    // ASSERT stops at the first mismatch, and the trace above names its arguments.
                    ASSERT_EQ(list.MoveRange(dest, start, n), valid);
                    ASSERT_EQ(Tags(list), model);
                    ASSERT_EQ(list.GetCurrentIndex(), current);
                }
            }
        }
    }
    TCounted::Reset();
}

TEST_F(PtrListTest, MoveIndicesToMovesOneBlockAndRefusesBadIndices)
{
    struct Case {
        const char* name;
        int dest;
        Ints indices;
        bool ok;
        Ints order;  // of a list of 6
    };
    // Only its order is used, as the expected result of the refused cases.
    const Case unchanged = {"", 0, {}, false, {0, 1, 2, 3, 4, 5}};
    // Dest is first clamped to 0..count. If it is at or above the first index, the whole block
    // size is subtracted, even for indices above dest, and the result is kept at 0 or more. For
    // dest 3 and indices 1, 5 the block starts at 3 - 2 = 1 among 0, 2, 3, 4, giving 0, 1, 5, 2,
    // 3, 4. Indices must be strictly ascending.
    const Case cases[] = {
        {"up past the block", 5, {0, 2}, true, {1, 3, 4, 0, 2, 5}},
        {"to the top", 6, {1, 3}, true, {0, 2, 4, 5, 1, 3}},
        {"dest beyond count is clamped", 99, {1, 3}, true, {0, 2, 4, 5, 1, 3}},
        {"down to the bottom", 0, {2, 4, 5}, true, {2, 4, 5, 0, 1, 3}},
        {"negative dest is clamped", -3, {4}, true, {4, 0, 1, 2, 3, 5}},
        {"down into the middle", 1, {3, 5}, true, {0, 3, 5, 1, 2, 4}},
        {"dest between the indices counts all as below", 3, {1, 5}, true, {0, 1, 5, 2, 3, 4}},
        {"block start not below 0", 1, {0, 1, 2}, true, {0, 1, 2, 3, 4, 5}},
        {"every item", 6, {0, 1, 2, 3, 4, 5}, true, {0, 1, 2, 3, 4, 5}},
        {"no indices", 2, {}, false, unchanged.order},
        {"index outside", 2, {1, 6}, false, unchanged.order},
        {"negative index", 2, {-1, 3}, false, unchanged.order},
        {"repeated index", 0, {3, 3}, false, unchanged.order},
        {"not ascending", 1, {5, 3, 4}, false, unchanged.order},
        {"more indices than items", 0, {0, 1, 2, 3, 4, 5, 5}, false, unchanged.order},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCounted::Reset();
        List list;
        Fill(list, 6);
        // Unlike Move and MoveRange, this call leaves the current index alone, even when a
        // different item ends up there.
        list.SetCurrentIndex(2);
        EXPECT_EQ(list.MoveIndicesTo(c.dest, c.indices), c.ok);
        EXPECT_EQ(Tags(list), c.order);
        EXPECT_EQ(list.GetCurrentIndex(), 2);
    }
    TCounted::Reset();

    List one;
    Fill(one, 1);
    // A list of one item is refused although the index is valid, as there is nothing to reorder.
    EXPECT_FALSE(one.MoveIndicesTo(1, {0}));
}

// Every ascending index set of a list of 5 and every destination, against a model that removes the block and
// inserts it where the block start rule puts it.
TEST_F(PtrListTest, MoveIndicesToMatchesTheModel)
{
    const int count = 5;
    // Each set bit picks one index, and going through the bits upward yields them in ascending
    // order. Starting at 1 leaves out the empty set, which is refused.
    for (int mask = 1; mask < (1 << count); ++mask) {
        Ints indices;
        for (int i = 0; i < count; ++i) {
            if (mask & (1 << i))
                indices.push_back(i);
        }
        const int n = int(indices.size());
        for (int dest = -2; dest <= count + 2; ++dest) {
            SCOPED_TRACE(testing::Message() << "mask " << mask << " dest " << dest);
            const int d = std::clamp(dest, 0, count);
            // This is a position among the items left after the block is removed. It cannot exceed
            // their number: d - n is at most count - n, and a d below the first index has at least
            // d unpicked items beneath it.
            const int start = d >= indices[0] ? std::max(d - n, 0) : d;
            Ints model;
            for (int i = 0; i < count; ++i) {
                if (!(mask & (1 << i)))
                    model.push_back(i);
            }
            model.insert(model.begin() + start, indices.begin(), indices.end());

            TCounted::Reset();
            List list;
            Fill(list, count);
            ASSERT_TRUE(list.MoveIndicesTo(dest, indices));
            ASSERT_EQ(Tags(list), model);
        }
    }
    TCounted::Reset();
}

// ----------------------------------------------------------------------------------------------------------------
// Selection

TEST_F(PtrListTest, SyncSelectionKeepsTheCurrentItemSelected)
{
    struct Case {
        const char* name;
        Ints flags;
        int current;
        Ints flagsAfter;
        int currentAfter;
    };
    // A selected current item wins over the others. Otherwise the highest selected index becomes
    // current: flags 0, 1, 0, 0, 1 with current 2 give 4. If no flag is set, the current item's
    // own flag is set.
    const Case cases[] = {
        {"current unselected: topmost selected takes over", {0, 1, 0, 0, 1}, 2, {0, 1, 0, 0, 1}, 4},
        {"nothing selected: current becomes selected", {0, 0, 0, 0, 0}, 3, {0, 0, 0, 1, 0}, 3},
        {"current selected: nothing changes", {1, 0, 1, 0, 1}, 2, {1, 0, 1, 0, 1}, 2},
        {"one selected below current", {1, 0, 0}, 2, {1, 0, 0}, 0},
        {"empty list", {}, -1, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCounted::Reset();
        SelList list;
        Fill(list, int(c.flags.size()));
        SetState(list, c.flags, c.current);
        list.SyncSelection();
        EXPECT_EQ(Flags(list), c.flagsAfter);
        EXPECT_EQ(list.GetCurrentIndex(), c.currentAfter);
        EXPECT_EQ(list.GetFlags().GetCurrentIndex(), c.currentAfter);
        EXPECT_EQ(list.CountSelected(), int(list.GetSelectedIndices().size()));
    }
    TCounted::Reset();
}

TEST_F(PtrListTest, SelectOnlyAndClearSelection)
{
    SelList list;
    Fill(list, 5);
    SetState(list, {1, 1, 0, 1, 0}, 0);

    // An index outside the list is ignored, so the earlier selection survives both calls.
    list.SelectOnly(5);
    list.SelectOnly(-1);
    EXPECT_EQ(list.GetSelectedIndices(), (Ints{0, 1, 3}));
    EXPECT_EQ(list.CountSelected(), 3);

    list.SelectOnly(2);
    EXPECT_EQ(Flags(list), (Ints{0, 0, 1, 0, 0}));
    EXPECT_EQ(list.GetCurrentIndex(), 2);
    EXPECT_EQ(list.GetFlags().GetCurrentIndex(), 2);

    // Clearing the flags keeps the current index, so the current item may be unselected until
    // SyncSelection or another selecting call runs.
    list.ClearSelection();
    EXPECT_EQ(list.CountSelected(), 0);
    EXPECT_TRUE(list.GetSelectedIndices().empty());
    EXPECT_FALSE(list.SetSelected(5, true));
    EXPECT_FALSE(list.IsSelected(-1));
    EXPECT_FALSE(list.SetCurrentIndex(5));
    EXPECT_EQ(list.GetCurrentIndex(), 2);
}

// Random inserts, appends, removals and selection changes: the flags stay paired with the items, the current
// index stays valid and selected, and the items stay in the order a plain model predicts.
TEST_F(PtrListTest, SelectionInvariantsHoldUnderRandomEdits)
{
    // The standard fixes this generator's sequence for a given seed, and taking remainders
    // directly avoids distributions, whose results differ between libraries. A failing step
    // therefore repeats.
    std::mt19937 rng(12345);
    SelList list;
    // Holds pointers only for comparison; the list owns the items. Entries are erased along with
    // their items, so none outlives what it points to.
    std::vector<const TCounted*> model;
    for (int step = 0; step < 4000; ++step) {
        const int count = list.GetCount();
        const int op = int(rng() % 6);
        // Runs from -1 to count + 1, so bad indices on both sides turn up. For an empty list the
        // range is -1 to 1.
        const int index = int(rng() % (count + 3)) - 1;
        if (op == 0) {
            TCounted* item = list.InsertNewLayer(index);
            // Holds only while the list is below its capacity, which matters if the number of
            // steps is raised.
            ASSERT_NE(item, nullptr);
            model.insert(index >= 0 && index <= count ? model.begin() + index : model.end(), item);
        } else if (op == 1) {
            int at = -1;
            TCounted* item = list.AppendNewLayer(at);
            ASSERT_NE(item, nullptr);
            ASSERT_EQ(at, count);
            model.push_back(item);
        } else if (op <= 3) {
            const bool ok = list.RemoveAndReselect(index);
            ASSERT_EQ(ok, index >= 0 && index < count);
            if (ok)
                model.erase(model.begin() + index);
        } else if (op == 4) {
            list.SetSelected(index, rng() % 2 != 0);
            // The line above can deselect the current item, and this restores the rule checked
            // below.
            list.SyncSelection();
        } else {
            // A bad index changes nothing here, so the rule still holds from the step before.
            list.SelectOnly(index);
        }

        ASSERT_EQ(list.GetFlags().GetCount(), list.GetCount());
        ASSERT_EQ(list.GetCount(), int(model.size()));
        for (int i = 0; i < list.GetCount(); ++i)
            ASSERT_EQ(list.GetAt(i), model[i]);
        if (list.GetCount() > 0) {
            ASSERT_TRUE(list.GetItems().IsIndex(list.GetCurrentIndex()));
            ASSERT_TRUE(list.IsSelected(list.GetCurrentIndex()));
            ASSERT_EQ(list.GetFlags().GetCurrentIndex(), list.GetCurrentIndex());
        } else {
            ASSERT_EQ(list.GetCurrentIndex(), -1);
            ASSERT_EQ(list.GetCurrent(), nullptr);
        }
    }
    // Items made but not yet destroyed must be exactly those in the list, so a removed item that
    // was not deleted shows up here.
    ASSERT_EQ(TCounted::constructed - TCounted::destroyed, list.GetCount());
}

// ----------------------------------------------------------------------------------------------------------------
// Ownership

TEST_F(PtrListTest, ListsDestroyEveryItemOnce)
{
    {
        SelList layers;
        Fill(layers, 10);
        List plain;
        Fill(plain, 5);
        EXPECT_EQ(TCounted::destroyed, 0);
    }
    // The counters are not reset within this test, so the totals run on: 10 + 5 = 15, then 4 more
    // make 19 and 2 more make 21.
    EXPECT_EQ(TCounted::destroyed, 15);

    List list;
    Fill(list, 4);
    list.DeleteAllLayers();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetCurrentIndex(), -1);
    EXPECT_EQ(list.GetAt(0), nullptr);
    EXPECT_EQ(TCounted::destroyed, 19);
    Fill(list, 2);
    list.DeleteAll();
    // Clearing an already empty list must not destroy anything again.
    list.Clear();
    EXPECT_EQ(TCounted::destroyed, 21);
    // An emptied list stays usable, and its first new item becomes current at index 0.
    ASSERT_NE(list.AppendNew(), nullptr);
    EXPECT_EQ(list.GetCurrentIndex(), 0);
}

TEST_F(PtrListTest, ReplaceAtHandsBackThePreviousItem)
{
    List list;
    Fill(list, 3);
    TCounted* outside = new TCounted;  // tag 3
    TCounted* previous = nullptr;

    // A refused replacement leaves the new item with the caller, so the same pointer can be
    // offered again. On success the list takes it over and the caller must delete the item handed
    // back.
    EXPECT_FALSE(list.ReplaceAt(3, outside, previous));
    EXPECT_EQ(previous, nullptr);
    ASSERT_TRUE(list.ReplaceAt(1, outside, previous));
    EXPECT_EQ(previous->tag, 1);
    EXPECT_EQ(Tags(list), (Ints{0, 3, 2}));
    EXPECT_EQ(TCounted::destroyed, 0);
    delete previous;

    // An emptied slot is removed without destroying anything.
    ASSERT_TRUE(list.ReplaceAt(0, nullptr, previous));
    EXPECT_EQ(previous->tag, 0);
    EXPECT_TRUE(list.RemoveAt(0));
    // The one destruction is the delete of tag 1 above. Tag 0 is still alive in previous and
    // belongs to the test.
    EXPECT_EQ(TCounted::destroyed, 1);
    delete previous;
    EXPECT_EQ(Tags(list), (Ints{3, 2}));
}

TEST_F(PtrListTest, ItemTypesNeedOnlyWhatTheUsedMembersNeed)
{
    // Members of a class template are compiled only when used, so these calls must not reach code
    // that default-constructs an item. The list is empty, so the edits are also refused.
    CSelectableList<TNoDefault> list;
    EXPECT_FALSE(list.RemoveAndReselect(0));
    EXPECT_FALSE(list.GetItems().Move(1, 0));
    EXPECT_FALSE(list.GetItems().MoveRange(1, 0, 1));
    list.SyncSelection();
    EXPECT_EQ(list.GetCurrent(), nullptr);

    // TLater is complete by now, so the same holder can create and destroy its items.
    THolder holder;
    int index = -1;
    ASSERT_NE(holder.list.AppendNew(index), nullptr);
    EXPECT_EQ(holder.list.GetCurrent()->value, 0);
}
