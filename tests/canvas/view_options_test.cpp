// The view options: grid clamps, the settings round trip and its load rules, the copy record, the tablet
// mode and the selection tint.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "canvas/base/view_settings.h"
#include "document/document.h"

TEST(GridSettings, SettersClamp)
{
    // A row sets exactly one of the two member pointers; value is cut to int for the integer
    // setters.
    struct Case {
        void (TGridSettings::*setInt)(int);
        void (TGridSettings::*setDouble)(double);
        double value;
        double expected;
        const char* name;
    };
    // The rows probe the limits: pixels 5 to 1000, divisions 1 to 100, subdivisions 1 to 10,
    // centimetres 0.1 to 100 and millimetres 1 to 1000. A NaN given to the millimetre setter
    // becomes 1.
    const Case cases[] = {
        {&TGridSettings::SetPixelX, nullptr, 4, 5, "pixelX 4"},
        {&TGridSettings::SetPixelX, nullptr, 1001, 1000, "pixelX 1001"},
        {&TGridSettings::SetPixelY, nullptr, 250, 250, "pixelY 250"},
        {&TGridSettings::SetDivX, nullptr, 0, 1, "divX 0"},
        {&TGridSettings::SetDivY, nullptr, 101, 100, "divY 101"},
        {&TGridSettings::SetSub, nullptr, 11, 10, "sub 11"},
        {&TGridSettings::SetSub, nullptr, -3, 1, "sub -3"},
        {nullptr, &TGridSettings::SetCmX, 0.05, 0.1, "cmX 0.05"},
        {nullptr, &TGridSettings::SetCmY, 250, 100, "cmY 250"},
        {nullptr, &TGridSettings::SetMmX, 2000, 1000, "mmX 2000"},
        {nullptr, &TGridSettings::SetMmY, 0.5, 1, "mmY 0.5"},
        {nullptr, &TGridSettings::SetMmY, NAN, 1, "mmY NaN"},
    };
    for (const Case& c : cases) {
        // A new grid for each row keeps one setter's result from hiding another's.
        TGridSettings g;
        double got = 0;
        if (c.setInt) {
            (g.*c.setInt)(int(c.value));
            // The setter pointer picks the field to read back. The last branch takes whatever is
            // left, so a new integer setter needs its own branch above it, or sub would be read
            // instead. The double chain below ends the same way with mmY.
            got = c.setInt == &TGridSettings::SetPixelX ? g.pixelX
                : c.setInt == &TGridSettings::SetPixelY ? g.pixelY
                : c.setInt == &TGridSettings::SetDivX   ? g.divX
                : c.setInt == &TGridSettings::SetDivY   ? g.divY
                                                         : g.sub;
        } else {
            (g.*c.setDouble)(c.value);
            got = c.setDouble == &TGridSettings::SetCmX ? g.cmX
                : c.setDouble == &TGridSettings::SetCmY ? g.cmY
                : c.setDouble == &TGridSettings::SetMmX ? g.mmX
                                                         : g.mmY;
        }
        EXPECT_EQ(got, c.expected) << c.name;
    }

    TGridSettings g;
    EXPECT_EQ(g.unit, TGridSettings::kUnitCm);
    // The paired setters switch the unit as well as clamping both values: (2, 3000) becomes 5 and
    // 1000 pixels.
    g.SetPixelGrid(2, 3000);
    EXPECT_EQ(g.unit, TGridSettings::kUnitPixels);
    EXPECT_EQ(g.pixelX, 5);
    EXPECT_EQ(g.pixelY, 1000);
    g.SetMmGrid(0, 20);
    EXPECT_EQ(g.unit, TGridSettings::kUnitMm);
    EXPECT_EQ(g.mmX, 1.0);
    g.SetDivisionGrid(0, 200);
    EXPECT_TRUE(g.IsDivisionUnit());
    EXPECT_EQ(g.divX, 1);
    EXPECT_EQ(g.divY, 100);
    g.SetCmGrid(1.0, 1.0);
    EXPECT_EQ(g.unit, TGridSettings::kUnitCm);
}

TEST(GridSettings, CentimetreTenths)
{
    TGridSettings g;
    EXPECT_TRUE(g.ShowsCmTenths(1.0, 350));   // 137.8 pixels per cm
    // At half zoom a centimetre covers only 68.9 pixels, too few for tenths, so the limit lies
    // between 68.9 and 137.8.
    EXPECT_FALSE(g.ShowsCmTenths(0.5, 350));
    // With a step of 2 cm the tenths stay off however far the view is zoomed in, even at 100.
    g.SetCmX(2.0);
    EXPECT_FALSE(g.ShowsCmTenths(1.0, 350));
    EXPECT_FALSE(g.ShowsCmTenths(100.0, 350));
}

TEST(ViewOptions, DefaultsAndSmallRules)
{
    CViewOptions o;
    // The table is centred on 1.0 at entry 12, with twelve steps on each side, from 1/64 up to 64.
    ASSERT_EQ(o.zoomSteps.size(), 25u);
    EXPECT_EQ(o.zoomSteps[0], 0.015625);
    EXPECT_EQ(o.zoomSteps[11], 0.665);
    EXPECT_EQ(o.zoomSteps[12], 1.0);
    EXPECT_EQ(o.zoomSteps[24], 64.0);
    EXPECT_EQ(o.GetScreentones().GetLines(), 60);
    EXPECT_EQ(o.GetScreentones().GetDpi(), 600);

    // Modes outside 0 to 2 are clamped to the nearer end.
    const int modes[][2] = {{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {7, 2}};
    for (const auto& m : modes) {
        o.SetTabletMode(m[0]);
        EXPECT_EQ(o.GetTabletMode(), m[1]) << m[0];
    }
    // Modes 2 and 1 exclude each other: 2 allows native tablet input only, 1 pointer pressure
    // only.
    o.SetTabletMode(2);
    EXPECT_TRUE(o.AllowsNativeTablet());
    EXPECT_FALSE(o.AllowsPointerPressure());
    o.SetTabletMode(1);
    EXPECT_FALSE(o.AllowsNativeTablet());
    EXPECT_TRUE(o.AllowsPointerPressure());

    // A resolution of 0 does not stick and reads back as 600, so a caller never gets a zero dpi
    // from it.
    o.SetCopyResolution(0);
    EXPECT_EQ(o.GetCopyResolution(), 600);
    o.SetCopyResolution(350);
    EXPECT_EQ(o.GetClipboardDpi(), 350);

    EXPECT_EQ(o.GetColorLayerKind(), 4);
    EXPECT_EQ(o.GetGrayLayerKind(), 2);
    // High depth moves both kinds up by one: colour from 4 to 5 and grey from 2 to 3.
    o.highDepthLayers = 1;
    EXPECT_EQ(o.GetColorLayerKind(), 5);
    EXPECT_EQ(o.GetGrayLayerKind(), 3);
}

TEST(ViewOptions, SelectionTint)
{
    CViewOptions o;
    TBlendContext32 c;
    // The starting operation differs from both results, so a call that left it alone would fail.
    // The context is then reused, and the second call has to replace operation, colour and
    // opacity.
    c.op = 27;
    o.SetupSelectionTint(c, true, false);
    EXPECT_EQ(c.op, 59);
    EXPECT_EQ(c.colour, 0xff77abd3u);
    EXPECT_EQ(c.opacity, 128);
    o.SetupSelectionTint(c, false, true);
    EXPECT_EQ(c.op, 4);
    EXPECT_EQ(c.colour, 0xffff0000u);
    EXPECT_EQ(c.opacity, 96);
}

TEST(ViewOptions, PasteOriginOnlyForTheCopyDocumentWhichIsForgottenWhenDeleted)
{
    // The context is declared first so that it outlives both documents; the options under test
    // live inside it.
    TDocumentContext context;
    CViewOptions& o = context.viewOptions;
    auto source = std::make_unique<CDocument>(context);
    CDocument other(context);
    o.SetCopyOrigin(7, 9);
    o.SetCopyDocument(source.get());
    // Starting from -1 shows that the call writes both outputs.
    int x = -1, y = -1;
    o.GetPasteOrigin(x, y, source.get());
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 9);
    // For a document other than the recorded one the origin is (0, 0), and the 7 and 9 from the
    // previous call must be overwritten.
    o.GetClipboardOrigin(&other, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // Destroying the recorded document has to clear the pointer, or the options would keep the
    // address of a dead object.
    source.reset();
    EXPECT_EQ(o.GetCopyDocument(), nullptr);
    // Deleting another document leaves the record alone.
    o.SetCopyDocument(&other);
    { CDocument third(context); }
    EXPECT_EQ(o.GetCopyDocument(), &other);
    o.SetCopyDocument(nullptr);
}

TEST(ViewSettings, RoundTripThroughAStore)
{
    CViewOptions saved;
    saved.guidesShown = false;
    saved.brushSizeCursor = true;
    saved.rotationStep = 45;
    saved.rotationSnap = false;
    saved.layerFolderType = 1;
    saved.wheelSwitch = true;
    saved.zoomType = 1;
    saved.zoomDirection = 1;
    saved.rightButtonEyedropper = true;
    saved.undoShowsLayer = false;
    saved.SetTabletMode(2);
    saved.wintabSensitivity = true;
    saved.onionNextColor = 0xff123456u;
    saved.onionPreviousColor = 0xff654321u;
    saved.rightHanded = false;
    // Each unit keeps its own sizes, so 12.5 and 30 mm must survive the later changes.
    // SetDivisionGrid is the last paired setter called, which makes divisions the unit that gets
    // saved.
    saved.grid.SetMmGrid(12.5, 30);
    saved.grid.visible = false;
    saved.grid.SetPixelX(40);
    saved.grid.SetCmY(2.5);
    saved.grid.SetDivisionGrid(4, 6);
    saved.grid.SetSub(3);
    saved.grid.pixelGrid = false;

    CMemorySettings store;
    SaveViewOptions(saved, store);
    EXPECT_EQ(store.GetText(kSettingGridUnit), "2");  // divisions are stored as 2
    EXPECT_EQ(store.GetText(kSettingGridMmX), "12.5");

    // Loading into a new object means that the changed values can only have come from the store.
    CViewOptions loaded;
    LoadViewOptions(loaded, store);
    EXPECT_EQ(loaded.guidesShown, false);
    EXPECT_EQ(loaded.brushSizeCursor, true);
    EXPECT_EQ(loaded.rotationStep, 45);
    EXPECT_EQ(loaded.rotationSnap, false);
    EXPECT_EQ(loaded.layerFolderType, 1);
    EXPECT_EQ(loaded.wheelSwitch, true);
    EXPECT_EQ(loaded.zoomType, 1);
    EXPECT_EQ(loaded.zoomDirection, 1);
    EXPECT_EQ(loaded.rightButtonEyedropper, true);
    EXPECT_EQ(loaded.undoShowsLayer, false);
    // The tablet mode is not saved: the key holds the user's choice, which the main window writes.
    EXPECT_FALSE(store.Contains(kSettingTabletApi));
    EXPECT_EQ(loaded.GetTabletMode(), 0);
    EXPECT_EQ(loaded.wintabSensitivity, true);
    EXPECT_EQ(loaded.onionNextColor, 0xff123456u);
    EXPECT_EQ(loaded.onionPreviousColor, 0xff654321u);
    EXPECT_EQ(loaded.rightHanded, false);
    EXPECT_EQ(loaded.grid.unit, TGridSettings::kUnitDivisions);
    EXPECT_EQ(loaded.grid.visible, false);
    EXPECT_EQ(loaded.grid.pixelX, 40);
    EXPECT_EQ(loaded.grid.cmY, 2.5);
    EXPECT_EQ(loaded.grid.mmX, 12.5);
    EXPECT_EQ(loaded.grid.mmY, 30.0);
    EXPECT_EQ(loaded.grid.divX, 4);
    EXPECT_EQ(loaded.grid.divY, 6);
    EXPECT_EQ(loaded.grid.sub, 3);
    EXPECT_EQ(loaded.grid.pixelGrid, false);

    // Saving again writes the same texts.
    CMemorySettings again;
    // Writing the loaded options to a second store catches a value that shifts on each pass, such
    // as a unit mapped one way only.
    SaveViewOptions(loaded, again);
    EXPECT_EQ(again.GetText(kSettingGridUnit), "2");
    EXPECT_EQ(again.GetText(kSettingOnionNext), store.GetText(kSettingOnionNext));
}

// Numbers that can be read are clamped like the setters do; text that is not wholly a number
// leaves the field as it was. Thus "12abc" keeps sub at 1, where reading just the 12 would have
// given 10.
TEST(ViewSettings, LoadClampsAndIgnoresWhatDoesNotRead)
{
    CMemorySettings store;
    store.SetText(kSettingRotate, "0");
    store.SetText(kSettingTabletApi, "-4");
    store.SetText(kSettingOnionNext, "255");  // alpha forced to 255
    store.SetText(kSettingOnionPrev, "red");  // not a number: unchanged
    store.SetText(kSettingGridUnit, "3");     // millimetres
    store.SetText(kSettingGridPixelX, "2");
    store.SetText(kSettingGridPixelY, "99999");
    store.SetText(kSettingGridCmX, "1e300");
    store.SetText(kSettingGridCmY, "nan");
    store.SetText(kSettingGridDivX, "-5");
    store.SetText(kSettingGridSub, "12abc");
    store.SetText(kSettingGuides, "maybe");
    store.SetText(kSettingZoomType, "2.5");

    CViewOptions o;
    // Starting from 2 separates the outcomes: a stored negative must give 1, not leave the 2.
    o.SetTabletMode(2);
    LoadViewOptions(o, store);
    EXPECT_EQ(o.rotationStep, 1);
    EXPECT_EQ(o.GetTabletMode(), 1);  // negative: the first value 1 stays
    // 255 is 0x000000ff, and with the alpha byte forced to ff it becomes 0xff0000ff.
    EXPECT_EQ(o.onionNextColor, 0xff0000ffu);
    // The default is already this opaque red; the word in the store was not understood as a
    // colour.
    EXPECT_EQ(o.onionPreviousColor, 0xffff0000u);
    EXPECT_EQ(o.grid.unit, TGridSettings::kUnitMm);
    EXPECT_EQ(o.grid.pixelX, 5);
    EXPECT_EQ(o.grid.pixelY, 1000);
    EXPECT_EQ(o.grid.cmX, 100.0);
    // The text "nan" leaves the default of 1.0; it is not pulled to the lower limit of 0.1.
    EXPECT_EQ(o.grid.cmY, 1.0);
    EXPECT_EQ(o.grid.divX, 1);
    EXPECT_EQ(o.grid.sub, 1);
    EXPECT_TRUE(o.guidesShown);
    EXPECT_EQ(o.zoomType, 0);

    store.SetText(kSettingRotate, "200");
    store.SetText(kSettingGridUnit, "9");
    // This loads over the first result, so the millimetres expected below are those set by the
    // earlier "3".
    LoadViewOptions(o, store);
    EXPECT_EQ(o.rotationStep, 90);
    EXPECT_EQ(o.grid.unit, TGridSettings::kUnitMm);  // an unknown unit is not applied

    // An empty store leaves every field as it was.
    CViewOptions fresh;
    // Values changed beforehand show that a missing key does not put a default back.
    fresh.grid.visible = false;
    fresh.selectionDisplayMode = 3;
    CMemorySettings empty;
    LoadViewOptions(fresh, empty);
    EXPECT_FALSE(fresh.grid.visible);
    EXPECT_EQ(fresh.selectionDisplayMode, 3);
    EXPECT_EQ(fresh.rotationStep, 30);
}

TEST(ViewSettings, GridUnitMapping)
{
    // Millimetres are 2 in memory and 3 in the store, divisions the reverse; 0 and 1 are the same
    // in both. Skipping the mapping on one side would swap the two units after a save and load.
    const int pairs[][2] = {{0, 0}, {1, 1}, {2, 3}, {3, 2}};
    for (const auto& p : pairs) {
        EXPECT_EQ(GridUnitToStored(p[0]), p[1]);
        EXPECT_EQ(GridUnitFromStored(p[1]), p[0]);
    }
    // Stored values outside 0 to 3 give -1, which matches no unit.
    EXPECT_EQ(GridUnitFromStored(4), -1);
    EXPECT_EQ(GridUnitFromStored(-1), -1);
}

TEST(ViewSettings, TabletModeFollowsTheStoredChoiceAndIsNeverWritten)
{
    struct Case {
        const char* stored;  // null: no key
        int mode;
    };
    // An absent key keeps the mode set before loading. Once the key exists, negative or unreadable
    // text gives 1, and 7 is clamped to 2.
    const Case cases[] = {{nullptr, 2}, {"-1", 1}, {"0", 0}, {"2", 2}, {"1", 1}, {"7", 2}, {"-9", 1}, {"pen", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "absent");
        CMemorySettings store;
        if (c.stored)
            store.SetText(kSettingTabletApi, c.stored);
        CViewOptions o;
        // With 2 set first, the 1 expected for "pen" cannot be mistaken for a mode left untouched.
        o.SetTabletMode(2);
        LoadViewOptions(o, store);
        EXPECT_EQ(o.GetTabletMode(), c.mode);
        // The key holds the user's choice: saving the view options leaves it as it was.
        SaveViewOptions(o, store);
        // Saving this key alone reports success although nothing is written, so true does not mean
        // that the store changed.
        EXPECT_TRUE(SaveViewOption(o, store, kSettingTabletApi));
        if (c.stored) {
            EXPECT_EQ(store.GetText(kSettingTabletApi), c.stored);
        } else {
            EXPECT_FALSE(store.Contains(kSettingTabletApi));
        }
    }
}
