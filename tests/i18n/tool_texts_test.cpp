/*
 * Registers the tool and the save/close text tables for the shared data checks, then tests what
 * those checks cannot see: exact wordings, the filled file name, and the parts callers rely on
 * when they fill, split or join a text. Lookups take only an id; the language, the translation
 * switch and the message argument are process-wide state in LanguageManager and must be set before
 * the lookup. The fixture puts all three back after each test, so every test starts in English
 * with translation on. Many rows pin a fallback, where a language lacks an id and the English must
 * appear.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "i18n/language_manager.h"
#include "i18n/save_close_texts.h"
#include "i18n/tool_texts.h"
#include "text_checks.h"

namespace {

using LM = LanguageManager;

// Shared by Portuguese, German and French. It leaves out 39, for example, so German 39 must read
// "Lasso Tool", the English text.
const char kToolEuropeanIds[] = "1-38,40-46,50-52,54-56,60-68,70-73,75-83,85,86";

// The sets say where a language has its own text; elsewhere the data checks demand the English.
// Both Chinese sets equal the Japanese one except for 39, which they lack. Ids in no set, such as
// 53, 59 and 134, must be empty in every language. A text added to or removed from trTool needs
// the same change here, or the checks fail.
const bool kToolTextsChecked = RegisterTextTableCheck({
    "trTool", trTool, 311, TTextCheckKind::kPlain,
    {{LM::kEnglish,
      "1-52,54-58,60-68,70-73,75-97,110-133,135-140,150,160,162-165,170-177,180-185,190-192,200-206,210-215,219,"
      "221-224,230-232,240-244,249,300,310,311"},
     {LM::kJapanese,
      "1-52,54-58,60-68,70-73,75-97,110-133,135-140,150,160,162-165,170-177,180-185,190-192,200-206,210-215,219,"
      "221-224,230-232,240-244,249,300,310,311"},
     {LM::kKorean,
      "1-52,54-58,60-68,70-73,75-97,110-133,135-140,150,160,162-165,170-177,180-185,190-192,200-206,210-215,219,"
      "221-224,230-232,240-244,249,300,310,311"},
     {LM::kChineseSimplified,
      "1-38,40-52,54-58,60-68,70-73,75-97,110-133,135-140,150,160,162-165,170-177,180-185,190-192,200-206,210-215,"
      "219,221-224,230-232,240-244,249,300,310,311"},
     {LM::kChineseTraditional,
      "1-38,40-52,54-58,60-68,70-73,75-97,110-133,135-140,150,160,162-165,170-177,180-185,190-192,200-206,210-215,"
      "219,221-224,230-232,240-244,249,300,310,311"},
     {LM::kPortuguese, kToolEuropeanIds},
     {LM::kGerman, kToolEuropeanIds},
     {LM::kFrench, kToolEuropeanIds},
     {LM::kSpanish, "1-46,50-52,54-58,60-68,70-73,75-83,85-90"},
     {LM::kRussian, "1-38,40-47,50-52,54-56,60-68,70-73,75-83,85-94"}},
    // 52 names no file in the four Asian languages; the blanks of the mirror and half-drop marks and of Russian 6
    // and German 45; the three line breaks of Korean 311.
    {{LM::kJapanese, 52}, {LM::kChineseSimplified, 52}, {LM::kChineseTraditional, 52}, {LM::kKorean, 52},
     {LM::kRussian, 6}, {LM::kGerman, 45}, {LM::kChineseSimplified, 206}, {LM::kKorean, 203}, {LM::kKorean, 206},
     {LM::kKorean, 311}},
});

// Id 1 is in no set and must be empty. 27 and 28 are only in the English set, and 26 has a
// translation in Japanese alone, so Korean 26 falls back to English. The European languages have
// nothing for 5-28.
const bool kSaveCloseTextsChecked = RegisterTextTableCheck({
    "trSaveClose", trSaveClose, 39, TTextCheckKind::kPlain,
    {{LM::kEnglish, "0,2-39"},
     {LM::kJapanese, "0,2-26,29-39"},
     {LM::kChineseSimplified, "0,2-25,29-39"},
     {LM::kChineseTraditional, "0,2-25,29-39"},
     {LM::kKorean, "0,2-25,29-39"},
     {LM::kPortuguese, "0,2-4,29-39"},
     {LM::kSpanish, "0,2-4,29-39"},
     {LM::kGerman, "0,2-4,29-39"},
     {LM::kFrench, "0,2-4,29-39"},
     {LM::kRussian, "0,2-4,29-39"}},
    // 3 as one short line, 5 without its line break.
    {{LM::kChineseSimplified, 3}, {LM::kChineseTraditional, 3}, {LM::kPortuguese, 3}, {LM::kSpanish, 3},
     {LM::kGerman, 3}, {LM::kFrench, 3}, {LM::kRussian, 3}, {LM::kChineseSimplified, 5},
     {LM::kChineseTraditional, 5}, {LM::kKorean, 5}},
});

// Each case sets the language; the fixture puts English, translation on and an empty argument back.
class ToolTextsLanguage : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so a test that stops early does not leave its language,
    // switch or file name to the next one.
    void TearDown() override
    {
        LM::setLanguage(LM::kEnglish);
        LM::setTranslationEnabled(true);
        LM::setMessageArg(QString());
    }
};

}  // namespace

TEST_F(ToolTextsLanguage, EnglishOfBothTables)
{
    // The function pointer lets rows of both tables share one loop.
    struct Case {
        QString (*lookup)(int);
        int id;
        const char* text;
    };
    // The rows expecting "" cover the edges: for trTool id 0, the gap at 134 and 312, one past the
    // end; for trSaveClose the gap at 1, then 40 and -1 just outside its range.
    const Case cases[] = {
        {trTool, 38, "Lasso"},
        {trTool, 70, "Failed to obtain the printer."},
        {trTool, 79, "Vanishing Point"},
        {trTool, 94, "Open \"TamrelDouga\", the animated GIF convert service, in a browser?"},
        {trTool, 121, "Another file cannot be opened while a filter is being processed."},
        {trTool, 130, "Auto Saving..."},
        {trTool, 132, "Auto Save Disabled (Insufficient Memory)\n\nThe stability of the application is significantly "
                      "reduced"},
        {trTool, 183, "Import ACO\u3000Format"},
        {trTool, 310, "Do you want to use the configuration file used in Inkthistle (free version) from now on? "
                      "\n\n(Close the application as a restart is required)"},
        {trTool, 0, ""},
        {trTool, 134, ""},
        {trTool, 312, ""},
        {trSaveClose, 6, "Saving as this file type will flatter the layers in this image. Draft layer contents will "
                         "not be displayed. Would you like to continue? "},
        {trSaveClose, 20, "An item named \"%1\" already exists at this location. Do you want to overwrite it?"},
        {trSaveClose, kSaveCloseMp4Title, "Export Image (MP4)"},
        {trSaveClose, 1, ""},
        {trSaveClose, kSaveClosePsdMasking,
         "Mask and stencil layers that cannot become the layer mask of one layer (left out)"},
        {trSaveClose, 40, ""},
        {trSaveClose, -1, ""},
    };
    // Sets no language: the English comes from the state the fixture restores.
    for (const Case& c : cases)
        EXPECT_EQ(c.lookup(c.id), QString::fromUtf8(c.text)) << c.id;
}

TEST_F(ToolTextsLanguage, AlreadyOpenedMessageNamesTheFileWhereItHasThePlaceholder)
{
    struct Case {
        int language;
        const char* arg;
        const char* text;
    };
    // The argument takes the place of the name and is not scanned again, so "b%1.png" comes out
    // unchanged. An empty argument leaves the blank that follows the name at the start of the
    // text. The Japanese sentence has no place for a name and reads the same for all three
    // arguments. Polish and Hiragana have no set and use the English sentence, still filled.
    const Case cases[] = {
        {LM::kEnglish, "a.png", "a.png is already opened, proceed?"},
        {LM::kEnglish, "", " is already opened, proceed?"},
        {LM::kEnglish, "b%1.png", "b%1.png is already opened, proceed?"},
        {LM::kGerman, "a.png", "a.png ist bereits geöffnet.  Weitermachen?"},
        {LM::kGerman, "", " ist bereits geöffnet.  Weitermachen?"},
        {LM::kGerman, "b%1.png", "b%1.png ist bereits geöffnet.  Weitermachen?"},
        {LM::kJapanese, "a.png", "既に開いていますが、続行しますか？"},
        {LM::kJapanese, "", "既に開いていますが、続行しますか？"},
        {LM::kJapanese, "b%1.png", "既に開いていますが、続行しますか？"},
        {LM::kPolish, "a.png", "a.png is already opened, proceed?"},
        {LM::kHiragana, "a.png", "a.png is already opened, proceed?"},
    };
    for (const Case& c : cases) {
        LM::setLanguage(c.language);
        // trTool takes no argument besides the id, so the name has to be in place before the
        // lookup.
        LM::setMessageArg(QString::fromUtf8(c.arg));
        EXPECT_EQ(trTool(kToolAlreadyOpened), QString::fromUtf8(c.text)) << c.language << " " << c.arg;
    }
    // French stays selected while translation is off; the text must be English and still carry the
    // name.
    LM::setLanguage(LM::kFrench);
    LM::setTranslationEnabled(false);
    LM::setMessageArg(QStringLiteral("a.png"));
    EXPECT_EQ(trTool(kToolAlreadyOpened), QStringLiteral("a.png is already opened, proceed?"));
}

TEST_F(ToolTextsLanguage, FilterWarningInEveryLanguage)
{
    const QString english = QStringLiteral("Another file cannot be opened while a filter is being processed.");
    for (int language = 0; language < LM::kLanguageCount; ++language) {
        LM::setLanguage(language);
        const QString text = trTool(121);
        // Id 121 lies in "110-133", a range that only the English, Japanese, Korean and two
        // Chinese sets contain. This range test needs those four Asian languages to have
        // neighbouring values.
        const bool own = language >= LM::kJapanese && language <= LM::kKorean;
        EXPECT_FALSE(text.isEmpty()) << language;
        // Checks both directions: a language with its own text must differ from English, and each
        // other one must match it exactly.
        EXPECT_EQ(text == english, !own) << language;
    }
    LM::setLanguage(LM::kKorean);
    LM::setTranslationEnabled(false);
    // Turning translation off wins over a language that has its own text for this id.
    EXPECT_EQ(trTool(121), english);
}

// The texts the callers fill or join keep what they need in every language.
TEST_F(ToolTextsLanguage, TextsCallersFillOrJoinInEveryLanguage)
{
    const QString path = QStringLiteral("C:/work/page.kvp");
    // Runs over all languages, including those that fall back, because a caller fills or splits
    // the English text in the same way.
    for (int language = 0; language < LM::kLanguageCount; ++language) {
        LM::setLanguage(language);
        // arg() puts the path in only where the text has a placeholder; a translation without one
        // would lose the path.
        EXPECT_TRUE(trTool(92).arg(path).contains(path)) << language;
        // The name must also stand between straight double quotes, so a translation cannot change
        // the quote marks.
        EXPECT_TRUE(trSaveClose(20).arg(QStringLiteral("page.kvp")).contains(QStringLiteral("\"page.kvp\"")))
            << language;
        // The final blank keeps the question apart from text joined after it.
        EXPECT_TRUE(trSaveClose(6).endsWith(QLatin1Char(' '))) << language;
        // Palette filters: two filters, each naming the product and ending with its pattern.
        const QStringList palette = trTool(182).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
        // An ASSERT, unlike the EXPECTs around it, ends the test here, so the remaining languages
        // are not checked after a wrong count. Empty parts were dropped in the split, so a
        // trailing ";;" does not count as a filter.
        ASSERT_EQ(palette.size(), 2) << language;
        for (const QString& filter : palette) {
            EXPECT_TRUE(filter.contains(QStringLiteral("Inkthistle"))) << language;
            EXPECT_TRUE(filter.endsWith(QStringLiteral(" (*.qpl)"))) << language;
        }
        // The Japanese text, for example, splits into two filters that differ only in the blank
        // after "ACO": a full-width one in the first, an ordinary one in the second.
        const QStringList swatches = trTool(185).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
        ASSERT_EQ(swatches.size(), 2) << language;
        for (const QString& filter : swatches)
            EXPECT_TRUE(filter.startsWith(QStringLiteral("ACO")) && filter.endsWith(QStringLiteral(" (*.aco)")))
                << language;
        // This text reads the same English in every language.
        EXPECT_EQ(trAutoSaveFailed(), QStringLiteral("Auto Save Failed (the previous auto-save is kept)"))
            << language;
    }
}

TEST_F(ToolTextsLanguage, QuotedTextsAndFallbacks)
{
    struct Case {
        QString (*lookup)(int);
        int language;
        int id;
        const char* text;
    };
    // Placeholders in these rows are the raw ones: 92 keeps "%1" for the caller to fill, while
    // kToolAlreadyOpened comes back already filled. Several rows pin texts that the data checks
    // skip as exceptions, such as Korean 311 with three line breaks and simplified Chinese 206
    // without its leading blank. Two ids may share a wording, as Korean 5 and 7 do. The fallback
    // rows are ids missing from the language's set: Portuguese 87 is one, since its list goes from
    // 86 no further.
    const Case cases[] = {
        {trTool, LM::kChineseSimplified, kToolAlreadyOpened, "已开启，是否继续执行？"},
        {trTool, LM::kChineseTraditional, kToolAlreadyOpened, "已開啟，確定繼續執行嗎？"},
        {trTool, LM::kKorean, kToolAlreadyOpened, "이미 열려 있는 파일입니다. 계속하시겠습니까?"},
        {trTool, LM::kPortuguese, kToolAlreadyOpened, " já está aberto. Continuar?"},
        {trTool, LM::kSpanish, kToolAlreadyOpened, " ya está abierto. ¿Desea continuar?"},
        {trTool, LM::kFrench, kToolAlreadyOpened, " est déjà ouvert. Voulez-vous continuer ?"},
        {trTool, LM::kRussian, kToolAlreadyOpened, " уже открыт. Продолжить?"},
        {trTool, LM::kJapanese, 92, "%1 は正しい形式のKVPファイルではないため開けません。"},
        {trTool, LM::kKorean, 92, "%1는 잘못된 KVP 파일이므로 열 수 없습니다."},
        {trTool, LM::kRussian, 92, "%1 не может быть открыт так как не является KVP файлом"},
        {trTool, LM::kJapanese, 121, "フィルター処理中に別のファイルを開くことはできません。"},
        {trTool, LM::kKorean, 121, "필터 처리 중에는 다른 파일을 열 수 없습니다."},
        {trTool, LM::kJapanese, 132, "自動保存を無効にしました (メモリ不足)\n\nアプリケーションの安定性が著しく低下しています"},
        {trTool, LM::kKorean, 311,
         "Inkthistle Plus의 표준 설정 파일을 적용하시겠습니까?\n\n\n(재부팅이 필요하므로 프로그램을 종료합니다.)"},
        {trTool, LM::kJapanese, 203, " (鏡像)"},
        {trTool, LM::kJapanese, 206, " (ハーフドロップ)"},
        {trTool, LM::kChineseTraditional, 203, " (鏡子)"},
        {trTool, LM::kChineseTraditional, 206, " (半滴)"},
        {trTool, LM::kChineseSimplified, 203, " (镜像)"},
        {trTool, LM::kChineseSimplified, 206, "(半滴)"},
        {trTool, LM::kKorean, 203, "(거울)"},
        {trTool, LM::kKorean, 206, "(하프 드롭)"},
        {trTool, LM::kRussian, 6, "Инструмент ГРАДИЕНТ "},
        {trTool, LM::kGerman, 45, "Pinselprüfung "},
        {trTool, LM::kPortuguese, 66,
         "O programa será fechado para atualizar a configuração de idioma.  Reinicie o programa após fechá-lo."},
        {trTool, LM::kJapanese, 32, "前景色\uff5e背景色"},
        {trTool, LM::kKorean, 32, "전경\u223c배경"},
        {trTool, LM::kJapanese, 163, "透明\u301c前景色"},
        {trTool, LM::kJapanese, 33, "前景色\uff5e透明"},
        {trTool, LM::kJapanese, 185, "ACO\u3000カラーパレット (*.aco);;ACO カラーパレット (*.aco)"},
        {trTool, LM::kKorean, 5, "채우기 도구"},
        {trTool, LM::kKorean, 7, "채우기 도구"},
        {trTool, LM::kKorean, 39, "올가미 도구"},
        {trTool, LM::kKorean, 210, "올가미 도구"},
        {trTool, LM::kKorean, 31, "원형"},
        {trTool, LM::kKorean, 77, "원형"},
        {trTool, LM::kFrench, 26, "Masque"},
        {trTool, LM::kFrench, 44, "Masque"},
        {trTool, LM::kSpanish, 57, "Círculo"},
        {trTool, LM::kSpanish, 77, "Círculo"},
        {trTool, LM::kSpanish, 58, "Curva"},
        {trTool, LM::kSpanish, 78, "Curva"},
        {trTool, LM::kRussian, 54, "Исправление перспективы"},
        {trTool, LM::kRussian, 79, "Исправление перспективы"},
        {trTool, LM::kJapanese, 61, "収縮"},
        {trTool, LM::kJapanese, 241, "収縮"},
        {trTool, LM::kFrench, 71, "Soft Edge"},
        {trTool, LM::kSpanish, 82, "Kerning"},
        {trTool, LM::kKorean, 15, "스냅 Off"},
        {trTool, LM::kJapanese, 120, "3Dパース スナップ"},
        {trTool, LM::kJapanese, 128, "3 * 3 px 平均"},
        {trTool, LM::kJapanese, 135, "pixiv Sketch への投稿に失敗しました"},
        {trTool, LM::kRussian, 94, "Открыть \"TamrelDouga\", сервис для создания анимации GIF, в браузере?"},
        {trTool, LM::kKorean, 94, "애니메이션 GIF 변환 서비스 'TamrelDouga'를 브라우저로 여시겠습니까?"},
        {trTool, LM::kPortuguese, 15, "Ajuste"},
        {trTool, LM::kJapanese, 249, "歪みブラシ"},
        {trTool, LM::kJapanese, 24, "参照"},
        {trTool, LM::kJapanese, 47, "資料"},
        {trTool, LM::kKorean, 27, "영역 확대/축소"},
        {trTool, LM::kKorean, 60, "확장"},
        {trTool, LM::kSpanish, 39, "Herramienta Lazo"},
        // Fallbacks to English.
        {trTool, LM::kChineseSimplified, 39, "Lasso Tool"},
        {trTool, LM::kGerman, 39, "Lasso Tool"},
        {trTool, LM::kPortuguese, 87,
         "In order to update the shortcut setting, the program will be closed.  Please restart the program after "
         "closing."},
        {trTool, LM::kPolish, 1, "Brush Tool"},
        {trTool, LM::kHiragana, 1, "Brush Tool"},
        {trSaveClose, LM::kJapanese, 3, "保存に失敗しました\n\n(別名で保存できる可能性があります)"},
        {trSaveClose, LM::kKorean, 3, "저장에 실패했습니다.\n\n(다른 이름으로 저장 가능할 수도 있습니다.)"},
        {trSaveClose, LM::kChineseSimplified, 3, "保存失败"},
        {trSaveClose, LM::kPortuguese, 3, "Falha ao Salvar"},
        {trSaveClose, LM::kSpanish, 3, "No se pudo guardar"},
        {trSaveClose, LM::kGerman, 3, "Speichern fehlgeschlagen"},
        {trSaveClose, LM::kFrench, 3, "Impossible d'enregistrer"},
        {trSaveClose, LM::kRussian, 3, "Не удалось сохранить"},
        {trSaveClose, LM::kJapanese, 5, "保存に必要なメモリが不足しています。\n画像が大きすぎる可能性があります。"},
        {trSaveClose, LM::kKorean, 5,
         "저장에 필요한 메모리가 부족합니다. 이미지가 너무 커서 문제가 되었을 수도 있습니다."},
        {trSaveClose, LM::kChineseSimplified, 5, "保存所需空间不足"},
        {trSaveClose, LM::kChineseTraditional, 5, "記憶體不足，無法儲存"},
        {trSaveClose, LM::kJapanese, 20, "\"%1\"という名前のファイルは既に同じパスに存在しています。上書きしますか？"},
        {trSaveClose, LM::kKorean, 20, "이름이 \"%1\"인 파일이 이미 존재합니다. 덮어쓰시겠습니까?"},
        {trSaveClose, LM::kJapanese, 9, "「表示」メニューからCMYKソフトプルーフを有効にし、CMYKプレビューを行ってください"},
        {trSaveClose, LM::kKorean, 9,
         "\"보기\" 메뉴에서 CMYK 소프트 프루프를 활성화하고, CMYK 미리보기를 실행하십시오."},
        {trSaveClose, LM::kJapanese, 17, "幅と高さを 256px 以内にする必要があります"},
        {trSaveClose, LM::kChineseSimplified, 17, "宽高设定需在256px以内"},
        {trSaveClose, LM::kFrench, 0, "Voulez-vous enregistrer les données avant de quitter"},
        // The German close question asks to save, not to close unsaved.
        {trSaveClose, LM::kGerman, 0, "Daten vor dem Schließen speichern?"},
        // Fallbacks to English.
        {trSaveClose, LM::kPortuguese, kSaveCloseNoMemory,
         "Memory Error (lack of memory).\nThere is a possibility the image is too large."},
        {trSaveClose, LM::kPortuguese, kSaveCloseApngTitle, "Export Image (APNG)"},
        {trSaveClose, LM::kKorean, 26,
         "Main memory is under pressure. Memory was released in emergency processing. Please save again."},
        {trSaveClose, LM::kChineseTraditional, kSaveCloseBase64Title, "Export Image (Base64 PNG)"},
        {trSaveClose, LM::kHiragana, 0, "Save data before closing?"},
    };
    // The rows for kToolAlreadyOpened expect no file name, so " já está aberto. Continuar?" starts
    // with its blank.
    LM::setMessageArg(QString());
    for (const Case& c : cases) {
        // Set for every row, since neighbouring rows often differ in language and the lookup
        // follows the current one.
        LM::setLanguage(c.language);
        EXPECT_EQ(c.lookup(c.id), QString::fromUtf8(c.text)) << c.language << " " << c.id;
    }
    // Text 13 keeps its paragraphs and the format's name; simplified Chinese and Korean put a blank before them.
    for (int language : {LM::kJapanese, LM::kChineseSimplified, LM::kChineseTraditional, LM::kKorean}) {
        LM::setLanguage(language);
        const QString text = trSaveClose(13);
        EXPECT_TRUE(text.contains(QStringLiteral("KVP"))) << language;
        // The data checks look for blanks only at the two ends of a text, so a blank before an
        // inner line break is tested here.
        EXPECT_EQ(text.contains(QStringLiteral(" \n\n")),
                  language == LM::kChineseSimplified || language == LM::kKorean)
            << language;
    }
}

// The layered PSD save's question (its first line, the nine items, the last line) is in every language the
// table translates: no line stays English, and each keeps the format names and the line breaks.
TEST_F(ToolTextsLanguage, PsdSaveQuestionInEveryLanguageOfTheTable)
{
    // These are the languages with a set for trSaveClose. One without a set, such as Polish, would
    // fall back to English and fail the first comparison below.
    const int languages[] = {LM::kJapanese, LM::kChineseSimplified, LM::kChineseTraditional, LM::kKorean,
                             LM::kPortuguese, LM::kSpanish,           LM::kGerman,           LM::kFrench,
                             LM::kRussian};
    for (int language : languages) {
        // Started afresh for each language, so lines are compared only within one language.
        QStringList lines;
        // Needs the ids of the question to be consecutive, with the opening line first and the
        // closing line last.
        for (int id = kSaveClosePsdLeftOut; id <= kSaveClosePsdProceed; ++id) {
            // Each id is read twice, so the language has to be switched before both reads; the
            // English is the reference for the counts.
            LM::setLanguage(LM::kEnglish);
            const QString english = trSaveClose(id);
            LM::setLanguage(language);
            const QString text = trSaveClose(id);
            EXPECT_NE(text, english) << language << " " << id;
            EXPECT_EQ(text.count(QLatin1Char('\n')), english.count(QLatin1Char('\n'))) << language << " " << id;
            // Stricter than the data checks, which accept one "%1" where the English has several.
            EXPECT_EQ(text.count(QStringLiteral("%1")), english.count(QStringLiteral("%1"))) << language << " " << id;
            // Finds an entry copied from another line, which a comparison with the English alone
            // would miss.
            EXPECT_FALSE(lines.contains(text)) << language << " " << id << ": two lines read the same";
            lines << text;
        }
        // front() and back() are the opening and closing lines because the loop appends in id
        // order.
        EXPECT_TRUE(lines.front().contains(QStringLiteral("PSD"))) << language;
        EXPECT_TRUE(lines.back().contains(QStringLiteral("KVP"))) << language;
        EXPECT_TRUE(lines.back().contains(QStringLiteral("\n\n"))) << language;
        // Each pass appends exactly one line, even after a failed EXPECT, so an id's distance from
        // kSaveClosePsdLeftOut is its index in the list.
        EXPECT_TRUE(lines[kSaveClosePsdVector - kSaveClosePsdLeftOut].contains(QStringLiteral("3D"))) << language;
    }
}
