// The small dialog tables: geometry, palette, save/print/rasterize options, shortcuts, transform bars,
// colour balance, the 3D editor and the text dialog.
#include <gtest/gtest.h>

#include "i18n/canvas_size_texts.h"
#include "i18n/color_balance_texts.h"
#include "i18n/export_texts.h"
#include "i18n/language_manager.h"
#include "i18n/panel_texts.h"
#include "i18n/print_texts.h"
#include "i18n/stage3d_texts.h"
#include "i18n/text_edit_texts.h"
#include "i18n/transform_texts.h"
#include "text_checks.h"

namespace {

using LM = LanguageManager;

// Ten languages have all three texts. Hiragana is not listed, so it gives English, such as
// "Degree" for 2. As with the other checks below, the call is made by the initializer during
// static initialization, and the bool merely holds its result.
const bool kRotateChecked = RegisterTextTableCheck({
    "trRotate", trRotate, 2, TTextCheckKind::kPlain,
    {{LM::kEnglish, "0-2"}, {LM::kJapanese, "0-2"}, {LM::kChineseSimplified, "0-2"}, {LM::kChineseTraditional, "0-2"},
     {LM::kKorean, "0-2"}, {LM::kPortuguese, "0-2"}, {LM::kSpanish, "0-2"}, {LM::kGerman, "0-2"},
     {LM::kFrench, "0-2"}, {LM::kRussian, "0-2"}},
    {},
});

// Three id blocks with gaps between them. The European languages have nothing in the 200 block and
// stop at 102, except Russian, which goes on to 104: French 104 therefore gives the English
// "Current Color", and Russian 202 gives "Delete all history".
const bool kPaletteChecked = RegisterTextTableCheck({
    "trPalette", trPalette, 202, TTextCheckKind::kPlain,
    {{LM::kEnglish, "0-3,100-104,200-202"}, {LM::kJapanese, "0-3,100-104,200-202"},
     {LM::kChineseSimplified, "0-3,100-104,200-202"}, {LM::kChineseTraditional, "0-3,100-104,200-202"},
     {LM::kKorean, "0-3,100-104,200-202"}, {LM::kPortuguese, "0-2,100-102"}, {LM::kSpanish, "0-2,100-102"},
     {LM::kGerman, "0-2,100-102"}, {LM::kFrench, "0-2,100-102"}, {LM::kRussian, "0-2,100-104"}},
    {},
});

// Id 14 stands apart from 0-5 and is not translated in the European languages, so Portuguese 14
// gives "Grayscale PNG".
const bool kSaveSettingsChecked = RegisterTextTableCheck({
    "trSaveSettings", trSaveSettings, 14, TTextCheckKind::kPlain,
    {{LM::kEnglish, "0-5,14"}, {LM::kJapanese, "0-5,14"}, {LM::kChineseSimplified, "0-5,14"},
     {LM::kChineseTraditional, "0-5,14"}, {LM::kKorean, "0-5,14"}, {LM::kPortuguese, "0-5"}, {LM::kSpanish, "0-5"},
     {LM::kGerman, "0-5"}, {LM::kFrench, "0-5"}, {LM::kRussian, "0-5"}},
    // "24-bit PNG" is the English literal in every language.
    {{LM::kJapanese, 2}, {LM::kChineseSimplified, 2}, {LM::kChineseTraditional, 2}, {LM::kKorean, 2}},
});

// Only English has id 70. It is still a valid id in every language through the fallback, so it
// must not be added to the missing ids of trPrint in kOptionTables.
const bool kPrintChecked = RegisterTextTableCheck({
    "trPrint", trPrint, 70, TTextCheckKind::kPlain,
    {{LM::kEnglish, "0-3,70"}, {LM::kJapanese, "0-3"}, {LM::kChineseSimplified, "0-3"}, {LM::kChineseTraditional, "0-3"},
     {LM::kKorean, "0-3"}, {LM::kPortuguese, "0-3"}, {LM::kSpanish, "0-3"}, {LM::kGerman, "0-3"},
     {LM::kFrench, "0-3"}, {LM::kRussian, "0-3"}},
    {},
});

// The European languages end at 8, inside the first block, so German 21 gives "Extended to Tombo".
const bool kRasterizeChecked = RegisterTextTableCheck({
    "trRasterize", trRasterize, 23, TTextCheckKind::kPlain,
    {{LM::kEnglish, "0-11,20-23"}, {LM::kJapanese, "0-11,20-23"}, {LM::kChineseSimplified, "0-11,20-23"},
     {LM::kChineseTraditional, "0-11,20-23"}, {LM::kKorean, "0-11,20-23"}, {LM::kPortuguese, "0-8"},
     {LM::kSpanish, "0-8"}, {LM::kGerman, "0-8"}, {LM::kFrench, "0-8"}, {LM::kRussian, "0-8"}},
    {{LM::kSpanish, 5}},  // "Rasterizar área " ends with a blank
});

// No European language is listed, so Spanish 0 gives "Shortcut Settings". An id past 10 is empty
// rather than English, because English has no text there either.
const bool kShortcutChecked = RegisterTextTableCheck({
    "trShortcut", trShortcut, 10, TTextCheckKind::kPlain,
    {{LM::kEnglish, "0-10"}, {LM::kJapanese, "0-10"}, {LM::kChineseSimplified, "0-10"},
     {LM::kChineseTraditional, "0-10"}, {LM::kKorean, "0-10"}},
    {},
});

// Coverage differs by language: German lacks 10-13, so German 10 gives "Column", and Chinese and
// Korean stop at 18, so 19 is English there. The final true is passed for this table alone, which
// is also the only one that kOptionTables marks as nullWhenMissing.
const bool kTransformChecked = RegisterTextTableCheck({
    "trTransform", trTransform, 19, TTextCheckKind::kPlain,
    {{LM::kEnglish, "0-7,10-19"}, {LM::kJapanese, "0-7,10-19"}, {LM::kChineseSimplified, "0-7,10-18"},
     {LM::kChineseTraditional, "0-7,10-18"}, {LM::kKorean, "0-7,10-18"}, {LM::kPortuguese, "0-7,10-13"},
     {LM::kSpanish, "0-7,10-13"}, {LM::kGerman, "0-7"}, {LM::kFrench, "0-7,10-13"}, {LM::kRussian, "0-7,10-13"}},
    // "Ok" stays English; the short European titles drop the Ctrl hint; Spanish 4-7 end with a blank.
    {{LM::kJapanese, 1}, {LM::kKorean, 1}, {LM::kPortuguese, 0}, {LM::kSpanish, 0}, {LM::kGerman, 0},
     {LM::kFrench, 0}, {LM::kSpanish, 4}, {LM::kSpanish, 5}, {LM::kSpanish, 6}, {LM::kSpanish, 7}},
    true,
});

// Simplified Chinese has no text for 6 and 7, so it gives the English "FOV" and "deg", while
// traditional Chinese has its own "角度" for 7. The European languages are not listed and give
// English throughout.
const bool k3DChecked = RegisterTextTableCheck({
    "tr3D", tr3D, 41, TTextCheckKind::kPlain,
    {{LM::kEnglish, "0-7,10-16,20-24,30-35,40-41"}, {LM::kJapanese, "0-7,10-16,20-24,30-35,40-41"},
     {LM::kChineseSimplified, "0-5,10-16,20-24,30-35,40-41"},
     {LM::kChineseTraditional, "0-7,10-16,20-24,30-35,40-41"}, {LM::kKorean, "0-7,10-16,20-24,30-35,40-41"}},
    {},
});

// Id 15 is a gap, as are 21-29 and 32-34. German and Russian reach 13 and the other European
// languages 12, so French 13 and Russian 14 are both fallbacks.
const bool kTextEditChecked = RegisterTextTableCheck({
    "trTextEdit", trTextEdit, 35, TTextCheckKind::kPlain,
    {{LM::kEnglish, "0-14,16-20,30-31,35"}, {LM::kJapanese, "0-14,16-20,30-31,35"},
     {LM::kChineseSimplified, "0-14,16-20,30-31,35"}, {LM::kChineseTraditional, "0-14,16-20,30-31,35"},
     {LM::kKorean, "0-14,16-20,30-31,35"}, {LM::kPortuguese, "0-12"}, {LM::kSpanish, "0-12"},
     {LM::kGerman, "0-13"}, {LM::kFrench, "0-12"}, {LM::kRussian, "0-13"}},
    {},
});

// Describes what a table returns for ids that have no text in any language. An id that only some
// languages lack does not belong here, because it falls back to English and is not empty.
struct TOptionTable {
    const char* name;
    QString (*lookup)(int);
    // True if the lookup gives a null QString for such an id, false if it gives an empty one that
    // is not null.
    bool nullWhenMissing;
    std::vector<int> missing;  // gaps between blocks, the ids just outside, negatives
};

// When a table gains an id, its entry here must change as well as its range strings. In trPalette,
// 4, 99, 105, 199 and 203 are the ids next to the blocks 0-3, 100-104 and 200-202. Canvas size,
// image size and colour balance have no range check above, so these lists and the quoted rows are
// what covers them here.
const TOptionTable kOptionTables[] = {
    {"trCanvasSize", trCanvasSize, false, {-1, 9, 12, 14, 17, 100}},
    {"trImageSize", trImageSize, false, {-1, 2, 3, 6}},
    {"trRotate", trRotate, false, {-1, 3}},
    {"trPalette", trPalette, false, {-1, 4, 99, 105, 199, 203, 300}},
    {"trSaveSettings", trSaveSettings, false, {-1, 6, 13, 15}},
    {"trPrint", trPrint, false, {-1, 4}},
    {"trRasterize", trRasterize, false, {-1, 12, 19, 24}},
    {"trShortcut", trShortcut, false, {-1, 11}},
    {"trTransform", trTransform, true, {-1, 8, 9, 20, 100}},
    {"trColorBalance", trColorBalance, false, {-1, 0, 7, 199, 208}},
    {"tr3D", tr3D, false, {-1, 8, 9, 17, 19, 25, 29, 36, 39, 42}},
    {"trTextEdit", trTextEdit, false, {-1, 15, 21, 29, 32, 34, 36}},
};

// Expected text for one lookup in one language. The same id means different things in different
// tables, so the lookup is part of the row.
struct TOptionQuote {
    QString (*lookup)(int);
    int language;
    int id;
    const char* text;
};

// Shared by the tests below so that the reset to English is written once and not at the end of
// each test.
class OptionDialogTexts : public ::testing::Test {
protected:
    // GoogleTest runs this after each test of the fixture, also when a fatal assertion has ended
    // the body early, so a changed language does not reach the next test.
    void TearDown() override { LM::setLanguage(LM::kEnglish); }
};

}  // namespace

// Goes through all languages because the result for a missing id must not depend on the
// translation: trTransform has to give null in each of them, and the other tables an empty string
// that is not null.
TEST_F(OptionDialogTexts, MissingIdsAreNullOnlyInTheTransformTable)
{
    // Needs language values without gaps from kEnglish to just below kLanguageCount.
    for (int language = LM::kEnglish; language < LM::kLanguageCount; ++language) {
        LM::setLanguage(language);
        for (const TOptionTable& table : kOptionTables) {
            for (int id : table.missing) {
                const QString text = table.lookup(id);
                // Holds for both kinds of table, since a null QString is also empty. The next
                // check is the one that tells them apart.
                EXPECT_TRUE(text.isEmpty()) << table.name << " language " << language << " id " << id;
                // Compares two bools, so it fails in both directions: when trTransform gives an
                // empty text that is not null, and when another table gives a null one.
                EXPECT_EQ(text.isNull(), table.nullWhenMissing) << table.name << " language " << language << " id " << id;
            }
        }
    }
}

// Sets missing ids beside ids that fall back, to show that a fallback counts as a found text:
// trTransform 19 is neither empty nor null in German, whereas 20 is both in hiragana.
TEST_F(OptionDialogTexts, NullAndEmptyAgainstFoundTexts)
{
    // Keeps the two flags apart because three outcomes are possible: found (false, false), empty
    // (true, false) and null (true, true). The fourth pair, null but not empty, cannot occur with
    // QString.
    struct TCase {
        QString (*lookup)(int);
        int language;
        int id;
        bool empty;
        bool null;
    };
    // trShortcut 3 in Spanish is the fallback counterpart of 11 and -1, which have no English text
    // to fall back to. For trColorBalance, 0, 7 and 208 are missing while 200 is found.
    const TCase cases[] = {
        {trTransform, LM::kEnglish, 8, true, true},
        {trTransform, LM::kJapanese, 9, true, true},
        {trTransform, LM::kGerman, -3, true, true},
        {trTransform, LM::kHiragana, 20, true, true},
        {trTransform, LM::kGerman, 19, false, false},  // German lacks it: English
        {trTransform, LM::kChineseSimplified, 19, false, false},
        {trShortcut, LM::kEnglish, 11, true, false},
        {trShortcut, LM::kKorean, -1, true, false},
        {trShortcut, LM::kSpanish, 3, false, false},
        {trColorBalance, LM::kEnglish, 0, true, false},
        {trColorBalance, LM::kChineseTraditional, 7, true, false},
        {trColorBalance, LM::kRussian, 208, true, false},
        {trColorBalance, LM::kKorean, 200, false, false},
    };
    for (const TCase& c : cases) {
        LM::setLanguage(c.language);
        // Looked up once, so that both checks judge the same returned string.
        const QString text = c.lookup(c.id);
        EXPECT_EQ(text.isEmpty(), c.empty) << c.language << " " << c.id;
        EXPECT_EQ(text.isNull(), c.null) << c.language << " " << c.id;
    }
}

// The exact strings matter because the range data above names only ids. The rows add the wording,
// and show whether it comes from the language itself or from English.
TEST_F(OptionDialogTexts, QuotedTextsAndFallbacks)
{
    // Rows in a language that lacks the id expect the English text, for example German 10 and 11
    // of trCanvasSize are "Weite" and "Höhe", but 15 is "Current size". Final blanks are part of
    // the text, as in "Tamaño actual " or "Bilineal (Suave) ", and so is the width of brackets:
    // "邻近（锯齿）" uses the full-width form.
    const TOptionQuote cases[] = {
        // Canvas size, image size, rotate
        {trCanvasSize, LM::kChineseSimplified, 0, "左上"},
        {trCanvasSize, LM::kChineseTraditional, 4, "中央"},
        {trCanvasSize, LM::kChineseSimplified, 1, "上中"},
        {trCanvasSize, LM::kChineseTraditional, 7, "下方置中"},
        {trCanvasSize, LM::kJapanese, 8, "右下"},
        {trCanvasSize, LM::kKorean, 3, "중앙 좌측"},
        {trCanvasSize, LM::kKorean, 5, "중앙 우측"},
        {trCanvasSize, LM::kSpanish, 15, "Tamaño actual "},
        {trCanvasSize, LM::kGerman, 10, "Weite"},
        {trCanvasSize, LM::kGerman, 11, "Höhe"},
        {trCanvasSize, LM::kGerman, 15, "Current size"},
        {trCanvasSize, LM::kGerman, 16, "Delete Cropped Area"},
        {trCanvasSize, LM::kRussian, 16, "Delete Cropped Area"},
        {trCanvasSize, LM::kHiragana, 13, "Canvas Size"},
        {trImageSize, LM::kJapanese, 5, "画像解像度"},
        {trImageSize, LM::kChineseSimplified, 5, "图像分辨率"},
        {trImageSize, LM::kChineseTraditional, 5, "圖像解析度"},
        {trImageSize, LM::kKorean, 5, "이미지 해상도"},
        {trImageSize, LM::kRussian, 4, "Пропорции ограничений"},
        {trImageSize, LM::kHiragana, 4, "Constrain Proportions"},
        {trRotate, LM::kJapanese, 0, "回転角度を指定"},
        {trRotate, LM::kChineseSimplified, 0, "指定旋转角度"},
        {trRotate, LM::kChineseTraditional, 1, "角度"},
        {trRotate, LM::kChineseTraditional, 2, "度"},
        {trRotate, LM::kFrench, 1, "Angle"},
        {trRotate, LM::kGerman, 1, "Achse"},
        {trRotate, LM::kPortuguese, 1, "Ângulo"},
        {trRotate, LM::kPortuguese, 2, "Grau"},
        {trRotate, LM::kKorean, 1, "각도"},
        {trRotate, LM::kKorean, 2, "도"},
        {trRotate, LM::kHiragana, 2, "Degree"},
        // Palette, save settings, print, rasterize
        {trPalette, LM::kJapanese, 100, "色の追加"},
        {trPalette, LM::kKorean, 0, "색 추가"},
        {trPalette, LM::kGerman, 100, "Farbe hinzufügen"},
        {trPalette, LM::kChineseSimplified, 0, "添加颜色"},
        {trPalette, LM::kChineseSimplified, 100, "追加颜色"},
        {trPalette, LM::kGerman, 102, "Name"},
        {trPalette, LM::kSpanish, 2, "¿Desea borrar este color?"},
        {trPalette, LM::kFrench, 2, "Voulez-vous supprimer cette couleur?"},
        {trPalette, LM::kChineseSimplified, 2, "是否删除？"},
        {trPalette, LM::kRussian, 3, "All palettes in the group will be deleted. Are you sure?"},
        {trPalette, LM::kRussian, 202, "Delete all history"},
        {trPalette, LM::kFrench, 104, "Current Color"},
        {trPalette, LM::kHiragana, 200, "Do you want to clear all history?"},
        {trSaveSettings, LM::kRussian, 2, "24-bit PNG"},
        {trSaveSettings, LM::kKorean, 2, "24-bit PNG"},
        {trSaveSettings, LM::kFrench, 1, "Transparent PNG"},
        {trSaveSettings, LM::kGerman, 4, "El formato JPEG se deteriora."},
        {trSaveSettings, LM::kGerman, 5,
         "Si quieres guardar un archivo en alta calidad, te recomendamos el formato PNG."},
        {trSaveSettings, LM::kFrench, 4, "JPEG-Format erleidet Qualitätsverlust."},
        {trSaveSettings, LM::kFrench, 5,
         "Wenn Sie die Datei in hoher Qualität speichern möchten, empfehlen wir das PNG-Format."},
        {trSaveSettings, LM::kSpanish, 4, "El formato JPEG se deteriorará."},
        {trSaveSettings, LM::kSpanish, 5, "Si quieres guardar un archivo en alta calidad, recomendamos el formato PNG."},
        {trSaveSettings, LM::kJapanese, 4, "JPEG形式は、劣化の伴うフォーマットです"},
        {trSaveSettings, LM::kPortuguese, 14, "Grayscale PNG"},
        {trPrint, LM::kGerman, 0, "Print"},
        {trPrint, LM::kGerman, 1, "Print to Fit Paper"},
        {trPrint, LM::kGerman, 2, "Use Image Resolution"},
        {trPrint, LM::kGerman, 3, "Printing Scale"},
        {trPrint, LM::kJapanese, 3, "倍率"},
        {trPrint, LM::kChineseTraditional, 3, "倍率"},
        {trPrint, LM::kSpanish, 1, "Imprimir sin Margen"},
        {trPrint, LM::kSpanish, 3, "Escala (aumento/reducción)"},
        {trPrint, LM::kHiragana, 0, "Print"},
        {trRasterize, LM::kPortuguese, 2, "Cor (32 bpp)"},
        {trRasterize, LM::kPortuguese, 3, "Escala de cinzas (8bpp)"},
        {trRasterize, LM::kSpanish, 2, "Color (32 bpp)"},
        {trRasterize, LM::kSpanish, 3, "Escala de grises (8 bpp)"},
        {trRasterize, LM::kFrench, 2, "Couleur (32bbp)"},
        {trRasterize, LM::kFrench, 3, "Niveaux de gris (8bbp)"},
        {trRasterize, LM::kChineseSimplified, 10, "黑白(1bpp)"},
        {trRasterize, LM::kChineseTraditional, 10, "黑白 (1bpp)"},
        {trRasterize, LM::kSpanish, 5, "Rasterizar área "},
        {trRasterize, LM::kChineseTraditional, 7, "出血框"},
        {trRasterize, LM::kKorean, 21, "돔보 마크까지 확장"},
        {trRasterize, LM::kJapanese, 21, "トンボまで拡張"},
        {trRasterize, LM::kGerman, 21, "Extended to Tombo"},
        // Shortcut, transform, colour balance
        {trShortcut, LM::kChineseTraditional, 6, "初始化"},
        {trShortcut, LM::kJapanese, 10, "全てのショートカットを初期化しますが、よろしいですか？"},
        {trShortcut, LM::kKorean, 10, "모든 단축키를 초기화합니다. 계속하시겠습니까?"},
        {trShortcut, LM::kKorean, 1, "단축키를 입력해 주십시오."},
        {trShortcut, LM::kSpanish, 0, "Shortcut Settings"},
        {trTransform, LM::kJapanese, 1, "Ok"},
        {trTransform, LM::kRussian, 1, "Ok"},
        {trTransform, LM::kChineseSimplified, 1, "确定"},
        {trTransform, LM::kChineseTraditional, 1, "確定"},
        {trTransform, LM::kJapanese, 0, "画像の変形 (Ctrlキーを押しながら頂点操作で自由変形)"},
        {trTransform, LM::kKorean, 0, "이미지 변형 (Ctrl 키를 누른상태로 꼭짓점 조작으로 자유변형))"},
        {trTransform, LM::kKorean, 5, "Nearest neighbor (계단 현상)"},
        {trTransform, LM::kKorean, 6, "Bilinear (스무스)"},
        {trTransform, LM::kKorean, 7, "Bicubic (샤프)"},
        {trTransform, LM::kChineseSimplified, 5, "邻近（锯齿）"},
        {trTransform, LM::kPortuguese, 0, "Transformar Imagem"},
        {trTransform, LM::kSpanish, 0, "Transformar imagen"},
        {trTransform, LM::kGerman, 0, "Bild transformieren"},
        {trTransform, LM::kFrench, 0, "Transformer l\u2019image"},
        {trTransform, LM::kSpanish, 3, "Filtering"},
        {trTransform, LM::kFrench, 4, "Perspective"},
        {trTransform, LM::kSpanish, 4, "Perspectiva "},
        {trTransform, LM::kSpanish, 5, "El vecino cercano (Jaggies) "},
        {trTransform, LM::kSpanish, 6, "Bilineal (Suave) "},
        {trTransform, LM::kSpanish, 7, "Bicúbico (Definido) "},
        {trTransform, LM::kGerman, 2, "Löschen"},
        {trTransform, LM::kGerman, 10, "Column"},
        {trTransform, LM::kChineseSimplified, 19, "Lock Translation and Rotation"},
        {trTransform, LM::kHiragana, 0,
         "Transform Image (Apply Free Transform by moving a vertex while holding down the Ctrl key.)"},
        {trColorBalance, LM::kKorean, 202, "그린"},
        {trColorBalance, LM::kKorean, 203, "그린"},
        {trColorBalance, LM::kJapanese, 205, "マゼンダ"},
        {trColorBalance, LM::kChineseTraditional, 200, "色彩平衡"},
        {trColorBalance, LM::kChineseTraditional, 207, "重置"},
        {trColorBalance, LM::kSpanish, 205, "Mazenda"},
        // 3D editor
        {tr3D, LM::kJapanese, 7, "度"},
        {tr3D, LM::kChineseTraditional, 7, "角度"},
        {tr3D, LM::kKorean, 7, "도"},
        {tr3D, LM::kChineseSimplified, 6, "FOV"},
        {tr3D, LM::kChineseSimplified, 7, "deg"},
        {tr3D, LM::kChineseSimplified, 0, "编辑 3D 透视图"},
        {tr3D, LM::kChineseSimplified, 40, "3D 物体属性"},
        {tr3D, LM::kChineseTraditional, 0, "編輯3D視角"},
        {tr3D, LM::kJapanese, 40, "3Dオブジェクト プロパティ"},
        {tr3D, LM::kJapanese, 5, "編集を適用しないで閉じますか？"},
        {tr3D, LM::kChineseTraditional, 5, "不進行編輯就關閉？"},
        {tr3D, LM::kChineseSimplified, 5, "不应用更新就会丢失?"},
        {tr3D, LM::kChineseSimplified, 33, "使用滑块控制旋转对象（右键单击可重置）"},
        {tr3D, LM::kChineseTraditional, 33, "使用滑桿控制旋轉物件 (右鍵單擊可重設)"},
        {tr3D, LM::kKorean, 30, "활성화하려는 오브젝트를 클릭하세요."},
        {tr3D, LM::kKorean, 34, "바닥면을 조작할 수 없습니다."},
        {tr3D, LM::kKorean, 33, "슬라이더로 오브젝트를 회전할 수 있습니다. (오른쪽 마우스를 클릭하면 리셋됩니다.)"},
        {tr3D, LM::kChineseSimplified, 31, "拖动旋转摄像头，向右拖动移动摄像头，使用鼠标滚轮进行缩放"},
        {tr3D, LM::kJapanese, 31, "ドラッグでカメラ回転、右ドラッグでカメラ移動、マウスホイールでズーム"},
        {tr3D, LM::kGerman, 0, "Edit 3D Perspective"},
        {tr3D, LM::kHiragana, 5, "Close without applying updates?"},
        // Text dialog
        {trTextEdit, LM::kJapanese, 31, "度"},
        {trTextEdit, LM::kChineseSimplified, 31, "度"},
        {trTextEdit, LM::kKorean, 31, "도"},
        {trTextEdit, LM::kGerman, 31, "deg."},
        {trTextEdit, LM::kGerman, 16, "Edge Width"},
        {trTextEdit, LM::kJapanese, 6, "先頭で揃える"},
        {trTextEdit, LM::kJapanese, 8, "末尾で揃える"},
        {trTextEdit, LM::kChineseSimplified, 10, "斜体"},
        {trTextEdit, LM::kJapanese, 10, "斜体"},
        {trTextEdit, LM::kPortuguese, 11, "Tachado"},
        {trTextEdit, LM::kSpanish, 11, "Tachado"},
        {trTextEdit, LM::kPortuguese, 0, "Editar Texto"},
        {trTextEdit, LM::kSpanish, 0, "Editar Texto"},
        {trTextEdit, LM::kGerman, 3, "Anti-Aliasing"},
        {trTextEdit, LM::kGerman, 1, "Fontname"},
        {trTextEdit, LM::kFrench, 13, "Vertical"},
        {trTextEdit, LM::kRussian, 14, "Preview"},
        {trTextEdit, LM::kHiragana, 0, "Edit Text"},
    };
    // A failure prints language and id but no table name, so the row is found through the texts in
    // the message. Since EXPECT_EQ continues after a mismatch, one run reports all rows that
    // differ.
    for (const TOptionQuote& c : cases) {
        LM::setLanguage(c.language);
        EXPECT_EQ(c.lookup(c.id), QString::fromUtf8(c.text)) << c.language << " " << c.id;
    }
}
