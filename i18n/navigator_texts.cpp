/*
 * Gives the navigator panel's action texts by number, in ten languages. Each language has an array
 * of id and text rows, kSections pairs these arrays with the LanguageManager languages, and kTable
 * wraps the sections for trNavigator, which hands the id to LookupText. An id stands for the same
 * action in each array, so a new text takes one number across the languages. Where a language has
 * no row for an id, the English text stands in, so kEnglish has to hold the full set.
 */
#include "i18n/navigator_texts.h"

#include "i18n/text_table.h"

namespace navigator_table {

constexpr TTextEntry kEnglish[] = {
    {0, "Zoom In"},
    {1, "Zoom Out"},
    {2, "Fit to Window Size"},
    {3, "Rotate Left"},
    {4, "Clear Rotation"},
    {5, "Rotate Right"},
    {6, "Flip Horizontally"},
    {7, "Actual Pixels"},
};

constexpr TTextEntry kJapanese[] = {
    {0, "拡大"},
    {1, "縮小"},
    {2, "ウィンドウサイズに合わせる"},
    {3, "左に回転"},
    {4, "回転を解除"},
    {5, "右に回転"},
    {6, "左右反転"},
    {7, "ピクセル等倍"},
};

constexpr TTextEntry kChineseSimplified[] = {
    {0, "放大"},
    {1, "缩小"},
    {2, "配合窗口尺寸"},
    {3, "向左旋转"},
    {4, "清除旋转"},
    {5, "向右旋转"},
    {6, "水平翻转"},
    {7, "实际像素"},
};

constexpr TTextEntry kChineseTraditional[] = {
    {0, "放大"},
    {1, "縮小"},
    {2, "配合窗口尺寸"},
    {3, "向左旋轉"},
    {4, "清除旋轉"},
    {5, "向右旋轉"},
    {6, "水平翻轉"},
    {7, "實際像素"},
};

constexpr TTextEntry kKorean[] = {
    {0, "줌 인"},
    {1, "줌 아웃"},
    {2, "창 크기에 맞추기"},
    {3, "왼쪽으로 회전"},
    {4, "회전 해제"},
    {5, "오른쪽으로 회전"},
    {6, "좌우 반전"},
    {7, "실제 픽셀"},
};

// The ids end at 6 here, as in the Spanish, German and French arrays. With Portuguese active,
// trNavigator(7) finds no row of its own and gives the English "Actual Pixels".
constexpr TTextEntry kPortuguese[] = {
    {0, "Ampliar"},
    {1, "Reduzir"},
    {2, "Ajustar ao Tamanho da Janela"},
    {3, "Girar à Esquerda"},
    {4, "Limpar Rotação"},
    {5, "Girar à Direita"},
    {6, "Inverter Horizontalmente"},
};

constexpr TTextEntry kSpanish[] = {
    {0, "Acercar"},
    {1, "Alejar"},
    {2, "Ajustar al tamaño de la ventana"},
    {3, "Girar a la izquierda"},
    {4, "Quitar giro"},
    {5, "Girar a la derecha"},
    {6, "Voltear horizontalmente"},
};

constexpr TTextEntry kGerman[] = {
    {0, "Vergrößern"},
    {1, "Verkleinern"},
    {2, "An Fenstergröße anpassen"},
    {3, "Nach links drehen"},
    {4, "Drehung aufheben"},
    {5, "Nach rechts drehen"},
    {6, "Horizontal spiegeln"},
};

constexpr TTextEntry kFrench[] = {
    {0, "Zoom avant"},
    {1, "Zoom arrière"},
    {2, "Ajuster à la taille de la fenêtre"},
    {3, "Rotation à gauche"},
    {4, "Annuler la rotation"},
    {5, "Rotation à droite"},
    {6, "Faire basculer l\u2019image horizontalement"},
};

constexpr TTextEntry kRussian[] = {
    {0, "Увеличить"},
    {1, "Уменьшить"},
    {2, "По размеру окна"},
    {3, "Повернуть влево"},
    {4, "Сбросить поворот"},
    {5, "Повернуть вправо"},
    {6, "Отразить по горизонтали"},
    {7, "Реальный размер"},
};

// In each pair the first name is the language constant and the second the array in this namespace.
// Both have the same spelling, so a mixed-up pair still compiles and shows one language's words
// under another. An array that is not listed here has no effect.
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

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace navigator_table

QString trNavigator(int id) { return LookupText(navigator_table::kTable, id); }
