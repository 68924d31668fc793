/*
 * Checks the texts of trLayer and trMenuLayer: which ids each language has, exact wording, blend
 * mode labels and accelerator marks. Two constants at namespace scope register the id lists with
 * RegisterTextTableCheck while the program starts, before the tests run. Menu entries that don't
 * follow the general mark rules are passed there as exceptions, and AcceleratorMarksOfTheLayerMenu
 * checks them by comparing LayerMarkOf with ExpectedLayerMark. The lookups take an id alone and
 * read the language from LanguageManager, so it has to be set before a call.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "canvas/base/app_context_text.h"
#include "core/blend/blend_mode.h"
#include "i18n/menu_texts.h"
#include "i18n/panel_texts.h"
#include "text_checks.h"

namespace {

using LM = LanguageManager;

// The languages with a section of their own in both tables. Must stay above
// kMenuLayerTextsChecked: that initializer walks this vector during start-up, and objects in one
// source file are built in order of definition.
const std::vector<int> kLayerTextLanguages = {LM::kJapanese, LM::kChineseSimplified, LM::kChineseTraditional,
                                              LM::kKorean,   LM::kPortuguese,        LM::kSpanish,
                                              LM::kGerman,   LM::kFrench,            LM::kRussian};

// Relies on the four ids being neighbours in the enum, from kJapanese (1) to kKorean (4). A
// language inserted between them would count as Asian here.
bool LayerTextsAsian(int language) { return language >= LM::kJapanese && language <= LM::kKorean; }

// The constant exists so that its initializer runs the registration. An id that a language's list
// leaves out shows the English text: Korean stops at 331 within the blend modes, so 332 reads
// "Linear Dodge". A text added to a section has to be added to its list here as well.
const bool kLayerTextsChecked = RegisterTextTableCheck({
    "trLayer", trLayer, 428, TTextCheckKind::kPlain,
    {{LM::kEnglish, "0-7,100-110,200-205,300-306,310-333,400-428"},
     {LM::kJapanese, "0-7,100-110,200-205,300-306,310-333,400-428"},
     {LM::kChineseSimplified, "0-6,100-110,200-205,300-306,310-331,400-427"},
     {LM::kChineseTraditional, "0-7,100-110,200-205,300-306,310-331,400-427"},
     {LM::kKorean, "0-7,100-110,200-205,300-306,310-331,400-427"},
     {LM::kPortuguese, "0-6,300-304,311-320,331,400-403"},
     {LM::kSpanish, "0-6,300-304,311-320,331,400-402"},
     {LM::kGerman, "0-6,300-304,311-320,331,401-403"},
     {LM::kFrench, "0-6,300-304,311-320,331,400-403"},
     {LM::kRussian, "0-6,300-304,310-320,331,400-403"}},
    {{LM::kSpanish, 313}},  // its final blank
});

// The Layer menu entries whose marks the accelerator rules treat apart (checked by AcceleratorMarks below),
// and the quoted texts without the English dots.
std::vector<std::pair<int, int>> LayerMenuMarkExceptions()
{
    std::vector<std::pair<int, int>> out;
    for (int language : kLayerTextLanguages) {
        // In these four the translations carry an inline digit or no mark, whatever the language.
        for (int id : {15, 16, 19, 23})
            out.push_back({language, id});
        if (LayerTextsAsian(language)) {
            // Added for the Asian languages alone, because the other sections end at 34 and show
            // the English entry here. Traditional Chinese has no 53 of its own, so it needs no
            // exception for it.
            for (int id : {44, 45, 46, 49, 53, 77})
                if (!(id == 53 && language == LM::kChineseTraditional))
                    out.push_back({language, id});
        } else {
            // The reverse case: the Asian texts of 21 keep the group (&O) and the others carry no
            // mark.
            out.push_back({language, 21});
        }
    }
    // Single departures. Korean marks 6 with L where the others use E, and Traditional Chinese has
    // its G on 76 instead of 77. Its 52 keeps the group (&M) but not the dots that follow it in
    // English.
    const std::pair<int, int> more[] = {{LM::kKorean, 6},
                                        {LM::kChineseTraditional, 76},
                                        {LM::kChineseTraditional, 52},
                                        {LM::kChineseSimplified, 55},
                                        {LM::kChineseSimplified, 57},
                                        {LM::kChineseTraditional, 55},
                                        {LM::kChineseTraditional, 57}};
    out.insert(out.end(), std::begin(more), std::end(more));
    return out;
}

// Id 54 is in no list, not even the English one, and the list in AcceleratorMarksOfTheLayerMenu
// skips it too. The European sections end at 34, so Portuguese 34 is "Areia" but 35 is the English
// "Bilateral Blur".
const bool kMenuLayerTextsChecked = RegisterTextTableCheck({
    "trMenuLayer", trMenuLayer, 104, TTextCheckKind::kMenu,
    {{LM::kEnglish, "0-53,55-78,100-103"},
     {LM::kJapanese, "0-53,55-78,100-103"},
     {LM::kChineseSimplified, "0-53,55-78,100-103"},
     {LM::kChineseTraditional, "0-52,55-78,100-103"},
     {LM::kKorean, "0-53,55-78,100-103"},
     {LM::kPortuguese, "0-34"},
     {LM::kSpanish, "0-34"},
     {LM::kGerman, "0-34"},
     {LM::kFrench, "0-34"},
     {LM::kRussian, "0-34"}},
    LayerMenuMarkExceptions(),
});

// Puts back the language and the switch, the two settings that decide what a lookup returns.
// ShortcutLabelsKeepInlineMarks depends on this, as it begins without setting a language.
class LayerTexts : public ::testing::Test {
protected:
    void TearDown() override
    {
        LanguageManager::setLanguage(LM::kEnglish);
        LanguageManager::setTranslationEnabled(true);
    }
};

// The lookup is a function pointer so that rows for both tables can share one array and one loop.
struct TLayerQuote {
    QString (*lookup)(int);
    int language;
    int id;
    const char* text;
};

// An accelerator: a final group "(&X)" (before any "..."), an ampersand inside the words, or none.
struct TLayerMark {
    enum Form { kNone, kGroup, kInline } form;
    // A null QChar when the form is kNone, so that two unmarked texts compare equal.
    QChar letter;
    bool operator==(const TLayerMark& o) const { return form == o.form && letter == o.letter; }
};

// Works out the mark from the finished text. The group is tried first because it contains an
// ampersand too and would otherwise pass for an inline mark. "Filter(&R)" has "(&" at 6, so the
// letter is at 8; "&8 bit" has its ampersand at 0 and gives an inline 8. An ampersand at the very
// end has no letter after it and counts as no mark.
TLayerMark LayerMarkOf(const QString& text)
{
    // Holds while stripAcceleratorSuffix changes no text that lacks "(&". Otherwise lastIndexOf
    // would give -1 and the letter would be read from position 1.
    if (stripAcceleratorSuffix(text) != text)
        return {TLayerMark::kGroup, text.at(text.lastIndexOf(QLatin1String("(&")) + 2)};
    const int amp = text.indexOf(QLatin1Char('&'));
    if (amp >= 0 && amp + 1 < text.size())
        return {TLayerMark::kInline, text.at(amp + 1)};
    return {TLayerMark::kNone, QChar()};
}

// The mark a translated Layer menu entry carries.
TLayerMark ExpectedLayerMark(int language, int id, const QString& english)
{
    const bool asian = LayerTextsAsian(language);
    // Traditional Chinese is left out: its texts for 19 and 23 contain the digit without a mark.
    const bool digitInline = language == LM::kJapanese || language == LM::kChineseSimplified ||
                             language == LM::kKorean;
    const TLayerMark none{TLayerMark::kNone, QChar()};
    auto group = [](char c) { return TLayerMark{TLayerMark::kGroup, QLatin1Char(c)}; };
    switch (id) {
    case 15:
        return {TLayerMark::kInline, QLatin1Char('8')};
    case 16:
        return {TLayerMark::kInline, QLatin1Char('1')};
    case 19:
        return digitInline ? TLayerMark{TLayerMark::kInline, QLatin1Char('8')} : none;
    case 23:
        return digitInline ? TLayerMark{TLayerMark::kInline, QLatin1Char('1')} : none;
    case 21:
        return asian ? group('O') : none;
    case 44:
        return asian ? group('T') : none;
    case 45:
        return asian ? group('B') : none;
    case 46:
        return asian ? group('C') : none;
    case 49:
        return asian ? group('A') : none;
    case 53:
        return asian ? group('I') : none;
    case 6:
        return group(language == LM::kKorean ? 'L' : 'E');
    // 76 and 77 belong together: G sits on one of them, on 76 in Traditional Chinese and on 77 in
    // the other Asian languages. A language with G on both would fail.
    case 76:
        return language == LM::kChineseTraditional ? group('G') : none;
    case 77:
        return language == LM::kChineseTraditional ? none : group('G');
    default:
        break;
    }
    // The letter is taken over but the form becomes a group, even where English marks a letter
    // inside the word, because that letter needn't occur in the translated word.
    const TLayerMark en = LayerMarkOf(english);
    return en.form == TLayerMark::kNone ? none : TLayerMark{TLayerMark::kGroup, en.letter};
}

}  // namespace

TEST_F(LayerTexts, BlendModeLabelsFollowTheModeTable)
{
    struct Case {
        int mode;
        int textId;  // -1: no label
    };
    // The text ids don't rise with the modes (3 gives 312, 4 gives 330, 6 gives 328), so the
    // mapping can't be computed from the mode. Modes 5 and 15 lie inside the range and still have
    // no label, as do -1, 23 and 1000.
    const Case cases[] = {
        {kBlendThrough, -1}, {1, 310},  {2, 311},  {3, 312},  {4, 330},  {5, -1},  {6, 328},  {7, 313},
        {8, 314},            {9, 316},  {10, 317}, {11, 318}, {12, 329}, {13, 319}, {14, 320}, {15, -1},
        {16, 333},           {17, 321}, {18, 322}, {19, 323}, {20, 324}, {21, 325}, {kBlendLuminosity, 326},
        {23, -1},            {-1, -1},  {1000, -1},
    };
    for (int language : {int(LM::kEnglish), int(LM::kJapanese), int(LM::kFrench)}) {
        LanguageManager::setLanguage(language);
        for (const Case& c : cases) {
            const QString label = blendModeTextW(c.mode);
            if (c.textId < 0) {
                EXPECT_TRUE(label.isEmpty() && !label.isNull()) << language << " mode " << c.mode;
            } else {
                // Both sides are looked up in the same language, so this proves the mapping and
                // not the wording. The next check keeps two empty texts from passing as a match,
                // and the literals after the loop pin a few words.
                EXPECT_EQ(label, trLayer(c.textId)) << language << " mode " << c.mode;
                EXPECT_FALSE(label.isEmpty()) << language << " mode " << c.mode;
            }
            EXPECT_EQ(blendModeLabel(c.mode), label) << language << " mode " << c.mode;
        }
    }
    LanguageManager::setLanguage(LM::kEnglish);
    EXPECT_EQ(blendModeTextW(1), QStringLiteral("Normal"));
    EXPECT_EQ(blendModeTextW(16), QStringLiteral("Linear Burn"));
    LanguageManager::setLanguage(LM::kJapanese);
    EXPECT_EQ(blendModeTextW(16), QString::fromUtf8("焼き込み (リニア)"));
    LanguageManager::setLanguage(LM::kKorean);  // no text of its own for linear burn
    EXPECT_EQ(blendModeTextW(16), QStringLiteral("Linear Burn"));
}

TEST_F(LayerTexts, IdsFarOutsideBothTablesAreEmptyInEveryLanguage)
{
    for (int language = 0; language < LM::kLanguageCount; ++language) {
        LanguageManager::setLanguage(language);
        // Chosen below 0 and above 428, the highest id of either table, so that no language can
        // have them. The loop also takes in languages without a section, which go through the
        // English fallback.
        for (int id : {-100, -1, 500, 999, 100000}) {
            for (const QString& text : {trLayer(id), trMenuLayer(id)})
                EXPECT_TRUE(text.isEmpty() && !text.isNull()) << language << " " << id;
        }
    }
}

TEST_F(LayerTexts, QuotedTextsAndFallbacks)
{
    // Rows come in two kinds: a language's own text, and the English one where its section has a
    // gap. German begins the 400s at 401, so 400 gives "Name"; Simplified Chinese ends its first
    // run at 6, so 7 stays English. Hiragana and Polish have no section here. Blanks count in the
    // comparison, as in Spanish 313.
    const TLayerQuote cases[] = {
        {trLayer, LM::kSpanish, 313, "Superposición "},
        {trLayer, LM::kFrench, 319, "Densité -"},
        {trLayer, LM::kFrench, 320, "Densité +"},
        {trLayer, LM::kRussian, 301, "Наложение"},
        {trLayer, LM::kRussian, 313, "Наложение"},
        {trLayer, LM::kFrench, 0, "Ajouter un calque"},
        {trLayer, LM::kFrench, 401, "Masque brouillon"},
        {trLayer, LM::kFrench, 402, "Propriété du masque"},
        {trLayer, LM::kJapanese, 332, "覆い焼き (リニア)"},
        {trLayer, LM::kJapanese, 333, "焼き込み (リニア)"},
        {trLayer, LM::kJapanese, 428, "発光 (加算ブレンドのオプション)"},
        {trLayer, LM::kChineseSimplified, 7, "Add Layer (Halftone)"},
        {trLayer, LM::kKorean, 332, "Linear Dodge"},
        {trLayer, LM::kGerman, 310, "Normal"},
        {trLayer, LM::kSpanish, 403, "Color"},
        {trLayer, LM::kGerman, 400, "Name"},
        {trLayer, LM::kEnglish, 412, "None"},
        {trLayer, LM::kEnglish, 421, "None"},
        {trLayer, LM::kEnglish, 325, "Color"},
        {trLayer, LM::kEnglish, 403, "Color"},
        {trLayer, LM::kHiragana, 0, "Add Layer"},
        {trLayer, LM::kPolish, 300, "Opacity"},
        {trMenuLayer, LM::kKorean, 15, "추가 / &8bit"},
        {trMenuLayer, LM::kJapanese, 15, "追加 / &8 bit"},
        {trMenuLayer, LM::kJapanese, 20, "追加 / フォルダ"},
        {trMenuLayer, LM::kJapanese, 47, "追加 / マスク (8 bit)"},
        {trMenuLayer, LM::kChineseSimplified, 55, "集中线"},
        {trMenuLayer, LM::kChineseSimplified, 57, "集中线"},
        {trMenuLayer, LM::kChineseTraditional, 55, "集中線"},
        {trMenuLayer, LM::kChineseTraditional, 57, "集中線"},
        {trMenuLayer, LM::kKorean, 41, "색반전"},
        {trMenuLayer, LM::kKorean, 73, "색반전"},
        {trMenuLayer, LM::kFrench, 8, "Faire basculer l\u2019image verticalement(&V)"},
        {trMenuLayer, LM::kSpanish, 22, "Extrayendo líneas(&X)..."},
        {trMenuLayer, LM::kRussian, 32, "Фильтр(&R)"},
        {trMenuLayer, LM::kJapanese, 19, "&8 bit レイヤーに変換"},
        {trMenuLayer, LM::kChineseSimplified, 23, "转换为&1bit图层"},
        {trMenuLayer, LM::kChineseTraditional, 19, "轉換為8位元圖層"},
        {trMenuLayer, LM::kGerman, 15, "Hinzufügen / &8 bit"},
        {trMenuLayer, LM::kGerman, 19, "Umwandeln zu 8-Bit-Ebene"},
        {trMenuLayer, LM::kGerman, 21, "Ordner zusammenfügen"},
        {trMenuLayer, LM::kJapanese, 44, "トーンカーブ(&T)..."},
        {trMenuLayer, LM::kJapanese, 49, "色収差/RGBずらし(&A)..."},
        {trMenuLayer, LM::kJapanese, 53, "フォルダにまとめる(&I)"},
        {trMenuLayer, LM::kKorean, 6, "클리어(&L)"},
        {trMenuLayer, LM::kJapanese, 77, "明るさ・コントラスト(&G)..."},
        {trMenuLayer, LM::kChineseTraditional, 76, "噪音(&G)"},
        {trMenuLayer, LM::kChineseTraditional, 77, "明亮度 / 對比"},
        {trMenuLayer, LM::kChineseTraditional, 52, "移動模糊(&M)"},
        {trMenuLayer, LM::kChineseTraditional, 53, "Combine In Folder"},
        {trMenuLayer, LM::kPortuguese, 34, "Areia"},
        {trMenuLayer, LM::kPortuguese, 35, "Bilateral Blur"},
        {trMenuLayer, LM::kPortuguese, 24, "Material"},
        {trMenuLayer, LM::kSpanish, 24, "Material"},
        {trMenuLayer, LM::kGerman, 24, "Material"},
        {trMenuLayer, LM::kGerman, 32, "Filter(&R)"},
        {trMenuLayer, LM::kGerman, 33, "Cloud"},
        {trMenuLayer, LM::kGerman, 34, "Sand"},
        {trMenuLayer, LM::kFrench, 33, "Cloud"},
        {trMenuLayer, LM::kJapanese, 100, "レイヤーマスクを追加"},
        {trMenuLayer, LM::kHiragana, 0, "Layer(&L)"},
        {trMenuLayer, LM::kHiragana, 32, "Filter(&R)"},
        {trMenuLayer, LM::kEnglish, 29, "0 degree"},
        {trMenuLayer, LM::kEnglish, 41, "Resverse Color"},
        {trMenuLayer, LM::kEnglish, 71, "Aling Bottom Right"},
        {trMenuLayer, LM::kEnglish, 52, "Motion Blur (&M)..."},
    };
    for (const TLayerQuote& c : cases) {
        LanguageManager::setLanguage(c.language);
        EXPECT_EQ(c.lookup(c.id), QString::fromUtf8(c.text)) << c.language << " " << c.id;
    }
}

TEST_F(LayerTexts, AcceleratorMarksOfTheLayerMenu)
{
    // The same ids as the English list registered for trMenuLayer; the two must be changed
    // together.
    const std::vector<int> ids = ParseTextIds("0-53,55-78,100-103");
    for (int language : kLayerTextLanguages) {
        for (int id : ids) {
            // The English text has to be fetched before the switch to the tested language, because
            // ExpectedLayerMark derives the letter from it.
            LanguageManager::setLanguage(LM::kEnglish);
            const QString english = trMenuLayer(id);
            LanguageManager::setLanguage(language);
            const QString text = trMenuLayer(id);
            // For these ids the lookup returns the English entry, whose inline marks would not fit
            // the rule for translations.
            if ((!LayerTextsAsian(language) && id > 34) || (language == LM::kChineseTraditional && id == 53))
                continue;  // shows English
            const auto where = ::testing::Message() << language << " " << id << " \"" << text.toStdString() << "\"";
            const TLayerMark mark = LayerMarkOf(text);
            const TLayerMark expected = ExpectedLayerMark(language, id, english);
            EXPECT_TRUE(mark == expected) << where;
            EXPECT_LE(text.count(QLatin1Char('&')), 1) << where;
            // The shortcut list's cleaning leaves no group and never cuts into the words.
            const QString plain = plainCommandText(text);
            EXPECT_FALSE(plain.contains(QLatin1String("(&"))) << where;
            // Holds for translations, which put no blank before the group. English does: entry 52
            // comes out as "Motion Blur " in the next test.
            EXPECT_FALSE(plain.endsWith(QLatin1Char(' '))) << where;
            // A group is removed as a whole, but an inline mark stays in the label, so an
            // ampersand must remain in exactly that case.
            EXPECT_EQ(plain.contains(QLatin1Char('&')), mark.form == TLayerMark::kInline) << where;
        }
    }
}

TEST_F(LayerTexts, ShortcutLabelsKeepInlineMarks)
{
    // English is expected here without being set. The mark is inside the word, so the label keeps
    // it.
    EXPECT_EQ(plainCommandText(trMenuLayer(77)), QStringLiteral("&Brightness/Contrast"));
    // The group and the dots go, but the blank before them stays.
    EXPECT_EQ(plainCommandText(trMenuLayer(52)), QStringLiteral("Motion Blur "));
    EXPECT_EQ(plainCommandText(trMenuLayer(0)), QStringLiteral("Layer"));
    LanguageManager::setLanguage(LM::kJapanese);
    EXPECT_EQ(plainCommandText(trMenuLayer(15)), QString::fromUtf8("追加 / &8 bit"));
    EXPECT_EQ(plainCommandText(trMenuLayer(32)), QString::fromUtf8("フィルター"));
}
