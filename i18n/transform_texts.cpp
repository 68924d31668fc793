/*
 * Serves two separate sets of texts, each from its own table with ten language sections.
 * trTransform and trRotate number their texts independently, so id 1 is "Ok" in one and "Angle" in
 * the other. They also use different routes in LookupText, which shows when an id is in no
 * section: trTransform gives a null string and trRotate an empty one. The two namespaces let both
 * tables use the same section names within this file.
 */
#include "i18n/transform_texts.h"

#include "i18n/text_table.h"

namespace transform_table {

// This section has every id the table knows: 0 to 7 and 10 to 19. An id added to another language
// alone would have no text under English.
constexpr TTextEntry kEnglish[] = {
    {0, "Transform Image (Apply Free Transform by moving a vertex while holding down the Ctrl key.)"},
    {1, "Ok"},
    {2, "Cancel"},
    {3, "Filtering"},
    {4, "Perspective"},
    {5, "Nearest neighbor (Jaggies)"},
    {6, "Bilinear (Smooth)"},
    {7, "Bicubic (Sharp)"},
    {10, "Column"},
    {11, "Row"},
    {12, "Vertical Link"},
    {13, "Horizontal Link"},
    {14, "Flip"},
    {15, "Fix Center"},
    {16, "Fix Diagonal"},
    {17, "Bilateral Symmetry"},
    {18, "Upper and lower symmetry"},
    {19, "Lock Translation and Rotation"},
};

// The one translated section that covers all the English ids, 19 included.
constexpr TTextEntry kJapanese[] = {
    {0, "画像の変形 (Ctrlキーを押しながら頂点操作で自由変形)"},
    {1, "Ok"},
    {2, "キャンセル"},
    {3, "フィルタリング"},
    {4, "遠近変形"},
    {5, "ニアレストネイバー (ジャギー)"},
    {6, "バイリニア (スムーズ)"},
    {7, "バイキュービック (シャープ)"},
    {10, "列"},
    {11, "行"},
    {12, "縦リンク"},
    {13, "横リンク"},
    {14, "反転"},
    {15, "中心を固定"},
    {16, "対角を固定"},
    {17, "左右対称"},
    {18, "上下対称"},
    {19, "移動と回転をロック"},
};

// Stops at 18, so text 19, "Lock Translation and Rotation", stays English under Simplified
// Chinese.
constexpr TTextEntry kChineseSimplified[] = {
    {0, "变形图像 (按住 Ctrl 键移动顶点可自由变形)"},
    {1, "确定"},
    {2, "取消"},
    {3, "过滤"},
    {4, "透视"},
    {5, "邻近（锯齿）"},
    {6, "双线性（平滑）"},
    {7, "双三次（锐利）"},
    {10, "列"},
    {11, "行"},
    {12, "垂直链接"},
    {13, "水平链接"},
    {14, "翻转"},
    {15, "固定中心"},
    {16, "固定对角"},
    {17, "左右对称"},
    {18, "上下对称"},
};

constexpr TTextEntry kChineseTraditional[] = {
    {0, "變形圖像 (按住 Ctrl 鍵移動頂點可自由變形)"},
    {1, "確定"},
    {2, "取消"},
    {3, "過濾"},
    {4, "透視"},
    {5, "鄰近 (鋸齒)"},
    {6, "雙線性 (平滑)"},
    {7, "雙立方 (銳利)"},
    {10, "欄"},
    {11, "列"},
    {12, "垂直連結"},
    {13, "水平連結"},
    {14, "翻轉"},
    {15, "固定中心"},
    {16, "固定對角"},
    {17, "左右對稱"},
    {18, "上下對稱"},
};

constexpr TTextEntry kKorean[] = {
    {0, "이미지 변형 (Ctrl 키를 누른상태로 꼭짓점 조작으로 자유변형))"},
    {1, "Ok"},
    {2, "취소"},
    {3, "필터링"},
    {4, "원근"},
    {5, "Nearest neighbor (계단 현상)"},
    {6, "Bilinear (스무스)"},
    {7, "Bicubic (샤프)"},
    {10, "열"},
    {11, "행"},
    {12, "세로 링크"},
    {13, "가로 링크"},
    {14, "반전"},
    {15, "중심 고정"},
    {16, "대각 고정"},
    {17, "좌우 대칭"},
    {18, "상하 대칭"},
};

// Ids 14 to 19 are left to English: trTransform(13) is Portuguese, while trTransform(14) gives
// "Flip".
constexpr TTextEntry kPortuguese[] = {
    {0, "Transformar Imagem"},
    {1, "Ok"},
    {2, "Cancelar"},
    {3, "Filtragem"},
    {4, "Perspectiva"},
    {5, "Vizinho Mais Próximo (Serrilhado)"},
    {6, "Bilinear (Suave)"},
    {7, "Bicúbico (Nítido)"},
    {10, "Coluna"},
    {11, "Linha"},
    {12, "Vínculo Vertical"},
    {13, "Vínculo Horizontal"},
};

constexpr TTextEntry kSpanish[] = {
    {0, "Transformar imagen"},
    {1, "Ok"},
    {2, "Cancelar"},
    {3, "Filtering"},
    {4, "Perspectiva "},
    {5, "El vecino cercano (Jaggies) "},
    {6, "Bilineal (Suave) "},
    {7, "Bicúbico (Definido) "},
    {10, "Columna"},
    {11, "Fila"},
    {12, "Vínculo vertical"},
    {13, "Vínculo horizontal"},
};

// Ends at 7, so the texts from 10 on, such as "Column" and "Row", appear in English under German.
constexpr TTextEntry kGerman[] = {
    {0, "Bild transformieren"},
    {1, "Ok"},
    {2, "Löschen"},
    {3, "Filterung"},
    {4, "Perspektive"},
    {5, "Nächster Nachbar (Treppeneffekt)"},
    {6, "Bilinear (glatt)"},
    {7, "Bikubisch (scharf)"},
};

constexpr TTextEntry kFrench[] = {
    {0, "Transformer l\u2019image"},
    {1, "Ok"},
    {2, "Annuler"},
    {3, "Filtrage"},
    {4, "Perspective"},
    {5, "Plus proche voisin (crénelage)"},
    {6, "Bilinéaire (lisse)"},
    {7, "Bicubique (net)"},
    {10, "Colonne"},
    {11, "Ligne"},
    {12, "Lien vertical"},
    {13, "Lien horizontal"},
};

constexpr TTextEntry kRussian[] = {
    {0, "Трансформация изображения (свободная трансформация: перемещайте вершину, удерживая клавишу Ctrl.)"},
    {1, "Ok"},
    {2, "Отмена"},
    {3, "Фильтрация"},
    {4, "Перспектива"},
    {5, "Ближайший сосед (зубцы)"},
    {6, "Билинейная (сглаживание)"},
    {7, "Бикубическая (резкость)"},
    {10, "Столбец"},
    {11, "Строка"},
    {12, "Вертикальная связь"},
    {13, "Горизонтальная связь"},
};

// A new language needs its array above and its line here; without the line the array has no effect
// and the bar stays English.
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

// English first, replaced by the language's text; a null text for an id the table lacks.
constexpr TTextOptions kOptions{TTextRoute::kEnglishFirstNull};

}  // namespace transform_table

namespace rotate_table {

// With three ids and no gaps, each language below repeats the full set, so the English fallback
// comes into play for a language without a section.
constexpr TTextEntry kEnglish[] = {
    {0, "Designate Rotate Degree"},
    {1, "Angle"},
    {2, "Degree"},
};

constexpr TTextEntry kJapanese[] = {{0, "回転角度を指定"}, {1, "角度"}, {2, "度"}};
constexpr TTextEntry kChineseSimplified[] = {{0, "指定旋转角度"}, {1, "角度"}, {2, "度"}};
constexpr TTextEntry kChineseTraditional[] = {{0, "指定旋轉角度"}, {1, "角度"}, {2, "度"}};
constexpr TTextEntry kKorean[] = {{0, "회전 각도 지정"}, {1, "각도"}, {2, "도"}};
constexpr TTextEntry kPortuguese[] = {{0, "Definir Ângulo de Rotação"}, {1, "Ângulo"}, {2, "Grau"}};
constexpr TTextEntry kSpanish[] = {{0, "Especificar ángulo de rotación"}, {1, "Ángulo"}, {2, "Grado"}};
constexpr TTextEntry kGerman[] = {{0, "Drehwinkel festlegen"}, {1, "Achse"}, {2, "Grad"}};
constexpr TTextEntry kFrench[] = {{0, "Définir l\u2019angle de rotation"}, {1, "Angle"}, {2, "Degré"}};
constexpr TTextEntry kRussian[] = {{0, "Задать угол поворота"}, {1, "Угол"}, {2, "Градус"}};

// The names refer to the arrays of rotate_table, not to those of transform_table, because the
// lookup of a name starts in the enclosing namespace.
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

}  // namespace rotate_table

// Under German, id 10 starts as "Column" and stays so, as no German entry replaces it; id 4 starts
// as "Perspective" and becomes "Perspektive". Id 8 is in no section and stays null, so a caller
// can tell it apart with isNull.
QString trTransform(int id) { return LookupText(transform_table::kTable, id, transform_table::kOptions); }
// Uses the default route: the language's entry, else the English one. Id 3 gives an empty string
// for which isNull is false.
QString trRotate(int id) { return LookupText(rotate_table::kTable, id); }
