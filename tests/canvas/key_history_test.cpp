/*
 * Drives a key state history through scripted presses and releases, then checks the key-polling
 * function and the key name lookup. The history has two sides that the tests keep apart: the set
 * of keys held now, and a ring of timed events from which tap durations are read. Time comes from
 * a global that the fixture installs as the clock source, so a duration is exact and needs no
 * waiting. The polling tests replace the real keyboard with small predicate functions. Clock and
 * key state provider are both process-wide, so each test that sets one puts nullptr back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "canvas/base/key_history.h"
#include "core/util/progress.h"

namespace {

// Not reset between tests, so a value can carry over from an earlier one. A test that compares a
// duration therefore sets the time before both the press and the release.
int64_t g_keyHistoryNow = 0;
int64_t KeyHistoryClock() { return g_keyHistoryNow; }

// GoogleTest builds a new fixture for each test, so keys starts empty every time, while the clock
// source is global and has to be undone in TearDown.
struct KeyHistoryTest : ::testing::Test {
    void SetUp() override { SetClockSourceForTest(&KeyHistoryClock); }
    void TearDown() override { SetClockSourceForTest(nullptr); }
    CKeyStateHistory keys;
};

enum EKeyHistoryOp { kKeyHistoryPress, kKeyHistoryRelease };

}  // namespace

TEST_F(KeyHistoryTest, PressesReleasesAndTheHeldSet)
{
    const uint64_t A = kKeyA, B = 'B', S = kKeySpace;
    const struct {
        EKeyHistoryOp op;
        uint64_t key;
        bool result;
        // Holds for the history after this row and all rows before it, so rows can't be reordered
        // or removed on their own.
        std::vector<uint64_t> held;  // the latest set afterwards, in press order
    } steps[] = {
        {kKeyHistoryPress, A, true, {A}},
        {kKeyHistoryPress, A, false, {A}},  // auto-repeat: nothing recorded
        {kKeyHistoryPress, B, true, {A, B}},
        {kKeyHistoryRelease, S, false, {A, B}},  // not held
        {kKeyHistoryRelease, A, true, {B}},
        {kKeyHistoryPress, S, true, {B, S}},
        {kKeyHistoryRelease, B, true, {S}},
        {kKeyHistoryRelease, S, true, {}},
        {kKeyHistoryRelease, S, false, {}},
    };
    for (const auto& s : steps) {
        // The result says whether the call changed anything: a press of a held key and a release
        // of a key that is up both give false.
        const bool r = s.op == kKeyHistoryPress ? keys.keyDown(s.key) : keys.keyUp(s.key);
        EXPECT_EQ(r, s.result) << s.key;
        EXPECT_TRUE(keys.isOnlyKeysHeld(s.held)) << s.key;
        std::vector<uint64_t> reversed(s.held.rbegin(), s.held.rend());
        EXPECT_TRUE(keys.isOnlyKeysHeld(reversed)) << "order does not matter";
        EXPECT_EQ(keys.isNoKeyHeld(), s.held.empty());
        EXPECT_EQ(keys.isOnlyKeysHeld({}), s.held.empty());
        // Must fail for {A, B} although B is held there; being held is not enough, it has to be
        // alone.
        EXPECT_EQ(keys.isOnlyKeyHeld(B), s.held == std::vector<uint64_t>{B});
        std::vector<uint64_t> more = s.held;
        // Z is not pressed in any row, so the longer list is always wrong. A check that only
        // looked for held keys within the list would wrongly accept it.
        more.push_back(kKeyZ);
        EXPECT_FALSE(keys.isOnlyKeysHeld(more)) << "an extra key is not held";
    }
}

TEST_F(KeyHistoryTest, TapDurationFollowsTheLatestTwoEvents)
{
    int64_t ms = -1;
    g_keyHistoryNow = 1000;
    ASSERT_TRUE(keys.keyDown(kKeySpace));
    // The press is the latest event and has no release after it, so there is no pair to measure
    // yet.
    EXPECT_FALSE(keys.tapDuration(kKeySpace, ms));  // still held
    g_keyHistoryNow = 1150;
    ASSERT_TRUE(keys.keyUp(kKeySpace));
    ASSERT_TRUE(keys.tapDuration(kKeySpace, ms));
    // 1150 - 1000, release time minus press time.
    EXPECT_EQ(ms, 150);
    EXPECT_FALSE(keys.tapDuration(kKeyA, ms));
    // A press of another key makes the tap old.
    ASSERT_TRUE(keys.keyDown(kKeyA));
    // The latest two events are now Space up and A down, which are not a press and release of one
    // key.
    EXPECT_FALSE(keys.tapDuration(kKeySpace, ms));
    ASSERT_TRUE(keys.keyUp(kKeyA));
    // Press and release both happen at 1150, so the length is 0. That still counts as a tap, which
    // is why the return value has to carry the answer and not ms.
    EXPECT_TRUE(keys.tapDuration(kKeyA, ms));
}

TEST_F(KeyHistoryTest, ClearForgetsTheEventsToo)
{
    // 64 events: the tap of A sits in slots 62 and 63, which the tap test reads right after a clear.
    for (int i = 0; i < 32; ++i) {
        ASSERT_TRUE(keys.keyDown(kKeyA));
        ASSERT_TRUE(keys.keyUp(kKeyA));
    }
    int64_t ms = -1;
    // Proves the tap is readable before the clear, so that the failure after it comes from clear()
    // alone.
    ASSERT_TRUE(keys.tapDuration(kKeyA, ms));
    keys.clear();
    EXPECT_TRUE(keys.isNoKeyHeld());
    EXPECT_FALSE(keys.tapDuration(kKeyA, ms));
    // A slot wiped to zeros could be taken for an event of key 0, so that key must not report a
    // tap either.
    EXPECT_FALSE(keys.tapDuration(0, ms));
    EXPECT_TRUE(keys.keyDown(kKeyA));  // the ring starts afresh
    EXPECT_TRUE(keys.isOnlyKeyHeld(kKeyA));
}

// Shift is held throughout, while its press becomes the oldest event and is then overwritten. The
// held set has to survive the loss of the event that began it.
TEST_F(KeyHistoryTest, TheRingWrapsAndKeepsTheLatestState)
{
    ASSERT_TRUE(keys.keyDown(kKeyShift));  // slot 0
    // 63 more events bring the head back to 0; the next event overwrites slot 0.
    for (int i = 0; i < 31; ++i) {
        ASSERT_TRUE(keys.keyDown(kKeyA));
        ASSERT_TRUE(keys.keyUp(kKeyA));
    }
    // Event 64: Shift's press, 31 * 2 = 62 events of A, then this one, which lands in slot 63.
    ASSERT_TRUE(keys.keyDown(kKeyZ));
    EXPECT_TRUE(keys.isOnlyKeysHeld({kKeyShift, kKeyZ}));
    g_keyHistoryNow = 40;
    ASSERT_TRUE(keys.keyDown(kKeySpace));  // slot 0 again
    g_keyHistoryNow = 45;
    ASSERT_TRUE(keys.keyUp(kKeySpace));
    // Shift's press is no longer in the ring, yet Shift still counts as held.
    EXPECT_TRUE(keys.isOnlyKeysHeld({kKeyShift, kKeyZ}));
    int64_t ms = 0;
    ASSERT_TRUE(keys.tapDuration(kKeySpace, ms));
    // 45 - 40. The pair sits in slots 0 and 1, just past the wrap.
    EXPECT_EQ(ms, 5);
}

namespace {
// Stands in for the keyboard: it answers whether a key is physically down, whatever the history
// believes.
bool OnlyShiftDown(int32_t key) { return key == kKeyShift; }
}  // namespace

TEST_F(KeyHistoryTest, KeysThatAreUpAreReleasedTheOthersStay)
{
    ASSERT_TRUE(keys.keyDown(kKeySpace));
    ASSERT_TRUE(keys.keyDown(kKeyShift));
    ASSERT_TRUE(keys.keyDown(kKeyZ));
    // Returns true because at least one key was released, here Space and Z. A second call finds
    // nothing left to release and returns false.
    EXPECT_TRUE(keys.releaseKeysNotDown(&OnlyShiftDown));
    EXPECT_TRUE(keys.isOnlyKeyHeld(kKeyShift));
    // Each went as a release: Z's press is no longer the event before the latest.
    int64_t ms = 0;
    EXPECT_FALSE(keys.tapDuration(kKeyZ, ms));
    EXPECT_FALSE(keys.releaseKeysNotDown(&OnlyShiftDown));
    ASSERT_TRUE(keys.keyUp(kKeyShift));
    // The predicate still reports Shift as down, but the history has it up. This call only
    // releases, so it must not add Shift back.
    EXPECT_FALSE(keys.releaseKeysNotDown(&OnlyShiftDown));
    EXPECT_TRUE(keys.isNoKeyHeld());
}

TEST_F(KeyHistoryTest, ModifiersThatAreDownArePressedOnceInOrder)
{
    const auto shiftAndCtrlDown = [](int32_t key) { return key == kKeyShift || key == kKeyControl; };
    // Held beforehand, so the call below has to skip Control and press Shift only. Alt is in the
    // list but reported up, so it is left out as well.
    ASSERT_TRUE(keys.keyDown(kKeyControl));
    EXPECT_TRUE(keys.pressKeysDown({kKeyShift, kKeyControl, kKeyAlt}, shiftAndCtrlDown));
    EXPECT_TRUE(keys.isOnlyKeysHeld({kKeyShift, kKeyControl}));
    EXPECT_FALSE(keys.pressKeysDown({kKeyShift, kKeyControl, kKeyAlt}, shiftAndCtrlDown));
    // Shift went as the latest press: its release next is a tap.
    ASSERT_TRUE(keys.keyUp(kKeyShift));
    int64_t ms = -1;
    EXPECT_TRUE(keys.tapDuration(kKeyShift, ms));
    // Shift is still reported down but is not in this list, so it isn't pressed again and only
    // Control stays held.
    EXPECT_FALSE(keys.pressKeysDown({kKeyAlt}, shiftAndCtrlDown));
    EXPECT_TRUE(keys.isOnlyKeyHeld(kKeyControl));
}

namespace {
// The one key the fake keyboard reports as down; the loop below changes it for each row.
int32_t g_downKey = 0;
bool KeyHistoryOneKeyDown(int32_t key) { return key == g_downKey; }
}  // namespace

TEST(NoKeyHeld, ReadsItsListOnly)
{
    SetKeyStateProvider(&KeyHistoryOneKeyDown);
    // Each row holds down a single key, so a false answer can only come from that key being in the
    // polled list. Key 0 is the row where no listed key is down.
    const struct {
        int32_t key;
        bool noneHeld;
    } cases[] = {
        {0, true},
        {'A', false}, {'Q', false}, {'Z', false}, {'0', false}, {'9', false},
        {0x08, false}, {0x09, false}, {0x0C, false}, {0x0D, false},
        {kKeyShift, false}, {kKeyControl, false}, {kKeyAlt, false}, {kKeyEscape, false}, {kKeySpace, false},
        {0x25, false}, {0x28, false}, {0x2D, false}, {0x2E, false}, {0x6B, false}, {0x6D, false},
        {kKeyNonConvert, false}, {0x21, false}, {0x22, false}, {0x70, false}, {0x79, false},
        // Not looked at: F11, F12, Home, End, keypad digits, punctuation.
        {0x7A, true}, {0x7B, true}, {0x24, true}, {0x23, true}, {0x60, true}, {0x69, true}, {0xBA, true},
        {0xBE, true},
    };
    for (const auto& c : cases) {
        g_downKey = c.key;
        EXPECT_EQ(noKeyHeld(), c.noneHeld) << c.key;
    }
    // Both globals go back to their idle values here, as this test has no fixture to do it.
    g_downKey = 0;
    SetKeyStateProvider(nullptr);
    EXPECT_TRUE(noKeyHeld());
}

TEST(KeyName, TableAndCodesOutsideIt)
{
    // The function keys run on from 112: 121 is 112 + 9, F10, and 135 is 112 + 23, F24, the last
    // named code here. The final row needs more than 32 bits, so the lookup has to cope with the
    // full 64-bit key.
    const struct {
        uint64_t key;
        const wchar_t* name;
    } cases[] = {
        {8, L"BackSpace"}, {9, L"Tab"}, {12, L""}, {13, L"Enter"}, {16, L"Shift"}, {17, L"Ctrl"},
        {18, L"Alt"}, {27, L"Esc"}, {29, L"\u7121\u5909\u63db"}, {32, L"Space"}, {33, L"PageUp"},
        {34, L"PageDown"}, {35, L"End"}, {36, L"Gine"}, {37, L"Left"}, {38, L"Up"}, {39, L"Right"},
        {40, L"Down"}, {45, L"Insert"}, {46, L"Delete"}, {96, L"Num0"}, {105, L"Num9"}, {107, L"+"},
        {109, L"-"}, {112, L"F1"}, {121, L"F10"}, {135, L"F24"},
        // No name: letters, digits, the gaps and codes past the table.
        {0, L""}, {65, L""}, {48, L""}, {106, L""}, {108, L""}, {110, L""}, {111, L""}, {136, L""},
        {0x100000041ull, L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyName(c.key), std::wstring(c.name)) << c.key;
}
