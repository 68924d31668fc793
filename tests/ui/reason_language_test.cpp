// The boxes of the shown main window in Japanese: a refused file's reason (picture, PSD, KVP, APNG), the notice
// of a picture that ends early, the PSD open notices, the damaged animation's notice and the system's reason of
// a failed save are worded in the window's language, under its translated first line.

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdint>
#include <vector>

#include "i18n/language_manager.h"
#include "tests/fileio/bmp_fixture.h"
#include "tests/fileio/png_chunk_builder.h"
#include "tests/fileio/psd_file_builder.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/export/dialog_open_apng.h"
#include "ui/main_window.h"
#include "ui/ui_main_window.h"
#include "window_scenario.h"

namespace {

// A shown main window started in Japanese (Language.ini's index), the language put back to English after.
struct JapaneseWindow : FreshData {
    std::unique_ptr<MainWindow> window;
    // Copied before any test changes the prompts. The tests below put their own openFiles and
    // saveFile into the global CanvasPrompts(), and the destructor writes this copy back.
    TCanvasPrompts saved = CanvasPrompts();

    JapaneseWindow()
    {
        QDir().mkpath(DataFolder());
        // The temporary QSettings object is destroyed at the end of this statement and writes
        // Language.ini then, so the file is on disk before the MainWindow below is built. The
        // stored index is one above the LanguageManager constant.
        QSettings(DataFolder() + QStringLiteral("Language.ini"), QSettings::IniFormat)
            .setValue(QStringLiteral("language/index"), LanguageManager::kJapanese + 1);
        window = std::make_unique<MainWindow>();
        window->setCommandLineFiles({});
        window->show();
    }
    ~JapaneseWindow()
    {
        // The window goes first, while the prompts and the language it ran with are still set;
        // only then are the globals put back for the next test.
        window.reset();
        CanvasPrompts() = saved;
        LanguageManager::setLanguage(LanguageManager::kEnglish);
        LanguageManager::setTranslationEnabled(false);
    }
};

// A 1-bit 20 x 64 BMP, whole or holding only its 13 bottom rows.
QByteArray SmallBmp(bool cut)
{
    // A row of 20 one-bit pixels needs 3 bytes, and BMP pads rows to a multiple of 4, hence the
    // stride of 4.
    const int w = 20, h = 64, held = 13, stride = 4;
    std::vector<uint32_t> indices;
    for (int i = 0; i < w * h; ++i)
        indices.push_back(uint32_t((i % w + i / w) % 3 == 0));
    const QByteArray bmp = CountedPaletteBmpFile(1, w, h, {0x204060, 0xF0E0D0}, indices);
    // Drops 4 * (64 - 13) = 204 bytes from the end. The rows are stored bottom up, so the missing
    // ones are the top 51.
    return cut ? bmp.left(bmp.size() - stride * (h - held)) : bmp;
}

// A 2 x 2 PSD of a dissolve layer with layer effects, 300 bytes after its end.
QByteArray PsdWithLeftOutAndExtraBytes()
{
    psd_test::TPsdFileBytes file;
    file.width = file.height = 2;
    psd_test::TPsdRecordBytes r;
    r.rect = psd_test::TPsdRect{0, 0, 2, 2};
    // Channels 0, 1 and 2 are red, green and blue; -1 is the layer's transparency, here fully
    // opaque.
    r.channels = {psd_test::PsdPlane(0, r.rect, 200), psd_test::PsdPlane(1, r.rect, 40),
                  psd_test::PsdPlane(2, r.rect, 10), psd_test::PsdPlane(-1, r.rect, 255)};
    r.key = "diss";
    r.blocks = psd_test::PsdBlock("lfx2", QByteArray(8, '\0'));
    file.records = {r};
    // The 300 is the number of extra bytes that the notice for extra.psd must name.
    return psd_test::PsdFileBytes(file) + QByteArray(300, '\0');
}

}  // namespace

TEST(ReasonLanguage, OpenBoxesSayTheReasonInTheWindowsLanguage)
{
    QTemporaryDir files;
    const QString d = QDir::toNativeSeparators(files.path() + "/");
    psd_test::TPsdFileBytes psb;
    // Version 2 in the header marks the large document format, which large.psd must be refused
    // for.
    psb.version = 2;
    const QByteArray good = psd_test::TwoPixelPsd("norm");
    const QString failed = QString::fromUtf8("開くことができませんでした\n\n");
    struct Case {
        const char* file;
        QByteArray bytes;
        bool opens;
        QString box;  // after the path of a refused file, before it for a notice
    };
    // Each name and its bytes lead to one box. layers.png holds a PSD on purpose, cut.psd lacks
    // its last 2 bytes so its notice names good.size() - 2, and tag.kvp passes a length of 8 to
    // keep the zero byte in its tag.
    const Case cases[] = {
        {"zero.png", QByteArray(), false, "画像を読み込めません：ファイルが空です"},
        {"layers.png", psd_test::PsdFileBytes(psd_test::TPsdFileBytes()), false,
         "これはPSDファイルで、PNGファイルではありません"},
        {"short.bmp", SmallBmp(true), true, "ファイルが途中で終わっています。ファイルにない行は透明にしました。"},
        {"large.psd", psd_test::PsdFileBytes(psb), false,
         "有効なPSDファイルではありません：ラージドキュメント形式 (PSB) のファイルは読み込めません"},
        {"cut.psd", good.left(good.size() - 2), true,
         QString::fromUtf8("有効なPSDファイルではありません：ファイルが %1 バイト目で途中で終わっています。"
                           "読み込めた部分を開きました。")
             .arg(good.size() - 2)},
        {"tag.kvp", QByteArray("kvipacX\0", 8) + QByteArray(12, '\0'), false,
         "無効なKVPファイル：パック形式の文書ではありません"},
        {"extra.psd", PsdWithLeftOutAndExtraBytes(), true,
         "ファイルの終わりの後に 300 バイトの余分なデータがあり、無視しました。\n\n"
         "開くときに省略したもの：レイヤー効果、通常として読み込んだ合成モード。画像がファイルと異なる場合があります。"},
    };
    for (const Case& c : cases)
        WriteBytes(d + c.file, c.bytes);

    // Declared after the temporary folder, so the window is destroyed before its files are
    // deleted.
    JapaneseWindow w;
    ASSERT_TRUE(LanguageManager::isJapanese());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = d + c.file;
        // A new recorder for each file, so the comparison below also fails on a second, unexpected
        // box.
        ModalAnswers modal;
        WidgetCanvas* canvas = w.window->openDocumentFile(path, false);
        EXPECT_EQ(canvas != nullptr, c.opens);
        const bool picture = QString(c.file).endsWith(".bmp");
        // Three layouts: a refusal has the failure line, the path and the reason; the BMP's notice
        // is followed by its path; a PSD notice stands alone.
        const QString box = !c.opens ? failed + path + "\n\n" + c.box : picture ? c.box + "\n\n" + path : c.box;
        EXPECT_EQ(modal.texts, QStringList{box}) << modal.texts.join(" / ").toStdString();
    }
    // Open as Layer reads through the layer list: its refusal is worded the same.
    WidgetCanvas* canvas = w.window->currentCanvas();
    ASSERT_NE(canvas, nullptr);
    const QString refused = d + cases[0].file;
    // Stands in for the file dialog and hands over the empty zero.png, which must give the same
    // box as opening it directly.
    CanvasPrompts().openFiles = [&](QWidget*, const QString&, const QString&, const QString&) {
        return QStringList{refused};
    };
    ModalAnswers modal;
    canvas->openAsLayer();
    EXPECT_EQ(modal.texts, QStringList{failed + refused + "\n\n" + cases[0].box}) << modal.texts.join(" / ").toStdString();
}

TEST(ReasonLanguage, AFailedSaveGivesTheSystemsReasonInTheWindowsLanguage)
{
    QTemporaryDir files;
    const QString d = QDir::toNativeSeparators(files.path() + "/");
    WriteBytes(d + "whole.bmp", SmallBmp(false));
    WriteBytes(d + "plain.txt", "a file where a folder is looked for");
    JapaneseWindow w;
    WidgetCanvas* canvas = w.window->openDocumentFile(d + "whole.bmp", false);
    ASSERT_NE(canvas, nullptr);
    // Save As is triggered through the window's menu action, so the opened canvas must be the
    // current one.
    ASSERT_EQ(w.window->currentCanvas(), canvas);
    const struct {
        const char* path;
        const char* reason;
    } cases[] = {
        {"none/picture.bmp", "フォルダが存在しません。"},
        {"plain.txt/picture.bmp", "フォルダのパスの一部がフォルダではありません。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = QDir::toNativeSeparators(d + c.path);
        // The path is captured by value because the prompt stays installed after this pass of the
        // loop ends.
        CanvasPrompts().saveFile = [path](QWidget*, const QString&, const QString&, const QString&) { return path; };
        ModalAnswers modal;
        w.window->form().action_FileSaveAs->trigger();
        EXPECT_EQ(modal.texts, QStringList{QString::fromUtf8("保存に失敗しました\n\n(別名で保存できる可能性があります)\n\n") +
                                           path + "\n\n" + QString::fromUtf8(c.reason)})
            << modal.texts.join(" / ").toStdString();
    }
}

TEST(ReasonLanguage, AnimationsSayTheirDamageOrRefusalInTheWindowsLanguage)
{
    QTemporaryDir files;
    const QString d = QDir::toNativeSeparators(files.path() + "/");
    const std::vector<uint8_t> red = PngTestRgbaStream(std::vector<uint32_t>(6, 0xFFFF0000u), 3);
    {
        // The second frame's fdAT skips a sequence number.
        CPngTestBuilder b;
        // fcTL and fdAT chunks share one sequence while IDAT has no number: 0 and 1 are used, so 2
        // is due where the fdAT carries 3. The first frame is intact and the file still opens.
        b.Ihdr(3, 2).Actl(2).Fctl(0, 3, 2, 0, 0).Idat(red).Fctl(1, 3, 2, 0, 0).Fdat(3, red).Iend();
        ASSERT_TRUE(b.WriteTo(d + "damaged.png"));
    }
    {
        CPngTestBuilder b;
        // The last argument sets the interlace method to 1; the chunks are otherwise in order, so
        // interlacing is what the refusal must name.
        b.Ihdr(3, 2, 6, 8, 1).Actl(1).Fctl(0, 3, 2, 0, 0).Idat(red).Iend();
        ASSERT_TRUE(b.WriteTo(d + "interlaced.png"));
    }
    JapaneseWindow w;
    // The cast is unchecked, so this answer must meet the APNG open dialog and stands first in the
    // list of answers.
    const auto asCanvas = ModalAnswers::Accept([](QDialog* dialog) {
        static_cast<DialogOpenApng*>(dialog)->canvasButton()->setChecked(true);
    });
    const struct {
        const char* file;
        bool opens;
        QString box;
    } cases[] = {
        {"damaged.png", true,
         "アニメーションが壊れています。壊れた箇所より後のフレームは読み込んでいません。\n\n"
         "フレームのチャンクが欠けているか、重複しているか、順番が違います"},
        {"interlaced.png", false,
         "開くことができませんでした\n\n" + d + "interlaced.png\n\nインターレースのアニメーションPNGファイルは読み込めません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ModalAnswers modal;
        modal.answers = {asCanvas};
        if (c.opens)
            modal.answers.push_back(ModalAnswers::Button(QMessageBox::No));  // no folders
        EXPECT_EQ(w.window->openDocumentFile(d + c.file, false) != nullptr, c.opens);
        ASSERT_FALSE(modal.texts.isEmpty());
        // Only the last box is compared, since other dialogs may come before it; the assertion
        // above keeps back() off an empty list.
        EXPECT_EQ(modal.texts.back(), c.box) << modal.texts.join(" / ").toStdString();
    }
}
