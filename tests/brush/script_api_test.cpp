/*
 * Runs small Lua brush scripts through the engine and checks their errors, return values, pixels
 * and dirty rectangles. The fixture writes a script file, binds images of one target format and
 * then either sends single dabs to ScriptDab or draws a whole stroke with DrawStroke, which also
 * flushes the stroke buffers to the layer. Eval runs an expression in the Lua state that slot 0
 * already holds, so a script has to be loaded first. Globals, paths and work images live on
 * between such calls, and several tests rely on that order.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cmath>
#include <cstring>
#include <lua.hpp>
#include <string>
#include <thread>
#include <vector>

#include "brush/base/brush_info.h"
#include "brush/base/stroke_buffers.h"
#include "brush/base/stroke_list.h"
#include "brush/base/stroke_style.h"
#include "brush/brush_engine.h"
#include "brush/script_dab.h"
#include "brush/script_globals.h"
#include "brush/script_host.h"
#include "canvas/base/app_context.h"

using namespace koru;

namespace {

constexpr int kScriptApiW = 300, kH = 200;

// The value starts at 0, so a test can use 0 to mean that nothing was drawn at the pixel.
template <class TTiled>
typename TTiled::Value ScriptApiPx(const TTiled& img, int x, int y)
{
    typename TTiled::Value v = 0;
    img.GetPixel(&v, x, y);
    return v;
}

// A script brush engine over targets of every format and the canvas work buffers.
struct ScriptApiTest : ::testing::Test {
    // Holds the script files of one test and deletes them with the fixture.
    QTemporaryDir dir;
    CBrush engine;
    TStrokeBuffers buffers;
    // The t images are the layers that are drawn on. The b images are bound next to them as the
    // copies of the layer from the start of the stroke.
    CImageTile1 t1, b1;
    CImageTile8 t8, b8, selection;
    CImageTile16 t16, b16;
    CImageTile32 t32, b32;
    CImageTile64 t64, b64;
    CBrushInfo brush;
    TStrokeStyle style;
    CStrokeList list;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The folder is a setting of the whole application, which is why TearDown clears it again.
        // The file name is appended to it, hence the closing slash.
        AppContext().SetBrushScriptFolder(dir.path() + QLatin1Char('/'));
        buffers.Resize(kScriptApiW, kH);
        for (auto* i : {&t1, &b1})
            i->Resize(kScriptApiW, kH);
        for (auto* i : {&t8, &b8, &selection})
            i->Resize(kScriptApiW, kH);
        for (auto* i : {&t16, &b16})
            i->Resize(kScriptApiW, kH);
        for (auto* i : {&t32, &b32})
            i->Resize(kScriptApiW, kH);
        for (auto* i : {&t64, &b64})
            i->Resize(kScriptApiW, kH);
        brush.MakeScript();
        brush.SetSimple(4.0, false, false, 0.0);
        list.brush = &brush;
        list.curveInterp = false;
        engine.SetDabKind(kBrushScript);
        engine.SetCanvasInfo(kScriptApiW, kH, 350, 0.0, 1.0);
        // Endless loops are part of the tests, and this limit of 100 ms decides how long each one
        // may run.
        engine.ScriptEngineState().timeLimitMs = 100;
        style.radius = 4.0;
        style.color = 0xFF000000u;
        style.opacity = 1.0;
        Bind(kTargetBits32);
    }
    void TearDown() override { AppContext().SetBrushScriptFolder(QString()); }

    // Switches the engine to the layer of one format. The stroke buffers are emptied first so that
    // marks from an earlier binding are not flushed onto the new layer. The layers themselves are
    // not cleared; that is up to the test.
    void Bind(int format, bool withSelection = false)
    {
        buffers.ClearStrokeBuffers(true, true);
        CImageTile8* sel = withSelection ? &selection : nullptr;
        switch (format) {
        case kTargetBits1: engine.SetStrokeTarget1(nullptr, &t1, &b1, sel, &buffers); break;
        case kTargetBits8: engine.SetStrokeTarget8(nullptr, &t8, &b8, sel, &buffers); break;
        case kTargetBits16: engine.SetStrokeTarget16(nullptr, &t16, &b16, sel, &buffers); break;
        case kTargetBits32: engine.SetStrokeTarget32(nullptr, &t32, &b32, sel, &buffers); break;
        default: engine.SetStrokeTarget64(nullptr, &t64, &b64, sel, &buffers); break;
        }
        // Forgets where the previous stroke ended, so the next DrawStroke begins a new walk.
        engine.walkEnd = CBrush::kNoWalkEnd;
    }

    // Writes the text byte for byte and selects the file in the brush. The engine takes it up at
    // the next stroke start, not here. The function returns void because a failed ASSERT needs a
    // plain return, and that return leaves only this helper, not the test.
    void Script(const std::string& text, const char* name = "s.bs")
    {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qint64(text.size()));
        f.close();
        brush.options.scriptFile = QString::fromUtf8(name);
    }

    // One dab of copy k at (x, y) through the script routine; the stroke reset first when asked.
    bool Dab(int k, double x, double y, bool first, bool reset)
    {
        // ScriptDab gets a list of two points 10 pixels apart, so that the stroke has a direction.
        // Nothing is flushed on this path, so tests that look at the layer after Dab use mode 2,
        // which draws on it directly.
        list.Clear();
        list.Add(TStrokePoint(x, y, 1.0));
        list.Add(TStrokePoint(x + 10, y, 1.0));
        // The reset concerns the whole stroke with its slots, not one copy. When several copies
        // are drawn, only the first dab of the stroke may ask for it.
        if (reset)
            engine.ResetScriptStroke(list);
        engine.currentCopy = k;
        TDabSample s;
        s.strokeList = &list;
        s.style = &style;
        s.copy = k;
        s.firstDab = first ? 1 : 0;
        s.radius = 4.0;
        bool drew = false;
        ScriptDab(engine, s, drew);
        return drew;
    }

    // Evaluates "return <expr>" in slot 0 of a loaded script; the numbers it returns.
    std::vector<double> Eval(const std::string& expr)
    {
        std::vector<double> out;
        lua_State* L = engine.GetScriptSlot(0).state;
        // Without a loaded script there is no state, and the result is empty. Callers that compare
        // against expected values then fail on the size.
        if (!L)
            return out;
        const std::string chunk = "return " + expr;
        // An empty stack beforehand means that whatever lies on it after the call is a result, so
        // lua_gettop gives their number.
        lua_settop(L, 0);
        if (LoadScriptText(L, chunk.data(), chunk.size(), "eval") != 0 || CallScriptProtected(L, 0, LUA_MULTRET) != 0) {
            ADD_FAILURE() << expr << ": " << lua_tostring(L, -1);
            lua_settop(L, 0);
            return out;
        }
        // Booleans become 1 or 0. Other values go through lua_tonumber, which turns nil and text
        // that is not a number into 0, so a wrong type is not reported here.
        for (int i = 1; i <= lua_gettop(L); ++i)
            out.push_back(lua_toboolean(L, i) && lua_type(L, i) == LUA_TBOOLEAN ? 1.0 : lua_tonumber(L, i));
        lua_settop(L, 0);
        return out;
    }

    // Loads a script that draws nothing by itself.
    void LoadPlain(const std::string& top = "")
    {
        // The text in top runs once while the script loads. The dab calls main, and a script
        // without it ends in an error, so empty functions are supplied.
        Script(top + "\nfunction main(x, y, p) end\nfunction last(x, y, p) end\n");
        Dab(0, 10, 10, true, true);
        ASSERT_TRUE(engine.GetScriptSlot(0).loaded) << engine.LastScriptError();
    }

    bool LayerTouched() const { return t32.HasTiles() || t32.IsNotEmpty(); }
};

}  // namespace

// Each tiny script ends with the expected last error, and draws (a 4 x 4 rectangle in mode 2) or not.
TEST_F(ScriptApiTest, TinyScriptsEndWithTheirErrorAndDrawing)
{
    // With 24 MB the script that collects strings of 1 MB each fails after some twenty rounds,
    // well before its loop ends.
    engine.ScriptEngineState().memoryLimit = size_t(24) << 20;
    // Mode 2 puts the rectangle straight on the layer, so it can be seen without a flush.
    const std::string draw = "bs_setmode(2) bs_rect(0, 0, 4, 4, 0, 0, 0, 255)";
    const struct {
        std::string text;
        const char* error;  // part of the last error; "" for none
        bool drawn;
    } cases[] = {
        {"x = = 1", "[string \"x = = 1\"]:1:", false},
        {"bs_setmode(2)", "attempt to call a nil value", false},
        {"function main() while true do end end", kScriptTimedOut, false},
        {"function main() for i = 1, 5 do pcall(function() while true do end end) end " + draw + " end",
         kScriptTimedOut, false},
        {"function main() local t = {} for i = 1, 1e9 do t[i] = string.rep('x', 1048576) .. i end end",
         "not enough memory", false},
        {"function main() if dofile == nil and loadfile == nil then " + draw + " end end", "", true},
        {"function main() dofile('x') end", "attempt to call global 'dofile'", false},
        {"\x1bLuaQ\x00\x01\x04\x08", kScriptBinaryChunk, false},
        {"function main() local f, e = loadstring(string.char(27) .. 'LuaQ') "
         "if f == nil and e == 'binary chunks are not accepted' then " + draw + " end end", "", true},
        {"function main() bs_setmode(2) bs_rect(1, 2) end", "", false},  // missing arguments read 0
        {"function main() bs_setmode(2) bs_ellipse(0/0, 5, 8, 8, 0, 0, 0, 0, 255) "
         "bs_polygon(1/0, 1) bs_polygon(5, 5) bs_polygon(1, 9) bs_fill(0, 0, 0, 255) end", "", false},
        {"function main() " + draw + " end", "", true},
    };
    for (const auto& c : cases) {
        t32.Clear();
        Script(c.text);
        // Three dabs in one stroke, with the reset on the first. The error is read after the last
        // one, so it also has to survive the dabs that follow the failure.
        for (int i = 0; i < 3; ++i)
            Dab(0, 20, 20, i == 0, i == 0);
        if (*c.error)
            EXPECT_NE(engine.LastScriptError().find(c.error), std::string::npos) << c.text << "\n"
                                                                                 << engine.LastScriptError();
        else
            EXPECT_EQ(engine.LastScriptError(), "") << c.text;
        // Pixel (1, 1) is inside the 4 x 4 rectangle, and the layer was cleared before each
        // script.
        EXPECT_EQ(ScriptApiPx(t32, 1, 1) != 0, c.drawn) << c.text;
    }
    // A timed-out slot is closed: it draws nothing more in the stroke.
    Script("n = 0 function main() n = n + 1 if n == 2 then while true do end end " + draw + " end");
    // On the first dab n is 1 and the rectangle is drawn. On the second n is 2 and the loop runs
    // into the time limit before it reaches the drawing.
    EXPECT_TRUE(Dab(0, 20, 20, true, true));
    t32.Clear();
    // The dab that times out still reports true, because main was started. The next dab finds the
    // slot closed and returns false.
    EXPECT_TRUE(Dab(0, 20, 20, false, false));
    EXPECT_EQ(engine.LastScriptError(), kScriptTimedOut);
    EXPECT_FALSE(Dab(0, 20, 20, false, false));
    EXPECT_EQ(ScriptApiPx(t32, 1, 1), 0u);

    // An unreadable file is a load error; an empty name is silent.
    brush.options.scriptFile = QStringLiteral("missing.bs");
    EXPECT_FALSE(Dab(0, 20, 20, true, true));
    // A search backwards from position 0 can match only at the start, so this tests the beginning
    // of the message without fixing the rest, which depends on the path.
    EXPECT_EQ(engine.LastScriptError().rfind("cannot read script file: ", 0), 0u);
    // Reading the parameters of the same missing file has to return an error text as well; an
    // empty string means success.
    EXPECT_FALSE(ReadScriptParams(brush, true, true).isEmpty());
    brush.options.scriptFile.clear();
    // An empty name also has to wipe the error left by the missing file.
    EXPECT_FALSE(Dab(0, 20, 20, true, true));
    EXPECT_EQ(engine.LastScriptError(), "");
}

TEST_F(ScriptApiTest, RegistersTheEightySixFunctionsInOrder)
{
    // The table is checked by position at its start, in the middle and at its end, and the index
    // after the last entry gives a null pointer. Adding or moving a function means changing these
    // numbers.
    ASSERT_EQ(BrushScriptApiCount(), 86);
    EXPECT_STREQ(BrushScriptApiName(0), "bs_param1");
    EXPECT_STREQ(BrushScriptApiName(14), "bs_lang");
    EXPECT_STREQ(BrushScriptApiName(85), "bs_img32_blt_normal");
    EXPECT_EQ(BrushScriptApiName(86), nullptr);
    LoadPlain();
    lua_State* L = engine.GetScriptSlot(0).state;
    // A name in the table is not enough: each one must also be a C function among the globals of
    // the loaded state. The pop keeps the stack from growing over the 86 rounds.
    for (int i = 0; i < 86; ++i) {
        lua_getglobal(L, BrushScriptApiName(i));
        EXPECT_TRUE(lua_iscfunction(L, -1)) << BrushScriptApiName(i);
        lua_pop(L, 1);
    }
    // No catch-all: an unknown bs_ name is nil.
    EXPECT_EQ(Eval("bs_nothing == nil and 1 or 0"), std::vector<double>{1});
}

// The values of the state, maths and geometry functions.
TEST_F(ScriptApiTest, FunctionResults)
{
    // Script parameters count from 1 and option values from 0, so bs_param3 reads value[2].
    brush.options.value[2] = 42;
    // The functions that convert to layer positions subtract this offset: bs_left(15) gives 15 -
    // 10 = 5 and bs_top(25) gives 25 - 20 = 5.
    engine.SetLayerOffset(10, 20);
    LoadPlain();
    const double pi = 3.14159265358979323846;
    // The rows run in this order in one state, and the polygon points carry over. Points (1, 2)
    // and (4, 0) give the region 1, 0, 3, 2 as left, top, width and height. The points (2, 2) and
    // (4, 6) have their centre at (3, 4), so moving it to the origin gives -1, -2 with size 2, 4.
    // An empty path reports -1 for both sides.
    const struct {
        const char* expr;
        std::vector<double> want;
    } cases[] = {
        {"bs_param3()", {42}},
        {"bs_canvas_width(), bs_canvas_height(), bs_canvas_dpi(), bs_canvas_zoom()", {kScriptApiW, kH, 350, 1}},
        {"bs_distance(3, 4), bs_distance(0, 0)", {5, 0}},
        {"bs_atan(0, 0), bs_atan(0, -2), bs_atan(1, 1)", {0, -pi / 2, pi / 4}},
        {"bs_rotate(1, 0, math.pi / 2)", {std::cos(pi / 2), 1}},
        {"bs_left(15), bs_top(25)", {5, 5}},
        {"bs_base()", {-1, -1}},
        {"bs_img32_width(40), bs_img32_height(-1)", {1, 1}},
        {"(function() bs_polygon(1, 2) bs_polygon(4, 0) return bs_polygon_region() end)()", {1, 0, 3, 2}},
        {"(function() bs_polygon_clear() return bs_polygon_region() end)()", {0, 0, -1, -1}},
        {"(function() bs_polygon(2, 2) bs_polygon(4, 6) bs_polygon_move_center() return bs_polygon_region() end)()",
         {-1, -2, 2, 4}},
        {"(function() bs_polygon_clear() bs_bezier_begin(1, 1) bs_bezier_l(5, 3) return bs_bezier_region() end)()",
         {1, 1, 4, 2}},
        {"(function() bs_setinterval(5) return 0 end)()", {0}},
        {"bs_fore()", {0, 0, 0}},
        {"bs_bg()", {255, 255, 255}},
        {"bs_forebg(0)", {255, 255, 255}},
        {"bs_forebg(1)", {0, 0, 0}},
        {"bs_forebg(0.5)", {128, 128, 128}},
        {"bs_rect_average(1, 2, 3, 4)", {}},
    };
    for (const auto& c : cases) {
        const std::vector<double> got = Eval(c.expr);
        // The sizes must agree before the loop, which indexes both lists. It also proves that
        // bs_rect_average returns nothing at all here.
        ASSERT_EQ(got.size(), c.want.size()) << c.expr;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.want[i], 1e-9) << c.expr << " #" << i;
    }
    EXPECT_EQ(Eval("bs_count()"), std::vector<double>{double(ScriptStrokeCount())});
    // The interval is held between 0.01 and 1. The 5 set in the table above reads back as 1, and
    // the 0 set next reads back as 0.01, so the step never becomes zero.
    EXPECT_EQ(ScriptInterval(engine.ScriptEngineState()), 1.0);
    Eval("(function() bs_setinterval(0) return 0 end)()");
    EXPECT_EQ(ScriptInterval(engine.ScriptEngineState()), 0.01);
    // The base point once placed, less the layer offset.
    engine.script.reference[0] = 50;
    engine.script.reference[1] = 70;
    // The stored point (50, 70) less the offset (10, 20) gives (40, 50). Before it was placed, the
    // table above read -1, -1.
    EXPECT_EQ(Eval("bs_base()"), (std::vector<double>{40, 50}));
    // bs_lang falls back to "en".
    lua_State* L = engine.GetScriptSlot(0).state;
    lua_settop(L, 0);
    // Eval returns numbers only, so text results need a direct call. The length is written out by
    // hand and must be changed together with the text.
    LoadScriptText(L, "return bs_lang()", 16, "lang");
    ASSERT_EQ(CallScriptProtected(L, 0, 1), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "en");
    lua_settop(L, 0);
    // math.random keeps 5.1's checks.
    LoadScriptText(L, "return math.random(5, 1)", 24, "rand");
    // A failed call leaves its message on top of the stack, where the next check reads it.
    EXPECT_NE(CallScriptProtected(L, 0, 1), 0);
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("interval is empty"), std::string::npos);
    lua_settop(L, 0);
    // Seeding twice with the same number must give the same first draw, so a script can repeat its
    // random pattern.
    EXPECT_EQ(Eval("(function() math.randomseed(7) local a = math.random(1, 1000) math.randomseed(7) "
                   "return a == math.random(1, 1000) and 1 or 0 end)()"),
              std::vector<double>{1});
}

TEST_F(ScriptApiTest, WorkImages)
{
    LoadPlain();
    // Crop to (-10, -10, 20, 20) keeps the old top-left 10 x 10.
    Eval("(function() bs_img32_resize(0, 100, 100) bs_img32_pixel_set_copy(0, 3, 4, 1, 2, 3, 255) "
         "bs_img32_pixel_set_copy(0, 50, 50, 9, 9, 9, 255) bs_img32_crop(0, -10, -10, 20, 20) return 0 end)()");
    // The crop rectangle reaches from -10 to 10 and is cut to the image, which leaves 10 x 10.
    // Pixel (3, 4) stays at its place, while (50, 50) is cut off.
    CImageTile32& img = engine.script.images[0];
    EXPECT_EQ(img.Width(), 10);
    EXPECT_EQ(img.Height(), 10);
    EXPECT_EQ(ScriptApiPx(img, 3, 4), 0xFF010203u);
    // Same width and height: nothing, whatever the position.
    Eval("(function() bs_img32_crop(0, 5, 5, 10, 10) return 0 end)()");
    EXPECT_EQ(ScriptApiPx(img, 3, 4), 0xFF010203u);
    // Resizing: negative sides become 0; a side past the largest canvas or 2^26 pixels in all leaves it.
    const struct {
        const char* call;
        int w, h;
    } sizes[] = {
        {"bs_img32_resize(1, 30, 20)", 30, 20},
        {"bs_img32_resize(1, 40000, 2)", 30, 20},
        {"bs_img32_resize(1, 8192, 8192)", 30, 20},
        {"bs_img32_resize(1, 1/0, 5)", 30, 20},
        {"bs_img32_resize(1, -5, 0)", 0, 0},
    };
    for (const auto& s : sizes) {
        Eval(std::string("(function() ") + s.call + " return 0 end)()");
        EXPECT_EQ(engine.script.images[1].Width(), s.w) << s.call;
        EXPECT_EQ(engine.script.images[1].Height(), s.h) << s.call;
    }
    // A self-copy keeps the image; a copy takes size and pixels; index 40 does nothing.
    Eval("(function() bs_img32_copy(0, 0) bs_img32_copy(2, 0) bs_img32_fill_copy(40, 1, 2, 3, 4) return 0 end)()");
    EXPECT_EQ(ScriptApiPx(img, 3, 4), 0xFF010203u);
    EXPECT_EQ(engine.script.images[2].Width(), 10);
    EXPECT_EQ(ScriptApiPx(engine.script.images[2], 3, 4), 0xFF010203u);
    // Fills and the normal blend over a transparent image.
    Eval("(function() bs_img32_resize(4, 10, 10) bs_img32_fill_copy(4, 10, 20, 30, 40) "
         "bs_img32_fill_rect_normal(4, 0, 0, 2, 2, 255, 0, 0, 255) return 0 end)()");
    // A copying fill stores the four values without blending: alpha 40 is 0x28, and 10, 20, 30 are
    // 0x0A, 0x14, 0x1E.
    EXPECT_EQ(ScriptApiPx(engine.script.images[4], 5, 5), 0x280A141Eu);
    EXPECT_EQ(ScriptApiPx(engine.script.images[4], 1, 1), 0xFFFF0000u);
    // A blit of a work image into itself acts as from a copy.
    Eval("(function() bs_img32_resize(3, 8, 1) for i = 0, 7 do bs_img32_pixel_set_copy(3, i, 0, i, 0, 0, 255) end "
         "bs_img32_blt_copy(3, 1, 0, 3, 0, 0, 7, 1) return 0 end)()");
    // The row moves one pixel to the right, so pixel i must hold the old value i - 1. Reading from
    // the image while writing it from left to right would spread the 0 of the first pixel over the
    // whole row.
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(ScriptApiPx(engine.script.images[3], i, 0), 0xFF000000u | uint32_t(i - 1) << 16) << i;
}

// Where the shapes land, by format and mode, on a layer at offset (10, 20): the layer's own pixel (2, 2)
// in mode 2, canvas (12, 22) of the stroke buffers in modes 0 and 1, which the flush puts on layer (2, 2).
TEST_F(ScriptApiTest, DestinationPerModeAndFormat)
{
    engine.SetLayerOffset(10, 20);
    // Mode 0 uses the colour buffer on a 32-bit target and draws directly on an 8-bit one. Mode 1
    // uses the coverage buffer on both. Mode 2 goes to the layer, and mode 3 draws nothing. A
    // 1-bit target is drawn directly in each mode listed, and the 16-bit and 64-bit targets take
    // no shapes.
    const struct {
        int format;
        int mode;
        bool buffer32;  // colour buffer written at the canvas position
        bool buffer8;   // coverage buffer written
        bool layer;     // the layer changed after the flush
    } cases[] = {
        {kTargetBits32, 0, true, false, true},  {kTargetBits32, 1, false, true, true},
        {kTargetBits32, 2, false, false, true}, {kTargetBits32, 3, false, false, false},
        {kTargetBits8, 0, false, false, true},  {kTargetBits8, 1, false, true, true},
        {kTargetBits8, 2, false, false, true},  {kTargetBits1, 0, false, false, true},
        {kTargetBits1, 1, false, false, true},  {kTargetBits1, 2, false, false, true},
        {kTargetBits16, 2, false, false, false}, {kTargetBits64, 0, false, false, false},
    };
    // The four shapes take different drawing paths, but each covers layer pixel (2, 2), so one set
    // of expectations serves them all.
    for (const char* shape : {"bs_ellipse(2, 2, 4, 4, 0, 0, 0, 0, 255)", "bs_rect(0, 0, 5, 5, 0, 0, 0, 255)",
                              "bs_polygon(0, 0) bs_polygon(6, 0) bs_polygon(6, 6) bs_polygon(0, 6) bs_fill(0, 0, 0, 255)",
                              "for y = 0, 4 do for x = 0, 4 do bs_pixel_set(x, y, 0, 0, 0, 255) end end"}) {
        for (const auto& c : cases) {
            for (auto* i : {&t1, &b1})
                i->Clear();
            for (auto* i : {&t8, &b8})
                i->Clear();
            for (auto* i : {&t16, &b16})
                i->Clear();
            for (auto* i : {&t32, &b32})
                i->Clear();
            for (auto* i : {&t64, &b64})
                i->Clear();
            // Binding after the layers were cleared also empties the stroke buffers, so each row
            // starts from blank images.
            Bind(c.format);
            Script("bs_setmode(" + std::to_string(c.mode) + ")\nfunction main(x, y, p) " + shape + " end\n");
            list.Clear();
            list.Add(TStrokePoint(50, 50, 1.0));
            list.Add(TStrokePoint(60, 50, 1.0));
            TRect rect;
            CDirtyGrid grid(kScriptApiW, kH, 128);
            // A whole stroke is drawn here, because modes 0 and 1 reach the layer only through the
            // flush at its end. The buffers keep their contents after it and can still be read
            // below.
            engine.DrawStroke(list, style, 0, 1, rect, grid);
            const std::string what = std::string(shape) + " format " + std::to_string(c.format) + " mode " +
                                     std::to_string(c.mode);
            EXPECT_EQ(engine.LastScriptError(), "") << what;
            EXPECT_EQ(ScriptApiPx(buffers.color32, 12, 22) != 0, c.buffer32) << what;
            EXPECT_EQ(ScriptApiPx(buffers.coverage8, 12, 22) != 0, c.buffer8) << what;
            uint64_t v = 0;
            switch (c.format) {
            case kTargetBits32: v = ScriptApiPx(t32, 2, 2); break;
            case kTargetBits8: v = ScriptApiPx(t8, 2, 2); break;
            case kTargetBits1: v = ScriptApiPx(t1, 2, 2); break;
            case kTargetBits16: v = ScriptApiPx(t16, 2, 2); break;
            default: v = ScriptApiPx(t64, 2, 2); break;
            }
            EXPECT_EQ(v != 0, c.layer) << what;
            EXPECT_EQ(ScriptApiPx(t32, 12, 22), 0u) << what;  // never at the canvas position of the layer
        }
    }
}

// A selection limits every shape through the scratch images: pixels outside it stay as they were, and the
// dirty rectangle still grows.
TEST_F(ScriptApiTest, SelectionGoesThroughTheScratchImages)
{
    // The shapes run to x = 40 but the selection ends at 20. Column 5 is therefore drawn in both
    // shapes, and column 30 is covered by the shapes but not selected.
    selection.FillRect(0, 0, 20, kH, 255);  // canvas x < 20
    for (int format : {kTargetBits32, kTargetBits8, kTargetBits1}) {
        for (int mode : {0, 1, 2}) {
            t32.Clear();
            t8.Clear();
            t1.Clear();
            Bind(format, true);
            Script("bs_setmode(" + std::to_string(mode) +
                   ")\nfunction main(x, y, p) bs_rect(0, 0, 40, 10, 0, 0, 0, 255) "
                   "bs_polygon(0, 20) bs_polygon(40, 20) bs_polygon(40, 30) bs_polygon(0, 30) bs_fill(0, 0, 0, 255) end\n");
            list.Clear();
            list.Add(TStrokePoint(50, 50, 1.0));
            list.Add(TStrokePoint(60, 50, 1.0));
            TRect rect;
            CDirtyGrid grid(kScriptApiW, kH, 128);
            engine.DrawStroke(list, style, 0, 1, rect, grid);
            const std::string what = "format " + std::to_string(format) + " mode " + std::to_string(mode);
            auto at = [&](int x, int y) -> uint64_t {
                return format == kTargetBits32 ? ScriptApiPx(t32, x, y) : format == kTargetBits8 ? ScriptApiPx(t8, x, y) : ScriptApiPx(t1, x, y);
            };
            // Row 5 lies in the rectangle and row 25 in the polygon, so both ways of filling are
            // tested against the selection.
            for (int y : {5, 25}) {
                EXPECT_NE(at(5, y), 0u) << what << " y " << y;
                EXPECT_EQ(at(30, y), 0u) << what << " y " << y;
            }
            // The dirty rectangle follows the shape before it is cut by the selection, so its
            // right edge is at least 40 and not 20.
            EXPECT_GE(engine.GetScriptSlot(0).dirtyRect.Right(), 40) << what << engine.LastScriptError();
        }
    }
    // A blit to the target with a selection draws nothing, but records its rectangle.
    Bind(kTargetBits32, true);
    t32.Clear();
    // The work image is made at load time and blitted from main. Index -1 stands for the drawing
    // target instead of a work image.
    Script("bs_setmode(2)\nbs_img32_resize(0, 8, 8) bs_img32_fill_copy(0, 0, 0, 0, 255)\n"
           "function main(x, y, p) bs_img32_blt_copy(-1, 0, 0, 0, 0, 0, 8, 8) end\n");
    // The dab counts as drawn because a rectangle was recorded, although no pixel of the layer
    // changed.
    EXPECT_TRUE(Dab(0, 5, 5, true, true));
    EXPECT_EQ(ScriptApiPx(t32, 2, 2), 0u);
    EXPECT_EQ(engine.GetScriptSlot(0).dirtyRect, TRect(0, 0, 8, 8));
}

TEST_F(ScriptApiTest, PixelSetKeepsTheHigherCoverage)
{
    LoadPlain("bs_setmode(1)");
    // Mode 1 works on the coverage buffer, so two pixels are prepared there. Writing 200 must
    // leave the 250 alone and raise the 100.
    buffers.coverage8.SetPixel(5, 5, 250);
    buffers.coverage8.SetPixel(6, 5, 100);
    Eval("(function() bs_pixel_set(5, 5, 0, 0, 0, 200) bs_pixel_set(6, 5, 0, 0, 0, 200) return 0 end)()");
    EXPECT_EQ(ScriptApiPx(buffers.coverage8, 5, 5), 250);
    EXPECT_EQ(ScriptApiPx(buffers.coverage8, 6, 5), 200);
    // Red 300 and opacity 511 use their low 8 bits.
    Eval("(function() bs_setmode(2) bs_rect(0, 0, 2, 2, 300, 0, 0, 511) return 0 end)()");
    // 300 & 255 is 44, or 0x2C, and 511 & 255 is 255, so the pixel is opaque with a dark red.
    EXPECT_EQ(ScriptApiPx(t32, 0, 0), 0xFF2C0000u);
    // w = h = 2001: a 512-point polygon, not a disc; it still covers its centre.
    Eval("(function() bs_ellipse(150, 100, 2001, 2001, 0, 0, 0, 255, 255) return 0 end)()");
    EXPECT_EQ(ScriptApiPx(t32, 150, 100), 0xFF0000FFu);
}

// bs_fill of two nested subpaths fills the ring between them.
TEST_F(ScriptApiTest, NestedSubpathsFillARing)
{
    LoadPlain("bs_setmode(2)");
    Eval("(function() bs_bezier_begin(10, 10) bs_bezier_l(90, 10) bs_bezier_l(90, 90) bs_bezier_l(10, 90) "
         "bs_bezier_l(10, 10) bs_bezier_m(30, 30) bs_bezier_l(70, 30) bs_bezier_l(70, 70) bs_bezier_l(30, 70) "
         "bs_bezier_l(30, 30) bs_fill(0, 0, 0, 255) return 0 end)()");
    // Both outlines run in the same direction, so the hole depends on the even-odd rule; counting
    // windings would fill the centre as well. The three points lie in the ring, in the hole and
    // outside.
    EXPECT_NE(ScriptApiPx(t32, 20, 50), 0u);
    EXPECT_EQ(ScriptApiPx(t32, 50, 50), 0u);
    EXPECT_EQ(ScriptApiPx(t32, 95, 50), 0u);
    // Filling uses the path up, so the next shape starts from nothing.
    EXPECT_TRUE(engine.script.path.IsEmpty());
}

// Two mirror copies run two Lua states with their own globals, and a stroke whose first dab comes from
// copy 1 still draws both copies.
TEST_F(ScriptApiTest, MirrorCopiesKeepSeparateGlobals)
{
    CSymmetry mirror;
    mirror.mode = CSymmetry::kMirror;
    engine.SetSymmetry(mirror);
    Script("n = 0\nfunction main(x, y, p) n = n + 1 end\n");
    // Dab goes around DrawStroke, so the two slots, one for each copy, are created by hand.
    engine.scriptSlots.resize(2);
    // Copy 1 comes first and resets the stroke. The first dab of copy 0 must not reset again, or
    // it would throw away the count that copy 1 has just begun.
    EXPECT_TRUE(Dab(1, 20, 20, true, true));
    EXPECT_TRUE(Dab(0, 20, 20, true, false));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Dab(1, 20, 20, false, false));
        EXPECT_TRUE(Dab(0, 20, 20, false, false));
    }
    EXPECT_TRUE(Dab(0, 20, 20, false, false));
    // Copy 0 gets one first dab, three in the loop and one more, which makes 5; copy 1 gets 1 + 3
    // = 4. With a shared state both would read 9.
    const int expected[2] = {5, 4};
    for (int k = 0; k < 2; ++k) {
        ASSERT_TRUE(engine.GetScriptSlot(k).loaded) << k;
        lua_State* L = engine.GetScriptSlot(k).state;
        lua_getglobal(L, "n");
        EXPECT_EQ(lua_tointeger(L, -1), expected[k]) << k;
        lua_pop(L, 1);
    }
}

// A query on one thread while a script stroke draws on another: each engine keeps its own state.
TEST_F(ScriptApiTest, QueryDuringAStrokeOnAnotherThread)
{
    Script("bs_setmode(2)\nfunction param1() return 'Size', 0, 10, 3 end\n"
           "function main(x, y, p) bs_ellipse(x, y, 6, 6, 0, 0, 0, 0, 255) end\n");
    list.Clear();
    for (int i = 0; i < 40; ++i)
        list.Add(TStrokePoint(10 + 5 * i, 100, 1.0));
    CBrushInfo other = brush;  // the query's own brush, copied before the stroke writes its walk state
    std::atomic<bool> done{false};
    std::thread stroke([&] {
        TRect rect;
        CDirtyGrid grid(kScriptApiW, kH, 128);
        engine.DrawStroke(list, style, 0, list.Count() - 1, rect, grid);
        done = true;
    });
    int reads = 0;
    // The second condition makes sure of at least one query, even when the stroke ends before this
    // thread gets here.
    while (!done || reads == 0) {
        SetScriptMergeMode(engine.ScriptEngineState(), GetScriptMergeMode(engine.ScriptEngineState()));
        // This has to stay an EXPECT. An ASSERT would return while the thread is still joinable,
        // and destroying it then ends the whole program.
        EXPECT_EQ(ReadScriptParams(other, true, false), QString());
        ++reads;
    }
    // The join comes before the checks because the layer and the engine's error belong to the
    // stroke thread until it has finished.
    stroke.join();
    // param1 returns a name, a range from 0 to 10 and the value 3, and the query stores that value
    // in its own brush.
    EXPECT_EQ(other.options.value[0], 3);
    EXPECT_EQ(engine.LastScriptError(), "");
    EXPECT_NE(ScriptApiPx(t32, 100, 100), 0u);
}

// After an error in main mid-stroke the stroke still flushes what was drawn, and the stroke-start copy
// that the undo step records still holds the layer as it was.
TEST_F(ScriptApiTest, ErrorMidStrokeKeepsTheDrawingAndTheStartCopy)
{
    for (int mode : {0, 1, 2}) {
        t32.Clear();
        b32.Clear();
        // The layer is filled first and then copied, so b32 holds the state before the stroke.
        // Mixing up the two steps would make the restore below compare against an empty image.
        t32.FillRect(0, 0, kScriptApiW, kH, 0x80102030u);
        b32.CopyFrom(t32);
        Bind(kTargetBits32);
        Script("bs_setmode(" + std::to_string(mode) +
               ")\nn = 0\nfunction main(x, y, p) n = n + 1 if n > 3 then error('stop') end "
               "bs_ellipse(x, y, 8, 8, 0, 255, 0, 0, 255) end\n");
        list.Clear();
        // The points run from x = 10 to 86. The script fails on its fourth call, so the drawing
        // stays near the start, and (80, 50) must keep the old colour.
        for (int i = 0; i < 20; ++i)
            list.Add(TStrokePoint(10 + 4 * i, 50, 1.0));
        TRect rect;
        CDirtyGrid grid(kScriptApiW, kH, 128);
        engine.DrawStroke(list, style, 0, list.Count() - 1, rect, grid);
        EXPECT_NE(engine.LastScriptError().find("stop"), std::string::npos) << mode;
        EXPECT_NE(ScriptApiPx(t32, 10, 50), 0x80102030u) << mode;
        EXPECT_EQ(ScriptApiPx(t32, 80, 50), 0x80102030u) << mode;
        // Restoring from the start copy gives the layer back exactly.
        CImageTile32 restored;
        restored.CopyFrom(t32);
        // The restore lays the tiles of the start copy over the finished layer. It gives the old
        // colour back only if the stroke did not write into b32 as well.
        restored.CopyTilesInRect(b32, TRect(0, 0, kScriptApiW, kH));
        for (int y = 0; y < kH; y += 7)
            for (int x = 0; x < kScriptApiW; x += 7)
                ASSERT_EQ(ScriptApiPx(restored, x, y), 0x80102030u) << mode << " " << x << "," << y;
    }
}

TEST_F(ScriptApiTest, StrokeLengthFollowsTheSamples)
{
    Script("function main(x, y, p) len = bs_stroke_length() end\n");
    list.Clear();
    for (int i = 0; i < 30; ++i)
        list.Add(TStrokePoint(10 + 7 * i, 40, 1.0));
    TRect rect;
    CDirtyGrid grid(kScriptApiW, kH, 128);
    engine.DrawStroke(list, style, 0, list.Count() - 1, rect, grid);
    // The length kept for scripts and the length measured along the engine's samples for copy 0
    // are found separately and must agree.
    EXPECT_NEAR(engine.ScriptStrokeLength(), engine.SamplePathLength(0), 1e-9);
    // The points span 7 x 29 = 203 pixels. This lower limit keeps the comparison above from
    // passing with two zeros.
    EXPECT_GT(engine.SamplePathLength(0), 100.0);
}
