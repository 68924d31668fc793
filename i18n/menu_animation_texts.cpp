/*
 * Holds the texts of the Animation menu and its onion skin entries for ten languages, with one
 * array of id and text rows per language. kSections joins each array to its language id, kTable
 * wraps the sections, and trMenuAnimation hands that table to LookupText. The arrays differ in
 * length: Portuguese, German, French and Russian have the menu title alone, the other six all ten
 * rows. English holds every id found in the others, so a new entry starts there.
 */
#include "i18n/menu_texts.h"

#include "i18n/text_table.h"

namespace menu_animation_table {

// In Qt menu texts the letter after & is the key that picks the entry, so a translation has to
// keep an & to keep a key. The ids are not continuous: 1 to 14 and 21 to 29 have no row.
constexpr TTextEntry kEnglish[] = {
    {0, "Animation(&A)"},
    {15, "Animation Mode(&A)"},
    {16, "Select Next (Upper) Frame"},
    {17, "Select Prev (Lower) Frame"},
    {18, "AutoPlay..."},
    {19, "Always Display the First Frame"},
    {20, "Display the Next/Prev Frame (Onion Skin)"},
    {30, "Onion Skin Settings..."},
    {31, "Composite with Luminance (Onion Skin)"},
    {32, "Composite with Opacity (Onion Skin)"},
};

constexpr TTextEntry kJapanese[] = {
    {0, "アニメーション(&A)"},
    {15, "アニメーションモード(&A)"},
    {16, "次の (上の) フレームを選択"},
    {17, "前の (下の) フレームを選択"},
    {18, "自動再生..."},
    {19, "最初のフレームを常に表示"},
    {20, "前後のフレームを表示 (オニオンスキン)"},
    {30, "オニオンスキン設定..."},
    {31, "輝度で合成 (オニオンスキン)"},
    {32, "不透明度で合成 (オニオンスキン)"},
};

constexpr TTextEntry kChineseSimplified[] = {
    {0, "动画(&A)"},
    {15, "动画模式(&A)"},
    {16, "选择下一帧 (上方)"},
    {17, "选择上一帧 (下方)"},
    {18, "自动播放..."},
    {19, "始终显示第一帧"},
    {20, "显示前后的边框 (洋葱皮功能))"},
    {30, "洋葱皮设定..."},
    {31, "亮度合成 (洋葱皮功能)"},
    {32, "不透明度合成 (洋葱皮功能)"},
};

constexpr TTextEntry kChineseTraditional[] = {
    {0, "動畫(&A)"},
    {15, "動畫模式(&A)"},
    {16, "選擇下一幀 (上方圖層)"},
    {17, "選擇前一禎 (下方圖層) "},
    {18, "自動播放..."},
    {19, "總是顯示第一幀"},
    {20, "顯示前後的幀 (洋蔥皮功能)"},
    {30, "洋蔥皮設定..."},
    {31, "亮度合成 (洋蔥皮功能)"},
    {32, "不透明度合成 (洋蔥皮功能))"},
};

constexpr TTextEntry kKorean[] = {
    {0, "애니메이션(&A)"},
    {15, "애니메이션 모드(&F)"},
    {16, "다음 (위) 프레임 선택"},
    {17, "이전 (아래) 프레임 선택"},
    {18, "자동 재생..."},
    {19, "첫 프레임 항상 표시"},
    {20, "다음/이전 프레임 표시 (어니언 스킨)"},
    {30, "어니언 스킨 설정..."},
    {31, "휘도로 합성 (어니언 스킨)"},
    {32, "불투명도로 합성 (어니언 스킨)"},
};

// Only id 0 is translated here, so a lookup of 15 to 32 finds no Portuguese row.
constexpr TTextEntry kPortuguese[] = {
    {0, "Animação(&A)"},
};

constexpr TTextEntry kSpanish[] = {
    {0, "Animación(&A)"},
    {15, "Modo de animación(&A)"},
    {16, "Seleccionar fotograma siguiente (superior)"},
    {17, "Seleccionar fotograma anterior (inferior)"},
    {18, "Reproducción automática..."},
    {19, "Mostrar siempre el primer fotograma"},
    {20, "Mostrar fotograma siguiente/anterior (papel cebolla)"},
    {30, "Configuración de papel cebolla..."},
    {31, "Componer con luminancia (papel cebolla)"},
    {32, "Componer con opacidad (papel cebolla)"},
};

constexpr TTextEntry kGerman[] = {
    {0, "Animation(&A)"},
};

constexpr TTextEntry kFrench[] = {
    {0, "Animation(&A)"},
};

constexpr TTextEntry kRussian[] = {
    {0, "Анимация(&A)"},
};

// An array takes part in lookups only through its line here; without one its rows would compile
// but never be shown. Hindi, Bengali, Polish and hiragana have no section in this table.
constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
    TextSection(LanguageManager::kJapanese, kJapanese),
    TextSection(LanguageManager::kChineseSimplified, kChineseSimplified),
    TextSection(LanguageManager::kChineseTraditional, kChineseTraditional),
    TextSection(LanguageManager::kKorean, kKorean),
    TextSection(LanguageManager::kPortuguese, kPortuguese),
    TextSection(LanguageManager::kSpanish, kSpanish),
    TextSection(LanguageManager::kGerman, kGerman),
    TextSection(LanguageManager::kFrench, kFrench),
    TextSection(LanguageManager::kRussian, kRussian),
};

// Built at compile time from arrays declared above it, so the table needs no start-up code.
constexpr TTextTable kTable = TextTable(kSections);

}  // namespace menu_animation_table

// The ids are local to this menu: 15 is "Animation Mode" here, but in trMenuColor it is the entry
// that adds a palette from the selected area.
QString trMenuAnimation(int id) { return LookupText(menu_animation_table::kTable, id); }
