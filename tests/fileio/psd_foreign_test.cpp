// PSD files in the forms other programs write: masks beside vector masks, mask default colours, grey layers
// with a mask, the empty-layer rectangle, other headers, and the reasons and notices the reader gives. The
// files are built by hand; psd-tools reads the same files where it is installed.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "core/image/image.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_mask.h"
#include "fileio/psd_reader.h"
#include "render/compositor.h"
#include "tests/core/temp_dir_test.h"
#include "tests/fileio/outside_readers.h"
#include "tests/fileio/psd_file_builder.h"

namespace {

using psd_test::PsdBlock;
using psd_test::PsdMaskData;
using psd_test::PsdMaskData36;
using psd_test::PsdPlane;
using psd_test::TPsdChannelBytes;
using psd_test::TPsdFileBytes;
using psd_test::TPsdRecordBytes;
using psd_test::TPsdRect;

constexpr uint32_t kInk = 0xFFC8280Au;  // (200, 40, 10)

// An opaque layer of kInk over the whole w x h canvas.
TPsdRecordBytes PsdInkRecord(int w, int h)
{
    TPsdRecordBytes r;
    r.rect = TPsdRect{0, 0, h, w};
    r.channels = {PsdPlane(0, r.rect, 200), PsdPlane(1, r.rect, 40), PsdPlane(2, r.rect, 10),
                  PsdPlane(-1, r.rect, 255)};
    return r;
}

TPsdFileBytes PsdInkFile(int w, int h)
{
    TPsdFileBytes f;
    f.width = w;
    f.height = h;
    f.records = {PsdInkRecord(w, h)};
    return f;
}

// Linux's peak resident size of the process, in KB, and its reset to the present size; -1 and false where the
// system does not tell or reset it.
int64_t PeakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
bool ResetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1 && (refs.close(), PeakResidentKb() >= 0);
}

// A layer with a pixel mask and a vector mask: the vector mask's pixels in channel -2, the pixel mask (rows 0
// and 1 of 4 x 4: shown, hidden) in channel -3 under the mask data's second rectangle, and a spot channel.
QByteArray PsdMaskBesideVectorMaskFile()
{
    TPsdFileBytes file = PsdInkFile(4, 4);
    TPsdRecordBytes& r = file.records[0];
    const TPsdRect vector{1, 1, 3, 3}, pixel{0, 0, 2, 4};
    r.mask = PsdMaskData36(vector, 255, 0, pixel, 255, 0x10);
    r.channels.push_back(PsdPlane(-2, vector, 0));
    TPsdChannelBytes real{-3, {255, 255, 255, 255, 0, 0, 0, 0}, 0};
    r.channels.push_back(real);
    r.channels.push_back(PsdPlane(4, r.rect, 9));  // a spot channel
    return psd_test::PsdFileBytes(file);
}
// By row: the pixel mask, then its default colour.
constexpr int kBesideVectorShown[4] = {255, 0, 255, 255};

// A mask of a default colour over a 4 x 4 layer, its rectangle of one value.
struct TPsdDefaultColourCase {
    const char* what;
    int defaultColour;
    TPsdRect rect;
    uint8_t inside;
    bool psdTools;  // psd-tools applies no mask of an empty rectangle

    QByteArray File() const
    {
        TPsdFileBytes file = PsdInkFile(4, 4);
        file.records[0].mask = PsdMaskData(rect, defaultColour, 0);
        file.records[0].channels.push_back(PsdPlane(-2, rect, inside));
        return psd_test::PsdFileBytes(file);
    }
    int Shown(int x, int y) const
    {
        const bool in = y >= rect.top && y < rect.bottom && x >= rect.left && x < rect.right;
        return in ? int(inside) : defaultColour;
    }
};
const TPsdDefaultColourCase kDefaultColourCases[] = {
    {"hide all, a painted square", 0, {1, 1, 3, 3}, 255, true},
    {"show all, a hidden square", 255, {1, 1, 3, 3}, 0, true},
    {"hide all, nothing painted", 0, {0, 0, 0, 0}, 0, false},
};

// A grey file of 2 x 2 whose layer has the channels named, grey 173, and a mask over it when it has -2.
QByteArray PsdGreyFile(const std::vector<int>& ids)
{
    const TPsdRect all{0, 0, 2, 2};
    TPsdFileBytes file;
    file.mode = 1;
    file.channels = 1;
    file.width = file.height = 2;
    TPsdRecordBytes r;
    r.rect = all;
    for (int id : ids)
        r.channels.push_back(PsdPlane(id, all, id == 0 ? 173 : 255));
    if (std::find(ids.begin(), ids.end(), -2) != ids.end())
        r.mask = PsdMaskData(all, 255, 0);
    file.records = {r};
    return psd_test::PsdFileBytes(file);
}

// kInk at opacity 128 over 4 x 2 under a mask that shows 127 of 255 in its left half; the merged image has an
// alpha plane, so that other readers keep the transparency.
QByteArray PsdHalfOpaqueGreyMaskFile()
{
    TPsdFileBytes file = PsdInkFile(4, 2);
    file.channels = 4;
    file.records[0].opacity = 128;
    const TPsdRect left{0, 0, 2, 2};
    file.records[0].mask = PsdMaskData(left, 255, 0);
    file.records[0].channels.push_back(PsdPlane(-2, left, 127));
    return psd_test::PsdFileBytes(file);
}
// Its alpha by the format's rule: 255 x 127 / 255 x 128 / 255 on the left, 255 x 128 / 255 on the right.
constexpr int kHalfOpaqueGreyMaskAlpha[2] = {64, 128};

class PsdForeignTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        InstallCompositor();
    }

    bool Read(const QByteArray& bytes, TPsdLoadResult& result)
    {
        return ReadPsd(WriteFile(QStringLiteral("in.psd"), bytes), read, result, nullptr);
    }

    // How much the layer's mask lets through at (x, y), 0..255 as the format stores it, from the 16-bit value
    // that hides h of 255 as h x 256 and all of it as 0xFFFF; 255 without a mask, -1 for another value.
    static int Shown(const CLayer& layer, int x, int y)
    {
        const CLayerMask* mask = layer.GetMask();
        if (!mask)
            return 255;
        uint16_t v = 0;
        mask->GetImage().GetPixel(&v, x, y);
        if (v == 0xFFFF)
            return 0;
        return (v & 0xFF) || v == 0xFF00 ? -1 : 255 - (v >> 8);
    }

    // psd-tools' composite of the file's layers (on white).
    QImage PsdToolsLayers(const QByteArray& bytes)
    {
        const QString psd = WriteFile(QStringLiteral("outside.psd"), bytes);
        const QString merged = PathOf(QStringLiteral("merged.png")), layers = PathOf(QStringLiteral("layers.png"));
        QByteArray log;
        EXPECT_TRUE(PsdToolsComposites(psd, merged, layers, &log)) << log.toStdString();
        return QImage(layers).convertToFormat(QImage::Format_ARGB32);
    }

    TDocumentContext readContext;
    CDocument read{readContext};
};

}  // namespace

// A layer with a pixel mask and a vector mask has the vector mask's pixels in channel -2 and the pixel mask in
// channel -3 under the mask data's second rectangle; a spot channel beside them is passed over.
TEST_F(PsdForeignTest, PixelMaskBesideAVectorMaskIsTheLayersMask)
{
    TPsdLoadResult result;
    ASSERT_TRUE(Read(PsdMaskBesideVectorMaskFile(), result)) << result.reason.english.toStdString();
    EXPECT_EQ(result.valid, 1);
    ASSERT_EQ(read.GetLayerCount(), 1);
    const CLayer& layer = *read.GetLayer(0);
    ASSERT_NE(layer.GetMask(), nullptr);
    uint32_t v = 0;
    layer.GetTiles32().GetPixel(&v, 2, 2);
    EXPECT_EQ(v, kInk);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Shown(layer, x, y), kBesideVectorShown[y]) << x << "," << y;
}

// Outside its rectangle a mask takes its default colour: 0 hides the rest of the layer ("hide all, then
// paint"), 255 shows it.
TEST_F(PsdForeignTest, MaskTakesItsDefaultColourOutsideItsRectangle)
{
    for (const TPsdDefaultColourCase& c : kDefaultColourCases) {
        SCOPED_TRACE(c.what);
        TPsdLoadResult result;
        ASSERT_TRUE(Read(c.File(), result)) << result.reason.english.toStdString();
        EXPECT_EQ(result.valid, 1);
        const CLayer& layer = *read.GetLayer(0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(Shown(layer, x, y), c.Shown(x, y)) << x << "," << y;
    }
}

// A grey mask multiplies the layer's alpha before its opacity, as the format composes it: it is read as it
// is, and the layer shows 127 / 255 of its half opacity there.
TEST_F(PsdForeignTest, GreyMaskOnAHalfOpaqueLayerMultipliesItsAlpha)
{
    TPsdLoadResult result;
    ASSERT_TRUE(Read(PsdHalfOpaqueGreyMaskFile(), result)) << result.reason.english.toStdString();
    EXPECT_EQ(result.valid, 1);
    const CLayer& layer = *read.GetLayer(0);
    EXPECT_EQ(layer.GetOpacity(), 128);
    EXPECT_EQ(Shown(layer, 1, 1), 127);
    EXPECT_EQ(Shown(layer, 2, 1), 255);
    CImage32 band(4, 2);
    TCompositeOptions options;
    options.background = 0;
    CompositeLayers(read, &band, nullptr, options, 0, 0, -1);
    for (int x = 0; x < 4; ++x) {
        const uint32_t got = *band.PixelAt(x, 1);
        EXPECT_NEAR(int(got >> 24), kHalfOpaqueGreyMaskAlpha[x / 2], 1) << x;
        EXPECT_EQ(got & 0xFFFFFFu, kInk & 0xFFFFFFu) << x;
    }
}

// A grey file's layer puts its grey plane into red, green and blue whatever else its channel list holds.
TEST_F(PsdForeignTest, GreyLayersFillEveryColourFromTheGreyPlane)
{
    struct Case {
        const char* what;
        std::vector<int> ids;
    };
    const Case cases[] = {{"grey, alpha, mask", {0, -1, -2}}, {"alpha, grey", {-1, 0}}, {"grey alone", {0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPsdLoadResult result;
        ASSERT_TRUE(Read(PsdGreyFile(c.ids), result)) << result.reason.english.toStdString();
        uint32_t v = 0;
        read.GetLayer(0)->GetTiles32().GetPixel(&v, 1, 1);
        EXPECT_EQ(v, 0xFFADADADu);
        EXPECT_EQ(Shown(*read.GetLayer(0), 1, 1), 255);
    }
}

// psd-tools composes the same files as they were read: masks beside vector masks, default colours, a grey
// layer with a mask and a grey mask on a half-opaque layer.
TEST_F(PsdForeignTest, PsdToolsComposesTheFilesAsTheyAreRead)
{
    if (PsdToolsPython().isEmpty())
        GTEST_SKIP() << "psd-tools is not installed";
    {
        SCOPED_TRACE("mask beside a vector mask");
        const QImage image = PsdToolsLayers(PsdMaskBesideVectorMaskFile());
        ASSERT_EQ(image.size(), QSize(4, 4));
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(image.pixel(1, y), kBesideVectorShown[y] ? kInk : 0xFFFFFFFFu) << "row " << y;
    }
    for (const TPsdDefaultColourCase& c : kDefaultColourCases) {
        if (!c.psdTools)
            continue;
        SCOPED_TRACE(c.what);
        const QImage image = PsdToolsLayers(c.File());
        ASSERT_EQ(image.size(), QSize(4, 4));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(image.pixel(x, y), c.Shown(x, y) ? kInk : 0xFFFFFFFFu) << x << "," << y;
    }
    {
        SCOPED_TRACE("grey layer with a mask");
        const QImage image = PsdToolsLayers(PsdGreyFile({0, -1, -2}));
        ASSERT_EQ(image.size(), QSize(2, 2));
        EXPECT_EQ(image.pixel(1, 1), 0xFFADADADu);
    }
    {
        SCOPED_TRACE("grey mask on a half-opaque layer");
        const QImage image = PsdToolsLayers(PsdHalfOpaqueGreyMaskFile());
        ASSERT_EQ(image.size(), QSize(4, 2));
        for (int x = 0; x < 4; ++x) {
            const uint32_t got = image.pixel(x, 1);
            EXPECT_NEAR(int(got >> 24), kHalfOpaqueGreyMaskAlpha[x / 2], 1) << x;
            EXPECT_EQ(got & 0xFFFFFFu, kInk & 0xFFFFFFu) << x;
        }
    }
}

// Headers other than version 1 of the format are refused and leave the document as it was; the format's
// empty-layer rectangle is an empty layer; complete layers open though the merged image is cut or the file
// goes on.
TEST_F(PsdForeignTest, HeadersRectanglesAndTheEndOfTheFile)
{
    const QByteArray good = psd_test::PsdFileBytes(PsdInkFile(2, 2));
    struct Header {
        const char* what;
        int at;
        QByteArray bytes;
        QString reason;
    };
    const Header headers[] = {
        {"large document", 4, QByteArray("\x00\x02", 2), QString::fromLatin1(kPsdLargeDocumentText)},
        {"other signature", 0, QByteArray("8BPX"), QString::fromLatin1(kPsdNotPsdText)},
        {"version 3", 4, QByteArray("\x00\x03", 2), QStringLiteral("the file is damaged at byte 4")},
    };
    for (const Header& h : headers) {
        SCOPED_TRACE(h.what);
        read.Reset(7, 5);
        QByteArray bytes = good;
        bytes.replace(h.at, h.bytes.size(), h.bytes);
        TPsdLoadResult result;
        EXPECT_FALSE(Read(bytes, result));
        EXPECT_EQ(result.reason.english, h.reason);
        EXPECT_EQ(read.GetWidth(), 7);
        EXPECT_EQ(read.GetLayerCount(), 0);
        koru::CImage32 merged;
        EXPECT_FALSE(ReadPsdMergedImage(PathOf(QStringLiteral("in.psd")), merged));
    }

    // An empty layer written as (0, 0, -1, 0) below an ink layer.
    TPsdFileBytes withEmpty = PsdInkFile(2, 2);
    TPsdRecordBytes empty;
    empty.rect = TPsdRect{0, 0, -1, 0};
    for (int id : {0, 1, 2, -1})
        empty.channels.push_back(TPsdChannelBytes{id, {}, 0});
    withEmpty.records.insert(withEmpty.records.begin(), empty);
    TPsdLoadResult emptyResult;
    ASSERT_TRUE(Read(psd_test::PsdFileBytes(withEmpty), emptyResult)) << emptyResult.reason.english.toStdString();
    EXPECT_EQ(emptyResult.valid, 1);
    ASSERT_EQ(read.GetLayerCount(), 2);
    EXPECT_FALSE(read.GetLayer(0)->GetTiles32().IsNotEmpty());
    EXPECT_TRUE(read.GetLayer(1)->GetTiles32().IsNotEmpty());

    struct End {
        const char* what;
        QByteArray bytes;
        QString reason;
    };
    const End ends[] = {
        {"merged image cut", good.left(good.size() - 3), QStringLiteral("the file ends early, at byte %1").arg(good.size() - 3)},
    };
    for (const End& e : ends) {
        SCOPED_TRACE(e.what);
        TPsdLoadResult result;
        EXPECT_TRUE(Read(e.bytes, result));
        EXPECT_EQ(result.valid, 0);
        EXPECT_EQ(result.reason.english, e.reason);
        ASSERT_EQ(read.GetLayerCount(), 1);
        uint32_t v = 0;
        read.GetLayer(0)->GetTiles32().GetPixel(&v, 1, 1);
        EXPECT_EQ(v, kInk);
    }

    // Bytes after the end: the file is whole, and they are counted.
    TPsdLoadResult extra;
    EXPECT_TRUE(Read(good + "xy", extra));
    EXPECT_EQ(extra.valid, 1);
    EXPECT_EQ(extra.extraBytes, 2);
    EXPECT_TRUE(extra.reason.IsEmpty());
    ASSERT_EQ(read.GetLayerCount(), 1);
    uint32_t ink = 0;
    read.GetLayer(0)->GetTiles32().GetPixel(&ink, 1, 1);
    EXPECT_EQ(ink, kInk);

    // A flat file whose second PackBits plane does not decode: the reason names where that plane starts.
    TPsdFileBytes flat;
    flat.width = flat.height = 2;
    flat.mergedCompression = 1;
    for (int i = 0; i < 6; ++i)
        psd_test::AppendBe(flat.merged, 3, 2);
    flat.merged += QByteArray("\x01\xC8\xC8\x01\xC8\xC8", 6);                  // plane 0, at byte 52
    flat.merged += QByteArray("\x05\x28\x28\x01\x28\x28\x01\x0A\x0A\x01\x0A\x0A", 12);  // plane 1 too long a literal
    TPsdLoadResult flatResult;
    EXPECT_TRUE(Read(psd_test::PsdFileBytes(flat), flatResult));
    EXPECT_EQ(flatResult.valid, 0);
    EXPECT_EQ(flatResult.reason.english, QStringLiteral("the file is damaged at byte 58"));
}

// A refused file says why: each depth, colour mode and compression the reader does not take, and where a
// damaged file breaks.
TEST_F(PsdForeignTest, RefusalsGiveTheirReason)
{
    TPsdFileBytes base = PsdInkFile(2, 2);
    base.records[0].channels[0].data = {0xC7, 0xC7, 0xC7, 0xC7};
    const QByteArray good = psd_test::PsdFileBytes(base);
    const int firstChannel = good.indexOf(QByteArray("\x00\x00\xC7\xC7\xC7\xC7", 6));
    ASSERT_GT(firstChannel, 26);
    auto withField = [&](int at, int value) {
        QByteArray b = good;
        b[at] = char(value >> 8);
        b[at + 1] = char(value);
        return b;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        QString reason;
    };
    const Case cases[] = {
        {"16-bit", withField(22, 16), QStringLiteral("16-bit channels are not read")},
        {"32-bit", withField(22, 32), QStringLiteral("32-bit channels are not read")},
        {"Lab", withField(24, 9), QStringLiteral("Lab colour is not read")},
        {"duotone", withField(24, 8), QStringLiteral("duotone colour is not read")},
        {"multichannel", withField(24, 7), QStringLiteral("multichannel colour is not read")},
        {"mode 5", withField(24, 5), QStringLiteral("colour mode 5 is not read")},
        {"ZIP", withField(firstChannel, 2), QStringLiteral("ZIP-compressed channels are not read")},
        {"ZIP with prediction", withField(firstChannel, 3), QStringLiteral("ZIP-compressed channels are not read")},
        {"unknown compression", withField(firstChannel, 7),
         QStringLiteral("the file is damaged at byte %1").arg(firstChannel)},
        {"cut in the records", good.left(60), QStringLiteral("the file ends early, at byte 60")},
        {"cut in the header", good.left(20), QStringLiteral("the file ends early, at byte 20")},
        {"no channels", withField(12, 0), QStringLiteral("the file is damaged at byte 12")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPsdLoadResult result;
        EXPECT_FALSE(Read(c.bytes, result));
        EXPECT_EQ(result.valid, 0);
        EXPECT_EQ(result.reason.english, c.reason);
    }
    TPsdLoadResult lab;
    Read(withField(24, 9), lab);
    EXPECT_EQ(PsdNotValidMessage(lab), QStringLiteral("Not a valid PSD file: Lab colour is not read"));
    EXPECT_EQ(PsdNotValidMessage(TPsdLoadResult()), QStringLiteral("Not a valid PSD file"));
}

// What a file holds that the document leaves out is reported; what it reads, or what changes nothing, is not.
TEST_F(PsdForeignTest, LeftOutContentIsReported)
{
    struct Case {
        const char* what;
        const char* key;
        QByteArray ranges, blocks;
        uint32_t leftOut;
    };
    const QByteArray openRanges = QByteArray("\x00\x00\xFF\xFF\x00\x00\xFF\xFF", 8);
    const Case cases[] = {
        {"normal", "norm", {}, {}, 0},
        {"multiply", "mul ", {}, {}, 0},
        {"dissolve", "diss", {}, {}, kPsdLeftOutBlendModes},
        {"darker colour", "dkCl", {}, {}, kPsdLeftOutBlendModes},
        {"hard mix", "hMix", {}, {}, kPsdLeftOutBlendModes},
        {"open blending ranges", "norm", openRanges, {}, 0},
        {"narrowed blending ranges", "norm", QByteArray("\x00\x00\xFF\xFF\x20\x00\xFF\xFF", 8), {},
         kPsdLeftOutBlendingRanges},
        {"levels", "norm", {}, PsdBlock("levl", QByteArray(4, '\0')), kPsdLeftOutAdjustments},
        {"solid colour fill", "norm", {}, PsdBlock("SoCo", QByteArray(4, '\0')), kPsdLeftOutAdjustments},
        {"effects", "norm", {}, PsdBlock("lfx2", QByteArray(8, '\0')), kPsdLeftOutEffects},
        {"vector mask", "norm", {}, PsdBlock("vmsk", QByteArray("\0\0\0\3\0\0\0\0", 8)), kPsdLeftOutVectorMasks},
        {"fill opacity", "norm", {}, PsdBlock("iOpa", QByteArray("\x80\0\0\0", 4)), kPsdLeftOutFillOpacity},
        {"full fill opacity", "norm", {}, PsdBlock("iOpa", QByteArray("\xFF\0\0\0", 4)), 0},
        {"knockout", "norm", {}, PsdBlock("knko", QByteArray("\x01\0\0\0", 4)), kPsdLeftOutKnockout},
        {"no knockout", "norm", {}, PsdBlock("knko", QByteArray(4, '\0')), 0},
        {"folder of vivid light", "norm", {},
         PsdBlock("lsct", QByteArray("\x00\x00\x00\x01" "8BIMvLit", 12)), kPsdLeftOutBlendModes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPsdFileBytes file = PsdInkFile(2, 2);
        file.records[0].key = c.key;
        file.records[0].ranges = c.ranges;
        file.records[0].blocks = c.blocks;
        TPsdLoadResult result;
        ASSERT_TRUE(Read(psd_test::PsdFileBytes(file), result)) << result.reason.english.toStdString();
        EXPECT_EQ(result.valid, 1);
        EXPECT_EQ(result.leftOut, c.leftOut);
    }
    EXPECT_EQ(PsdLeftOutNotice(0), QString());
    EXPECT_EQ(PsdLeftOutNotice(kPsdLeftOutEffects | kPsdLeftOutBlendModes),
              QStringLiteral("Left out on opening: layer effects, blend modes read as normal. "
                             "The picture may differ from the file's."));
    EXPECT_EQ(PsdLeftOutNotice(kPsdLeftOutVectorMasks | kPsdLeftOutMaskDensity | kPsdLeftOutMaskFeather),
              QStringLiteral("Left out on opening: vector masks, mask density, mask feather. "
                             "The picture may differ from the file's."));
}

namespace {

// One display info entry: colour space, four colour components, opacity, kind (and the older form's padding).
QByteArray PsdDisplayEntry(int colourSpace, int opacity, int kind, bool old)
{
    QByteArray e;
    psd_test::AppendBe(e, uint32_t(colourSpace), 2);
    for (uint32_t v : {0xFFFFu, 0x8000u, 0u, 0u})
        psd_test::AppendBe(e, v, 2);
    psd_test::AppendBe(e, uint32_t(opacity), 2);
    e.append(char(kind));
    if (old)
        e.append('\0');
    return e;
}

// A flat 2 x 2 CMYK file of `channels` planes (C, M, Y, K, then the extra channels) and the display info of
// the extra channels by kind: in the newer block (1077, a version first) or the older one (1007).
QByteArray PsdCmykExtraChannelsFile(int channels, const std::vector<int>& kinds, bool old)
{
    TPsdFileBytes file;
    file.mode = 4;
    file.channels = channels;
    file.width = file.height = 2;
    for (int p = 0; p < channels; ++p)
        file.merged.append(QByteArray(4, char(p < 4 ? 255 - 50 * p : 90 + p)));
    if (!kinds.empty()) {
        QByteArray info;
        if (!old)
            psd_test::AppendBe(info, 1, 4);
        // An alpha channel shown in red at half opacity; a spot channel in its CMYK ink, solid.
        for (int kind : kinds)
            info.append(kind == 2 ? PsdDisplayEntry(2, 100, 2, old) : PsdDisplayEntry(0, 50, kind, old));
        file.resources = psd_test::PsdResource(old ? 1007 : 1077, info);
    }
    return psd_test::PsdFileBytes(file);
}

}  // namespace

// A spot colour channel, told from an alpha channel by the display info's kind, is named among what the file
// holds and the document leaves out; alpha channels, and a spot entry without its channel, are not.
TEST_F(PsdForeignTest, SpotChannelsAreReportedAndAlphaChannelsAreNot)
{
    struct Case {
        const char* what;
        int channels;
        std::vector<int> kinds;
        bool old;
        uint32_t leftOut;
    };
    const Case cases[] = {
        {"an alpha and a spot channel", 6, {0, 2}, false, kPsdLeftOutSpotChannels},
        {"two alpha channels, one inverted", 6, {0, 1}, false, 0},
        {"alpha and spot in the older block", 6, {0, 2}, true, kPsdLeftOutSpotChannels},
        {"extra channels without display info", 6, {}, false, 0},
        {"a spot entry without its channel", 5, {0, 2}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPsdLoadResult result;
        ASSERT_TRUE(Read(PsdCmykExtraChannelsFile(c.channels, c.kinds, c.old), result)) << result.reason.english.toStdString();
        EXPECT_EQ(result.valid, 1);
        EXPECT_EQ(result.leftOut, c.leftOut);
        ASSERT_EQ(read.GetLayerCount(), 1);
    }
    EXPECT_EQ(PsdLeftOutNotice(kPsdLeftOutBlendingRanges | kPsdLeftOutSpotChannels),
              QStringLiteral("Left out on opening: blending ranges, spot channels. "
                             "The picture may differ from the file's."));

    // psd-tools reads the file as CMYK of six channels whose display info has an alpha and a spot entry.
    if (PsdToolsPython().isEmpty())
        GTEST_SKIP() << "psd-tools is not installed: the spot channel file was not read by it";
    const QString psd = WriteFile(QStringLiteral("spot.psd"), PsdCmykExtraChannelsFile(6, {0, 2}, false));
    static const char kScript[] = "from psd_tools.constants import Resource\n"
                                  "info = psd.image_resources.get_data(Resource.DISPLAY_INFO)\n"
                                  "kinds = [info[4 + 13 * i + 12] for i in range((len(info) - 4) // 13)]\n"
                                  "print(psd.channels, psd.color_mode.name, psd.topil().mode, kinds)\n";
    QByteArray log;
    ASSERT_TRUE(RunPsdToolsScript(kScript, psd, {}, &log)) << log.toStdString();
    EXPECT_TRUE(log.contains("6 CMYK CMYK [0, 2]")) << log.toStdString();
}

// A mask's parameter block (after the pixel mask's rectangle beside a vector mask, when the layer has that
// channel) reports a density below full and a feather; the mask itself is read from its own rectangle.
TEST_F(PsdForeignTest, MaskDensityAndFeatherAreReported)
{
    const TPsdRect mask{0, 0, 2, 4}, vector{1, 1, 3, 3};
    QByteArray real;
    real.append(char(0x10));
    real.append(char(255));
    for (int v : {mask.top, mask.left, mask.bottom, mask.right})
        psd_test::AppendBe(real, uint32_t(v), 4);
    struct Case {
        const char* what;
        QByteArray data;
        bool realChannel;  // the pixel mask in channel -3 beside a vector mask in -2
        uint32_t leftOut;
    };
    auto params = [&](const QByteArray& realPart, int density, double feather, int vectorDensity,
                      double vectorFeather) {
        return psd_test::PsdMaskDataWithParameters(realPart.isEmpty() ? mask : vector, 255, 0, realPart, density,
                                                   feather, vectorDensity, vectorFeather);
    };
    const Case cases[] = {
        {"density below full", params({}, 128, -1, -1, -1), false, kPsdLeftOutMaskDensity},
        {"full density", params({}, 255, -1, -1, -1), false, 0},
        {"a feather", params({}, -1, 2.5, -1, -1), false, kPsdLeftOutMaskFeather},
        {"no feather", params({}, -1, 0.0, -1, -1), false, 0},
        {"both, after the pixel mask beside a vector mask", params(real, 200, 1.0, -1, -1), true,
         kPsdLeftOutMaskDensity | kPsdLeftOutMaskFeather},
        {"the vector mask's, 40 bytes without a pixel mask channel", params({}, 255, 0.0, 100, 7.25), false,
         kPsdLeftOutMaskDensity | kPsdLeftOutMaskFeather},
        {"no parameter bit in the flags", PsdMaskData(mask, 255, 0) + QByteArray("\x01\x80\0\0", 4), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPsdFileBytes file = PsdInkFile(4, 4);
        TPsdRecordBytes& r = file.records[0];
        r.mask = c.data;
        if (c.realChannel)
            r.channels.push_back(PsdPlane(-2, vector, 0));
        TPsdChannelBytes pixels{c.realChannel ? -3 : -2, {255, 255, 255, 255, 0, 0, 0, 0}, 0};
        r.channels.push_back(pixels);
        TPsdLoadResult result;
        ASSERT_TRUE(Read(psd_test::PsdFileBytes(file), result)) << result.reason.english.toStdString();
        EXPECT_EQ(result.valid, 1);
        EXPECT_EQ(result.leftOut, c.leftOut);
        const CLayer& layer = *read.GetLayer(0);
        ASSERT_NE(layer.GetMask(), nullptr);
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(Shown(layer, 1, y), y == 1 ? 0 : 255) << "row " << y;
    }
}

// Blocks declared far larger than what the reader looks at are read only as far as it looks: reading them
// costs no memory of their size, and what they say is still taken.
TEST_F(PsdForeignTest, LargeDeclaredBlocksCostNoMemoryOfTheirSize)
{
    if (!ResetPeakResident())
        GTEST_SKIP() << "the system does not report or reset the peak resident size";
    constexpr int kLarge = 16 << 20;
    auto padded = [](QByteArray head) { return head + QByteArray(kLarge - head.size(), '\0'); };
    auto be32 = [](std::initializer_list<uint32_t> values) {
        QByteArray b;
        for (uint32_t v : values)
            psd_test::AppendBe(b, v, 4);
        return b;
    };
    struct Case {
        const char* what;
        QByteArray resources, ranges, blocks;
        uint32_t leftOut;
        std::function<void(const CDocument&)> check;  // what else the block says
    };
    const Case cases[] = {
        {"blending ranges not open", {}, QByteArray(kLarge, '\0'), {}, kPsdLeftOutBlendingRanges, nullptr},
        {"blending ranges all open", {}, QByteArray("\0\0\xFF\xFF", 4).repeated(kLarge / 4), {}, 0, nullptr},
        {"fill opacity", {}, {}, PsdBlock("iOpa", padded("\x80")), kPsdLeftOutFillOpacity, nullptr},
        {"knockout", {}, {}, PsdBlock("knko", padded("\x01")), kPsdLeftOutKnockout, nullptr},
        {"section of vivid light", {}, {}, PsdBlock("lsct", padded(be32({0}) + "8BIMvLit")), kPsdLeftOutBlendModes,
         nullptr},
        {"unicode name", {}, {}, PsdBlock("luni", padded(be32({3}) + QByteArray("\0a\0b\0c", 6))), 0,
         [](const CDocument& d) { EXPECT_EQ(d.GetLayer(0)->GetNameRef(), QStringLiteral("abc")); }},
        {"resolution", psd_test::PsdResource(1005, padded(be32({300u << 16, 0x00010002u, 300u << 16, 0x00010002u}))),
         {}, {}, 0, [](const CDocument& d) { EXPECT_EQ(d.GetDpi(), 300); }},
        {"guides",
         psd_test::PsdResource(1032, padded(be32({1, 576, 576, 2}) + be32({320}) + '\0' + be32({640}) + '\1')), {},
         {}, 0,
         [](const CDocument& d) {
             ASSERT_EQ(d.GetGuides().size(), 2u);
             EXPECT_EQ(d.GetGuides()[1].pos, 20.0);
             EXPECT_EQ(d.GetGuides()[1].dir, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            TPsdFileBytes file = PsdInkFile(2, 2);
            file.resources = c.resources;
            file.records[0].ranges = c.ranges;
            file.records[0].blocks = c.blocks;
            WriteFile(QStringLiteral("large.psd"), psd_test::PsdFileBytes(file));
        }
        ASSERT_TRUE(ResetPeakResident());
        const int64_t before = PeakResidentKb();
        TPsdLoadResult result;
        ASSERT_TRUE(ReadPsd(PathOf(QStringLiteral("large.psd")), read, result, nullptr)) << result.reason.english.toStdString();
        const int64_t grown = PeakResidentKb() - before;
        EXPECT_LT(grown, kLarge / 1024 / 4) << "KB";
        EXPECT_EQ(result.valid, 1);
        EXPECT_EQ(result.leftOut, c.leftOut);
        if (c.check)
            c.check(read);
    }
}
