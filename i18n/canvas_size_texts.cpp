/*
 * Supplies the texts of the canvas-size and image-size dialogs in ten languages from two separate
 * compile-time tables. In each namespace the language arrays feed a section list, the section list
 * feeds kTable, and the function at the end of the file hands that table and the caller's id to
 * LookupText. The ids belong to their table and cannot be exchanged: width is 10 for trCanvasSize
 * but 0 for trImageSize, and trCanvasSize(0) is "Top Left".
 */
#include "i18n/canvas_size_texts.h"

#include "i18n/text_table.h"

namespace canvas_size_table {

// Ids 0 to 8 run through a three by three grid row by row, so an anchor's id is row x 3 + column:
// the middle row's right cell is 1 x 3 + 2 = 5, "Right". Reordering them would put the wrong name
// on an anchor. 9, 12 and 14 have no text in any of the languages.
constexpr TTextEntry kEnglish[] = {
    {0, "Top Left"},
    {1, "Top Center"},
    {2, "Top Right"},
    {3, "Left"},
    {4, "Center"},
    {5, "Right"},
    {6, "Bottom Left"},
    {7, "Bottom Center"},
    {8, "Bottom Right"},
    {10, "Width"},
    {11, "Height"},
    {13, "Canvas Size"},
    {15, "Current size"},
    {16, "Delete Cropped Area"},
};

// Several entries share a line here, so the id in each pair, not the layout, tells which text it
// is. The ids are the same fourteen as in English, 16 included.
constexpr TTextEntry kJapanese[] = {
    {0, "左上"},   {1, "中央上"}, {2, "右上"},   {3, "左"},   {4, "中央"},
    {5, "右"},     {6, "左下"},   {7, "中央下"}, {8, "右下"}, {10, "幅"},
    {11, "高さ"},  {13, "キャンバスサイズ"},     {15, "現在のサイズ"},
    {16, "切り取られた領域を削除"},
};

constexpr TTextEntry kChineseSimplified[] = {
    {0, "左上"},   {1, "上中"},   {2, "右上"},       {3, "左"},   {4, "中央"},
    {5, "右"},     {6, "左下"},   {7, "下方置中"},   {8, "右下"}, {10, "宽度"},
    {11, "高度"},  {13, "画布尺寸"},                 {15, "当前尺寸"},
    {16, "删除裁剪区域"},
};

constexpr TTextEntry kChineseTraditional[] = {
    {0, "左上"},   {1, "上中"},   {2, "右上"},       {3, "左"},   {4, "中央"},
    {5, "右"},     {6, "左下"},   {7, "下方置中"},   {8, "右下"}, {10, "寬度"},
    {11, "高度"},  {13, "畫布尺寸"},                 {15, "目前尺寸"},
    {16, "刪除裁切區域"},
};

constexpr TTextEntry kKorean[] = {
    {0, "좌측 상단"}, {1, "중앙 상단"}, {2, "우측 상단"}, {3, "중앙 좌측"}, {4, "중앙"},
    {5, "중앙 우측"}, {6, "좌측 하단"}, {7, "중앙 하단"}, {8, "우측 하단"}, {10, "너비"},
    {11, "높이"},     {13, "캔버스 크기"},                {15, "현재 크기"},
    {16, "잘라낸 영역 삭제"},
};

// Stops at 15: text 16, present in English, Japanese, Korean and both Chinese arrays, has no row
// in this or the other European languages.
constexpr TTextEntry kPortuguese[] = {
    {0, "Superior Esquerdo"}, {1, "Superior Central"}, {2, "Superior Direito"},
    {3, "Esquerda"},          {4, "Centro"},           {5, "Direita"},
    {6, "Inferior Esquerdo"}, {7, "Inferior Central"}, {8, "Inferior Direito"},
    {10, "Largura"},          {11, "Altura"},          {13, "Tamanho da Tela"},
    {15, "Tamanho Atual"},
};

// Text 15 ends in a space, which is part of the string a caller gets.
constexpr TTextEntry kSpanish[] = {
    {0, "Arriba a la izquierda"}, {1, "Arriba al centro"}, {2, "Arriba a la derecha"},
    {3, "Izquierda"},             {4, "Centro"},           {5, "Derecha"},
    {6, "Abajo a la izquierda"},  {7, "Abajo al centro"},  {8, "Abajo a la derecha"},
    {10, "Ancho"},                {11, "Alto"},            {13, "Tamaño del lienzo"},
    {15, "Tamaño actual "},
};

// The shortest of the ten: it ends at 13, so both 15 and 16 are without a German row.
constexpr TTextEntry kGerman[] = {
    {0, "Oben links"},  {1, "Oben Mitte"},  {2, "Oben rechts"},  {3, "Links"},
    {4, "Mitte"},       {5, "Rechts"},      {6, "Unten links"},  {7, "Unten Mitte"},
    {8, "Unten rechts"}, {10, "Weite"},     {11, "Höhe"},        {13, "Leinwandgröße"},
};

constexpr TTextEntry kFrench[] = {
    {0, "En haut à gauche"}, {1, "En haut au centre"}, {2, "En haut à droite"},
    {3, "À gauche"},         {4, "Centre"},            {5, "À droite"},
    {6, "En bas à gauche"},  {7, "En bas au centre"},  {8, "En bas à droite"},
    {10, "Largeur"},         {11, "Hauteur"},          {13, "Taille de la toile"},
    {15, "Taille actuelle"},
};

constexpr TTextEntry kRussian[] = {
    {0, "Вверху слева"}, {1, "Вверху по центру"}, {2, "Вверху справа"},
    {3, "Слева"},        {4, "По центру"},        {5, "Справа"},
    {6, "Внизу слева"},  {7, "Внизу по центру"},  {8, "Внизу справа"},
    {10, "Ширина"},      {11, "Высота"},          {13, "Размер холста"},
    {15, "Текущий размер"},
};

// Each constant must stand beside its own language's array. Arrays may differ in length, from
// twelve rows in German to fourteen in English, because rows are matched by id.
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

// Built at compile time from kSections, which in turn needs the arrays, so the three have to stay
// in this order.
constexpr TTextTable kTable = TextTable(kSections);

}  // namespace canvas_size_table

namespace image_size_table {

// Ids 2 and 3 are unused in all ten arrays; 4 and 5 keep their numbers, so the ids are not array
// positions.
constexpr TTextEntry kEnglish[] = {
    {0, "Width"},
    {1, "Height"},
    {4, "Constrain Proportions"},
    {5, "Image Size"},
};

// Text 5 speaks of the image's resolution here and in the Chinese and Korean arrays, where English
// and the European ones speak of its size.
constexpr TTextEntry kJapanese[] = {{0, "幅"}, {1, "高さ"}, {4, "縦横比を固定"}, {5, "画像解像度"}};
constexpr TTextEntry kChineseSimplified[] = {{0, "宽度"}, {1, "高度"}, {4, "约束比例"}, {5, "图像分辨率"}};
constexpr TTextEntry kChineseTraditional[] = {{0, "寬度"}, {1, "高度"}, {4, "限制比例"}, {5, "圖像解析度"}};
constexpr TTextEntry kKorean[] = {{0, "너비"}, {1, "높이"}, {4, "비율 유지"}, {5, "이미지 해상도"}};
constexpr TTextEntry kPortuguese[] = {
    {0, "Largura"}, {1, "Altura"}, {4, "Manter Proporções"}, {5, "Tamanho da Imagem"}};
constexpr TTextEntry kSpanish[] = {
    {0, "Ancho"}, {1, "Alto"}, {4, "Mantener proporciones"}, {5, "Tamaño de imagen"}};
constexpr TTextEntry kGerman[] = {
    {0, "Breite"}, {1, "Höhe"}, {4, "Proportionen beibehalten"}, {5, "Bildgröße"}};
constexpr TTextEntry kFrench[] = {
    {0, "Largeur"}, {1, "Hauteur"}, {4, "Conserver les proportions"}, {5, "Taille de l\u2019image"}};
constexpr TTextEntry kRussian[] = {
    {0, "Ширина"}, {1, "Высота"}, {4, "Пропорции ограничений"}, {5, "Размер изображения"}};

// All ten languages carry the full set 0, 1, 4 and 5, so unlike the canvas table this one has no
// language with missing rows.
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

}  // namespace image_size_table

// The qualifier picks the table, since both namespaces use the name kTable.
QString trCanvasSize(int id) { return LookupText(canvas_size_table::kTable, id); }
QString trImageSize(int id) { return LookupText(image_size_table::kTable, id); }
