#include "i18n/panel_texts.h"

#include "i18n/text_table.h"

namespace palette_table {

// 0-3 the palette panel, 100-104 the colour-name dialog, 200-202 the colour history.
constexpr TTextEntry kEnglish[] = {
    {0, "Add Color"},
    {1, "Delete Color"},
    {2, "Delete this color?"},
    {3, "All palettes in the group will be deleted. Are you sure?"},
    {100, "Add Color"},
    {101, "Edit Color"},
    {102, "Name"},
    {103, "Previous Color"},
    {104, "Current Color"},
    {200, "Do you want to clear all history?"},
    {201, "Delete active history"},
    {202, "Delete all history"},
};

constexpr TTextEntry kJapanese[] = {
    {0, "色の追加"},
    {1, "色の削除"},
    {2, "この色を削除しますか？"},
    {3, "グループ内のすべてのパレットが削除されます。よろしいですか？"},
    {100, "色の追加"},
    {101, "色の編集"},
    {102, "名前"},
    {103, "前の色"},
    {104, "現在の色"},
    {200, "すべての履歴を消去しますか？"},
    {201, "選択中の履歴を削除"},
    {202, "すべての履歴を削除"},
};

constexpr TTextEntry kChineseSimplified[] = {
    {0, "添加颜色"},
    {1, "删除颜色"},
    {2, "是否删除？"},
    {3, "将删除组内的所有调色板。确定吗？"},
    {100, "追加颜色"},
    {101, "编辑颜色"},
    {102, "名称"},
    {103, "之前的颜色"},
    {104, "当前颜色"},
    {200, "是否清除所有历史记录？"},
    {201, "删除当前历史记录"},
    {202, "删除所有历史记录"},
};

constexpr TTextEntry kChineseTraditional[] = {
    {0, "新增顏色"},
    {1, "刪除顏色"},
    {2, "是否刪除此顏色？"},
    {3, "將刪除群組內的所有調色盤。確定嗎？"},
    {100, "新增顏色"},
    {101, "編輯顏色"},
    {102, "名稱"},
    {103, "之前的顏色"},
    {104, "目前的顏色"},
    {200, "是否清除所有歷史記錄？"},
    {201, "刪除目前的歷史記錄"},
    {202, "刪除所有歷史記錄"},
};

constexpr TTextEntry kKorean[] = {
    {0, "색 추가"},
    {1, "색 삭제"},
    {2, "이 색을 삭제하시겠습니까?"},
    {3, "그룹 내의 모든 팔레트가 삭제됩니다. 계속하시겠습니까?"},
    {100, "색 추가"},
    {101, "색 편집"},
    {102, "이름"},
    {103, "이전 색"},
    {104, "현재 색"},
    {200, "모든 기록을 지우시겠습니까?"},
    {201, "선택한 기록 삭제"},
    {202, "모든 기록 삭제"},
};

constexpr TTextEntry kPortuguese[] = {
    {0, "Adicionar Cor"}, {1, "Excluir Cor"},  {2, "Deseja excluir esta cor?"},
    {100, "Adicionar Cor"}, {101, "Editar Cor"}, {102, "Nome"},
};

constexpr TTextEntry kSpanish[] = {
    {0, "Añadir color"},   {1, "Eliminar color"}, {2, "¿Desea borrar este color?"},
    {100, "Añadir color"}, {101, "Editar color"}, {102, "Nombre"},
};

constexpr TTextEntry kGerman[] = {
    {0, "Farbe hinzufügen"},   {1, "Farbe löschen"},      {2, "Diese Farbe löschen?"},
    {100, "Farbe hinzufügen"}, {101, "Farbe bearbeiten"}, {102, "Name"},
};

constexpr TTextEntry kFrench[] = {
    {0, "Ajouter une couleur"},   {1, "Supprimer la couleur"}, {2, "Voulez-vous supprimer cette couleur?"},
    {100, "Ajouter une couleur"}, {101, "Modifier la couleur"}, {102, "Nom"},
};

constexpr TTextEntry kRussian[] = {
    {0, "Добавить цвет"},   {1, "Удалить цвет"},    {2, "Удалить этот цвет?"},
    {100, "Добавить цвет"}, {101, "Изменить цвет"}, {102, "Имя"},
    {103, "Предыдущий цвет"}, {104, "Текущий цвет"},
};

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

}  // namespace palette_table

QString trPalette(int id) { return LookupText(palette_table::kTable, id); }
