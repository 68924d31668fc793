/*
 * Holds the texts of the Color menu, from swapping colours and showing the colour bar or wheel to
 * importing and exporting palettes, in ten languages. A call to trMenuColor passes kTable to
 * LookupText, and kTable reaches the rows through kSections, which pairs each array with a
 * language id. English, Japanese, both Chinese forms, Korean and Spanish cover ids 0 to 15, while
 * Portuguese, German, French and Russian stop at 4. The id is what links the translations of an
 * entry, so renumbering one means changing it in each array and at its callers.
 */
#include "i18n/menu_texts.h"

#include "i18n/text_table.h"

namespace menu_color_table {

// Id 0 is the title of the menu and the entries follow from 1. The & is part of the text and marks
// the key for Qt, so comparing or showing these strings outside a menu has to allow for it.
constexpr TTextEntry kEnglish[] = {
    {0, "Color(&C)"},
    {1, "Swap Fore/BG(&S)"},
    {2, "Initialize(&I)"},
    {3, "Color Bar(&B)"},
    {4, "Color Wheel(&W)"},
    {5, "Transparent(&A)"},
    {6, "&Lock Palette"},
    {7, "Clear All Palettes in &Group"},
    {8, "&Large Display of Palette"},
    {9, "Import Palette Group..."},
    {10, "Export Palette Group..."},
    {11, "Edit Gradients..."},
    {12, "Import ACO Color Palette..."},
    {13, "Export ACO Color Palette..."},
    {14, "Restore Colors at Startup"},
    {15, "Add a Palette of Colors within the Selected Area"},
};

// The key letter stands in brackets after the words, because Japanese text has no Latin letter of
// its own to mark. Keys are chosen per language: entry 8 uses V here and L in English, so code
// must not assume one key for an entry.
constexpr TTextEntry kJapanese[] = {
    {0, "カラー(&C)"},
    {1, "前景色/背景色を入れ替え(&S)"},
    {2, "初期化(&I)"},
    {3, "カラーバー(&B)"},
    {4, "カラーホイール(&W)"},
    {5, "透明(&A)"},
    {6, "パレットをロック(&L)"},
    {7, "グループ内のパレットを全てクリア(&G)..."},
    {8, "パレットを大きく表示(&V)"},
    {9, "パレットグループの読み込み(&O)..."},
    {10, "パレットグループのエクスポート(&S)..."},
    {11, "グラデーションの編集..."},
    {12, "ACOカラーパレットの読み込み..."},
    {13, "ACOカラーパレットのエクスポート..."},
    {14, "起動時に色を復元"},
    {15, "選択範囲内の色をパレットに追加"},
};

constexpr TTextEntry kChineseSimplified[] = {
    {0, "颜色(&C)"},
    {1, "交换前景色/背景色(&S)"},
    {2, "初始化(&I)"},
    {3, "颜色条(&B)"},
    {4, "色轮(&W)"},
    {5, "透明(&A)"},
    {6, "锁定调色板(&L)"},
    {7, "清除组内所有调色板(&G)"},
    {8, "放大显示调色板(&V)"},
    {9, "导入调色板组..."},
    {10, "导出调色板组..."},
    {11, "编辑渐变..."},
    {12, "导入ACO调色板..."},
    {13, "导出ACO调色板..."},
    {14, "启动时恢复颜色"},
    {15, "将选区内的颜色添加到调色板"},
};

constexpr TTextEntry kChineseTraditional[] = {
    {0, "顏色(&C)"},
    {1, "交換前景色/背景色(&S)"},
    {2, "初始化(&I)"},
    {3, "顏色條(&B)"},
    {4, "色輪(&W)"},
    {5, "透明(&A)"},
    {6, "鎖定調色盤(&L)"},
    {7, "清除群組內所有調色盤(&G)"},
    {8, "放大顯示調色盤(&V)"},
    {9, "匯入調色盤群組..."},
    {10, "匯出調色盤群組..."},
    {11, "編輯漸層..."},
    {12, "匯入ACO調色盤..."},
    {13, "匯出ACO調色盤..."},
    {14, "啟動時還原顏色"},
    {15, "將選取範圍內的顏色新增到調色盤"},
};

constexpr TTextEntry kKorean[] = {
    {0, "색(&C)"},
    {1, "전경색/배경색 교체(&S)"},
    {2, "초기화(&I)"},
    {3, "컬러 바(&B)"},
    {4, "컬러 휠(&W)"},
    {5, "투명(&A)"},
    {6, "팔레트 잠금(&L)"},
    {7, "그룹 내 팔레트 모두 지우기(&G)"},
    {8, "팔레트 크게 보기(&V)..."},
    {9, "팔레트 그룹 가져오기(&O)..."},
    {10, "팔레트 그룹 내보내기(&S)..."},
    {11, "그라데이션 편집..."},
    {12, "ACO 컬러 팔레트 가져오기..."},
    {13, "ACO 컬러 팔레트 내보내기..."},
    {14, "시작 시 색 복원"},
    {15, "선택 영역 내의 색을 팔레트에 추가"},
};

// Rows end at id 4, the colour wheel; for 5 to 15 there is no Portuguese text to find. The German,
// French and Russian arrays end at the same id, so an entry added at 16 leaves a longer gap in
// these four.
constexpr TTextEntry kPortuguese[] = {
    {0, "Cor(&C)"},
    {1, "Trocar Principal/Fundo(&S)"},
    {2, "Inicializar(&I)"},
    {3, "Barra de Cores(&B)"},
    {4, "Círculo cromático(&W)"},
};

constexpr TTextEntry kSpanish[] = {
    {0, "Color(&C)"},
    {1, "Intercambiar color frontal/fondo(&S)"},
    {2, "Inicializar(&I)"},
    {3, "Barra de color(&B)"},
    {4, "Rueda de color(&W)"},
    {5, "Transparente(&A)"},
    {6, "Bloquear paleta(&L)"},
    {7, "Borrar todas las paletas del grupo(&G)"},
    {8, "Mostrar paleta en grande(&V)"},
    {9, "Cargar grupo de paletas(&O0..."},
    {10, "Guardar grupo de paletas(&S)..."},
    {11, "Editar degradados..."},
    {12, "Importar paleta de colores ACO..."},
    {13, "Exportar paleta de colores ACO..."},
    {14, "Restaurar colores al inicio"},
    {15, "Añadir una paleta con los colores del área seleccionada"},
};

constexpr TTextEntry kGerman[] = {
    {0, "Farbe(&C)"},
    {1, "Austauschen(&S)"},
    {2, "Initialisieren(&I)"},
    {3, "Farbleiste(&B)"},
    {4, "Farbrad(&W)"},
};

constexpr TTextEntry kFrench[] = {
    {0, "Couleur(&C)"},
    {1, "Permuter premier plan/arrière-plan(&S)"},
    {2, "Initialiser(&I)"},
    {3, "Barre de couleurs(&B)"},
    {4, "Roue chromatique(&W)"},
};

constexpr TTextEntry kRussian[] = {
    {0, "Цвет(&C)"},
    {1, "Поменять основной/фоновый(&S)"},
    {2, "Сбросить(&I)"},
    {3, "Цветовая полоса(&B)"},
    {4, "Цветовой круг(&W)"},
};

// The language comes from the first argument and not from the position of the line, so each array
// must stand beside its own id. Hindi, Bengali, Polish and hiragana have no line and thus no
// colour menu texts of their own.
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

// Must follow kSections, which in turn must follow the row arrays, as a constexpr value can only
// be built from what is already declared.
constexpr TTextTable kTable = TextTable(kSections);

}  // namespace menu_color_table

// The id is passed on unchanged, with no base added as trAnimationExport does: 4 is the "Color
// Wheel" row itself.
QString trMenuColor(int id) { return LookupText(menu_color_table::kTable, id); }
