/*
 * Runs the built-in brush scripts and the editor's sample scripts from their text to finished
 * pixels. A test makes a script brush with ScriptBrush, usually lets ReadScriptParams load name,
 * size and options from the script, and renders it with Preview on a fixed small picture or with
 * Stroke along its own points. The results are judged by error text, debug log and drawn pixels.
 * Sample and probe scripts are first written into the fixture's script folder, because a brush
 * refers to its script by file path.
 */
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "brush/base/brush_info.h"
#include "brush/base/stroke_list.h"
#include "brush/brush_preview.h"
#include "brush/builtin_scripts.h"
#include "brush/editor/bs_samples.h"
#include "brush/script_globals.h"
#include "core/image/image.h"
#include "editor_test_util.h"

namespace {

// Everything one preview run yields. An empty error means success, and log holds the script's
// debug lines in order. The callers use a new object for each run.
struct TPreview {
    std::string error;
    std::vector<std::string> log;
    koru::CImageTile32 image;
};

// The 240 x 80 size sets the scale for the checks that follow, such as the minimum stroke length
// and the rows scanned in the symmetry test.
void Preview(CBrushInfo& brush, TPreview& p)
{
    koru::CImage32 target(240, 80);
    p.error = RenderBrushPreviewStroke(&brush, target, p.image, 0, &p.log);
}

// Counts pixels that differ from 0, which is the value of an untouched pixel. A blank picture
// therefore gives 0, whatever its size.
int CountDrawn(const koru::CImageTile32& image)
{
    int n = 0;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            uint32_t px = 0;
            image.GetPixel(&px, x, y);
            n += px != 0;
        }
    return n;
}

bool SameImage(const koru::CImageTile32& a, const koru::CImageTile32& b)
{
    // The sizes are compared first because the loops below use a's size to read both images.
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            uint32_t pa = 0, pb = 0;
            a.GetPixel(&pa, x, y);
            b.GetPixel(&pb, x, y);
            if (pa != pb)
                return false;
        }
    return true;
}

// Only selects the script. Name, captions and default values stay unset until ReadScriptParams is
// called, and the file is assigned after MakeScript so that the call cannot replace it.
CBrushInfo ScriptBrush(const QString& file)
{
    CBrushInfo brush;
    brush.MakeScript();
    brush.options.scriptFile = file;
    return brush;
}

class BuiltinScripts : public ScriptFolderTest {};

}  // namespace

TEST_F(BuiltinScripts, ResourcesAreCrLfUtf8WithBothLanguages)
{
    for (int i = 0; i < kBuiltinScriptCount; ++i) {
        const QByteArray bytes = ReadFile(BuiltinScriptPath(i));
        SCOPED_TRACE(BuiltinScriptPath(i).toStdString());
        ASSERT_FALSE(bytes.isEmpty());
        // Every line feed has to belong to a CR LF pair, so the two counts agree only if no bare
        // line feed is left.
        EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
        // Decoding puts a replacement character where bytes are invalid, and encoding that again
        // gives different bytes. Only valid text survives the round trip.
        EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes);  // valid UTF-8
        EXPECT_TRUE(bytes.contains("bs_lang() == \"ja\""));
    }
    // The count itself is the first index past the end and yields an empty path.
    EXPECT_TRUE(BuiltinScriptPath(kBuiltinScriptCount).isEmpty());
}

TEST_F(BuiltinScripts, ResourceParametersAndNames)
{
    struct Case {
        int index;
        const char* name;
        int count;
        const char* firstCaption;
        int firstDefault;
        double size;
        bool useBase;
    };
    const Case cases[] = {
        {0, "Marker", 2, "Angle", 0, 10, false},
        {1, "Fluffy", 1, "Opacity by Pressure", 0, 20, false},
        {2, "Symmetry", 1, "Opacity by Pressure", 0, 10, true},
        {3, "Symmetry Rotate", 2, "Number of Lines", 5, 10, true},
        {4, "Symmetry Rotate 2", 2, "Number of Lines", 5, 10, true},
        {5, "Thorn", 3, "Density", 20, 50, false},
        {6, "Kakeami", 0, "", 0, 50, false},
        {7, "Polka Dot", 2, "Interval", 36, 10, false},
        {8, "Analog", 3, "Ink", 80, 15, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBrushInfo brush = ScriptBrush(BuiltinScriptPath(c.index));
        EXPECT_TRUE(ReadScriptParams(brush, true, true).isEmpty());
        EXPECT_TRUE(brush.name.startsWith(QString::fromUtf8(c.name)));
        EXPECT_EQ(brush.options.count, c.count);
        // Kakeami has no parameters, so there is no first caption or default to compare.
        if (c.count > 0) {
            EXPECT_EQ(brush.options.caption[0], QString::fromUtf8(c.firstCaption));
            EXPECT_EQ(brush.options.value[0], c.firstDefault);
        }
        EXPECT_DOUBLE_EQ(brush.R, c.size);
        EXPECT_EQ(brush.options.useBase, c.useBase);
    }
    // Thorn's pressure switch is on by default; every other switch is off.
    CBrushInfo thorn = ScriptBrush(BuiltinScriptPath(5));
    ReadScriptParams(thorn, true, false);
    EXPECT_TRUE(thorn.options.IsOptionSwitch(2));
    EXPECT_EQ(thorn.options.value[2], 1);

    // The language stays in force for later reads, so it is set back to English right after this
    // one. The strings checked below are already stored in the brush and remain Japanese.
    SetLanguageCode("ja");
    CBrushInfo marker = ScriptBrush(BuiltinScriptPath(0));
    ReadScriptParams(marker, true, true);
    SetLanguageCode("en");
    EXPECT_EQ(marker.name, QString::fromUtf8("マーカー"));
    EXPECT_EQ(marker.options.caption[1], QString::fromUtf8("筆圧で不透明度"));
}

TEST_F(BuiltinScripts, EveryScriptDrawsTheSamePreviewTwice)
{
    std::vector<std::pair<QString, CBrushInfo>> brushes;
    for (int i = 0; i < kBuiltinScriptCount; ++i)
        brushes.emplace_back(BuiltinScriptPath(i), ScriptBrush(BuiltinScriptPath(i)));
    // Starts at 0 because there is a sample text 0 as well, although it has no menu entry.
    for (int i = 0; i <= kBsSampleCount; ++i) {
        const QString path = WriteFile(ScriptFolder() + QString("sample%1.bs").arg(i), BsSampleText(i).toUtf8());
        brushes.emplace_back(QString("sample %1").arg(i), ScriptBrush(path));
    }
    // Bound by reference, since reading the parameters changes the brush. Both previews then use
    // the same brush object, so state left over from the first run, or random numbers that go on
    // instead of starting afresh, would show up as a difference.
    for (auto& [label, brush] : brushes) {
        SCOPED_TRACE(label.toStdString());
        ASSERT_TRUE(ReadScriptParams(brush, true, false).isEmpty());
        TPreview first, second;
        Preview(brush, first);
        Preview(brush, second);
        EXPECT_EQ(first.error, "");
        EXPECT_GT(CountDrawn(first.image), 0);
        EXPECT_TRUE(SameImage(first.image, second.image));
        EXPECT_EQ(first.log, second.log);
    }
}

TEST_F(BuiltinScripts, SampleMenuTextsAndLogs)
{
    EXPECT_EQ(BsSampleMenuText(1), "Sample 1 (Simple main)");
    EXPECT_EQ(BsSampleMenuText(7), "Sample 7 (Interval)");
    EXPECT_TRUE(BsSampleMenuText(0).isEmpty());
    EXPECT_TRUE(BsSampleText(8).isEmpty());
    for (int i = 0; i <= kBsSampleCount; ++i)
        EXPECT_TRUE(BsSampleText(i).endsWith('\n')) << i;

    // Sample 5 logs at load, then five lines per call of main.
    CBrushInfo five = ScriptBrush(WriteFile(ScriptFolder() + "five.bs", BsSampleText(5).toUtf8()));
    TPreview log5;
    Preview(five, log5);
    // Two lines from loading plus one group of five from main make the minimum of 7. With that
    // ensured, the fixed indices below are valid.
    ASSERT_GE(log5.log.size(), 7u);
    EXPECT_EQ(log5.log[0], "initializer called");
    EXPECT_EQ(log5.log[1], "");
    EXPECT_EQ(log5.log[2], "main called: 1");
    // rfind with position 0 looks only at the start of the string, so this tests the prefix.
    EXPECT_EQ(log5.log[3].rfind("sx: ", 0), 0u);
    EXPECT_EQ((log5.log.size() - 2) % 5, 0u);

    // Sample 7 calls main at least about once per pixel of the stroke (more often on the preview's short
    // segments, where the walker's step limit holds).
    auto countAndLength = [&](const QString& text, double& count, double& length) {
        CBrushInfo seven = ScriptBrush(WriteFile(ScriptFolder() + "seven.bs", text.toUtf8()));
        seven.SetRadius(20.0, true);
        TPreview log7;
        Preview(seven, log7);
        ASSERT_EQ(log7.log.size(), 2u);
        const QRegularExpression countLine("^count -> (\\d+)$"), lengthLine("^stroke length -> ([0-9.]+)$");
        const auto c = countLine.match(QString::fromStdString(log7.log[0]));
        const auto l = lengthLine.match(QString::fromStdString(log7.log[1]));
        ASSERT_TRUE(c.hasMatch() && l.hasMatch());
        count = c.captured(1).toDouble();
        length = l.captured(1).toDouble();
    };
    double count = 0, length = 0;
    countAndLength(BsSampleText(7), count, length);
    EXPECT_GT(length, 200.0);
    // The factor leaves room for fewer calls than pixels: a stroke 250 pixels long needs at least
    // 200 calls.
    EXPECT_GE(count, 0.8 * length);
}

TEST_F(BuiltinScripts, SymmetryWithoutABasePointMirrorsAboutTheFirstPoint)
{
    auto alpha = [](const koru::CImageTile32& image, int x, int y) {
        uint32_t px = 0;
        image.GetPixel(&px, x, y);
        return int(px >> 24);
    };
    CBrushInfo brush = ScriptBrush(BuiltinScriptPath(2));
    ASSERT_TRUE(ReadScriptParams(brush, true, false).isEmpty());
    TPreview p;
    Preview(brush, p);
    // Where main is first called on the same stroke.
    CBrushInfo probe = ScriptBrush(WriteFile(ScriptFolder() + "probe.bs",
                                             "done = false\n"
                                             "function main(x, y, p)\n"
                                             "  if not done then bs_debug_log(x * 2) done = true end\n"
                                             "end\n"));
    probe.SetRadius(brush.R, true);
    TPreview first;
    Preview(probe, first);
    ASSERT_EQ(first.log.size(), 1u);
    const double axis2 = std::stod(first.log[0]);  // twice the axis
    // The picture between the left edge and twice the axis is its own mirror image: its coverage is
    // centred on the axis.
    double mass = 0.0, moment = 0.0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < int(axis2); ++x) {
            mass += alpha(p.image, x, y);
            // Adding 0.5 weights each pixel by its centre. Without it the mean would lie half a
            // pixel too far left and use up most of the tolerance.
            moment += alpha(p.image, x, y) * (x + 0.5);
        }
    ASSERT_GT(mass, 0.0);
    EXPECT_NEAR(moment / mass, axis2 / 2, 0.75);
}

namespace {

// A stroke through the points at full pressure on a 200 x 200 layer.
void Stroke(CBrushInfo& brush, std::initializer_list<std::pair<double, double>> points, koru::CImageTile32& out)
{
    CStrokeList list;
    list.brush = &brush;
    for (const auto& p : points)
        list.Add(TStrokePoint(p.first, p.second, 1.0));
    ASSERT_TRUE(out.Resize(200, 200));
    EXPECT_EQ(DrawPreviewStroke(brush, list, out), "");
}

}  // namespace

TEST_F(BuiltinScripts, PolkaDotsNeedSidewaysMovement)
{
    CBrushInfo brush = ScriptBrush(BuiltinScriptPath(7));
    ASSERT_TRUE(ReadScriptParams(brush, true, false).isEmpty());
    koru::CImageTile32 up, across;
    // x stays at 100 all the way, so there is no sideways movement and no dot may appear. The
    // second stroke moves 180 pixels sideways with the same brush.
    Stroke(brush, {{100, 10}, {100, 60}, {100, 120}, {100, 190}}, up);
    EXPECT_EQ(CountDrawn(up), 0);
    Stroke(brush, {{10, 20}, {70, 20}, {130, 20}, {190, 20}}, across);
    EXPECT_GT(CountDrawn(across), 0);
}

TEST_F(BuiltinScripts, SampleSixFillsTheOutlineAtPenUp)
{
    CBrushInfo brush = ScriptBrush(WriteFile(ScriptFolder() + "six.bs", BsSampleText(6).toUtf8()));
    ASSERT_TRUE(ReadScriptParams(brush, true, false).isEmpty());
    koru::CImageTile32 out;
    // The points form a triangle that is open on its left side. In row 70 it reaches from x = 45
    // to x = 155, so (100, 70) is far from the drawn line and is opaque only if the area was
    // filled. In row 150 it begins at x = 85, which leaves (20, 150) outside.
    Stroke(brush, {{20, 20}, {180, 20}, {100, 180}}, out);
    uint32_t inside = 0, outside = 0;
    out.GetPixel(&inside, 100, 70);
    out.GetPixel(&outside, 20, 150);
    EXPECT_EQ(inside >> 24, 0xFFu);
    EXPECT_EQ(outside, 0u);
}
