/*
 * Holds the texts of the brush list and of brush groups as compile-time tables in several
 * languages and looks them up by number. Each namespace builds one table in three steps: an array
 * of id and text per language, a section list that ties each array to its LanguageManager
 * constant, and a table over those sections. trBrushList and trBrushGroup pass their namespace's
 * table and the caller's id to LookupText. The two id ranges are independent: 0 is "Add Brush" in
 * one and "Brush Group" in the other.
 */
#include "i18n/panel_texts.h"

#include "i18n/text_table.h"

namespace brush_list_table {

// The id, not the position, ties a row to its counterparts in the other languages: the numbers
// jump from 11 to 20, so id 20 sits at index 12. A new text takes the same id in each language
// that is to have it.
constexpr TTextEntry kEnglish[] = {
    {0, "Add Brush"},
    {1, "Duplicate Brush"},
    {2, "Delete Brush"},
    {3, "Delete this brush?"},
    {4, "Add Bitmap Brush (File)"},
    {5, "Add Script Brush (File)"},
    {6, "Adding a file will be canceled due to high-load script file."},
    {7, "Add Brush Group"},
    {8, "From Canvas"},
    {9, "From File"},
    {10, "Add Bitmap Brush (Canvas)"},
    {11, "Add Bitmap Brush (Layer, Multiple Materials)"},
    {20, "Add Preset Brush"},
    {21, "Show Brush Store (Get a brush)"},
};

constexpr TTextEntry kJapanese[] = {
    {0, "ブラシを追加"},
    {1, "ブラシを複製"},
    {2, "ブラシを削除"},
    {3, "このブラシを削除しますか？"},
    {4, "ビットマップブラシを追加 (ファイル)"},
    {5, "スクリプトブラシを追加 (ファイル)"},
    {6, "高負荷なスクリプトファイルのため、ファイルの追加を中止します。"},
    {7, "ブラシグループを追加"},
    {8, "キャンバスから"},
    {9, "ファイルから"},
    {10, "ビットマップブラシを追加 (キャンバス)"},
    {11, "ビットマップブラシを追加 (レイヤー、複数素材)"},
    {20, "プリセットブラシを追加"},
    {21, "ブラシストアを表示 (ブラシを入手)"},
};

constexpr TTextEntry kChineseSimplified[] = {
    {0, "添加笔刷"},
    {1, "复制笔刷"},
    {2, "删除笔刷"},
    {3, "要删除此笔刷吗？"},
    {4, "添加位图笔刷 (文件)"},
    {5, "添加脚本笔刷 (文件)"},
    {6, "由于脚本文件负荷过高，将取消添加文件。"},
    {7, "添加笔刷组"},
    {8, "从画布"},
    {9, "从文件"},
    {10, "添加位图笔刷 (画布)"},
    {11, "添加位图笔刷 (图层、多个素材)"},
    {20, "添加预设笔刷"},
    {21, "显示笔刷商店 (获取笔刷)"},
};

constexpr TTextEntry kChineseTraditional[] = {
    {0, "新增筆刷"},
    {1, "複製筆刷"},
    {2, "刪除筆刷"},
    {3, "要刪除此筆刷嗎？"},
    {4, "新增點陣圖筆刷 (檔案)"},
    {5, "新增指令碼筆刷 (檔案)"},
    {6, "由於指令碼檔案負荷過高，將取消新增檔案。"},
    {7, "新增筆刷群組"},
    {8, "從畫布"},
    {9, "從檔案"},
    {10, "新增點陣圖筆刷 (畫布)"},
    {11, "新增點陣圖筆刷 (圖層、多個素材)"},
    {20, "新增預設筆刷"},
    {21, "顯示筆刷商店 (取得筆刷)"},
};

constexpr TTextEntry kKorean[] = {
    {0, "브러시 추가"},
    {1, "브러시 복제"},
    {2, "브러시 삭제"},
    {3, "이 브러시를 삭제하시겠습니까?"},
    {4, "비트맵 브러시 추가 (파일)"},
    {5, "스크립트 브러시 추가 (파일)"},
    {6, "부하가 높은 스크립트 파일이므로 파일 추가를 취소합니다."},
    {7, "브러시 그룹 추가"},
    {8, "캔버스에서"},
    {9, "파일에서"},
    {10, "비트맵 브러시 추가 (캔버스)"},
    {11, "비트맵 브러시 추가 (레이어, 여러 소재)"},
    {20, "프리셋 브러시 추가"},
    {21, "브러시 스토어 표시 (브러시 받기)"},
};

// Ends at id 7, as do the Spanish, German and French arrays, so 8 to 11, 20 and 21 cannot be
// answered from these languages' own rows.
constexpr TTextEntry kPortuguese[] = {
    {0, "Adicionar Pincel"},
    {1, "Duplicar Pincel"},
    {2, "Excluir Pincel"},
    {3, "Excluir este pincel?"},
    {4, "Adicionar Pincel Bitmap (Arquivo)"},
    {5, "Adicionar Pincel de Script (Arquivo)"},
    {6, "A adição do arquivo será cancelada porque o arquivo de script é pesado demais."},
    {7, "Adicionar Grupo de Pincéis"},
};

constexpr TTextEntry kSpanish[] = {
    {0, "Añadir pincel"},
    {1, "Duplicar pincel"},
    {2, "Eliminar pincel"},
    {3, "¿Eliminar este pincel?"},
    {4, "Añadir pincel de mapa de bits (archivo)"},
    {5, "Añadir pincel de script (archivo)"},
    {6, "Se cancelará la adición del archivo porque el archivo de script es demasiado pesado."},
    {7, "Añadir grupo de pinceles"},
};

// Message 6 ends in a space that belongs to the text; code that compares it or appends to it meets
// that extra character.
constexpr TTextEntry kGerman[] = {
    {0, "Pinsel hinzufügen"},
    {1, "Pinsel duplizieren"},
    {2, "Pinsel löschen"},
    {3, "Diesen Pinsel löschen?"},
    {4, "Bitmap-Pinsel hinzufügen (Datei)"},
    {5, "Script-Pinsel hinzufügen (Datei)"},
    {6, "Script-Datei zu groß. Hinzufügen abgebrochen. "},
    {7, "Pinselgruppe hinzufügen"},
};

constexpr TTextEntry kFrench[] = {
    {0, "Ajouter une brosse"},
    {1, "Dupliquer la brosse"},
    {2, "Supprimer la brosse"},
    {3, "Voulez-vous supprimer le pinceau?"},
    {4, "Ajouter une brosse bitmap (fichier)"},
    {5, "Ajouter une brosse de script (fichier)"},
    {6, "L\u2019ajout du fichier sera annulé, car le fichier de script est trop lourd."},
    {7, "Ajouter un groupe de brosses"},
};

// Goes two rows further than the other European arrays, with 8 and 9, but has no 10, 11, 20 or 21.
// Message 6 ends in a space here too.
constexpr TTextEntry kRussian[] = {
    {0, "Добавить кисть"},
    {1, "Дублировать кисть"},
    {2, "Удалить кисть"},
    {3, "Удалить эту кисть?"},
    {4, "Добавить растровую кисть (файл)"},
    {5, "Добавить кисть-скрипт (файл)"},
    {6, "Добавление файла будет отменено из-за высоконагруженного файла сценария. "},
    {7, "Добавить группу кистей"},
    {8, "Из холста"},
    {9, "Из файла"},
};

// The pairing of constant and array is made by hand. The Japanese, Chinese and Korean arrays have
// the same type and length, so swapping two of them would still compile and show the wrong
// language.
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

}  // namespace brush_list_table

namespace brush_group_table {

constexpr TTextEntry kEnglish[] = {
    {0, "Brush Group"},
    {1, "Name"},
};

constexpr TTextEntry kJapanese[] = {{0, "ブラシグループ"}, {1, "名前"}};
constexpr TTextEntry kChineseSimplified[] = {{0, "笔刷组"}, {1, "名字"}};
constexpr TTextEntry kChineseTraditional[] = {{0, "筆刷群組"}, {1, "名字"}};
constexpr TTextEntry kKorean[] = {{0, "브러시 그룹"}, {1, "이름"}};

// Five languages only: a language added here needs its array defined above and its own line in
// this list.
constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
    TextSection(LanguageManager::kJapanese, kJapanese),
    TextSection(LanguageManager::kChineseSimplified, kChineseSimplified),
    TextSection(LanguageManager::kChineseTraditional, kChineseTraditional),
    TextSection(LanguageManager::kKorean, kKorean),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace brush_group_table

// Both namespaces call their table kTable, so the qualifier alone decides which texts an id refers
// to.
QString trBrushList(int id) { return LookupText(brush_list_table::kTable, id); }
QString trBrushGroup(int id) { return LookupText(brush_group_table::kTable, id); }
