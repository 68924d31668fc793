/*
 * Turns a numeric id into an Edit menu text in one of eleven language choices. Each choice has its
 * own array of id and text rows; a section ties the array to its LanguageManager value, and one
 * table gathers the sections. trMenuEdit hands that table and the id to LookupText. No language is
 * passed, so choosing the section is left to the lookup.
 */
#include "i18n/menu_texts.h"

#include "i18n/text_table.h"

namespace menu_edit_table {

// Id 0 is the menu's own title and 1 to 12 are its items. In Qt the letter after & is the
// mnemonic. No two items share one, so a new item needs a letter other than Z, Y, T, C, V, M, L,
// R, H, I, S and B.
constexpr TTextEntry kEnglish[] = {
    {0, "Edit(&E)"},
    {1, "Undo(&Z)"},
    {2, "Redo(&Y)"},
    {3, "Cut(&T)"},
    {4, "Copy(&C)"},
    {5, "Paste(&V)"},
    {6, "Crop(&M)"},
    {7, "Rotate Left(&L)"},
    {8, "Rotate Right(&R)"},
    {9, "Flip Horizontally(&H)"},
    {10, "Image Size(&I)..."},
    {11, "Canvas Size(&S)..."},
    {12, "Copy Merged(&B)"},
};

// Id 4 names the layer as its source, which sets it apart from 12, the merged copy.
constexpr TTextEntry kJapanese[] = {
    {0, "編集(&E)"},
    {1, "元に戻す(&Z)"},
    {2, "やり直し(&Y)"},
    {3, "切り取り(&T)"},
    {4, "コピー/レイヤー(&C)"},
    {5, "貼り付け(&V)"},
    {6, "トリミング(&M)"},
    {7, "左に回転(&L)"},
    {8, "右に回転(&R)"},
    {9, "左右反転(&H)"},
    {10, "画像サイズ(&I)..."},
    {11, "キャンバスサイズ(&S)..."},
    {12, "結合コピー(&B)"},
};

constexpr TTextEntry kChineseSimplified[] = {
    {0, "编辑(&E)"},
    {1, "撤销(&Z)"},
    {2, "重做(&Y)"},
    {3, "剪切(&T)"},
    {4, "复制(&C)"},
    {5, "粘贴(&V)"},
    {6, "裁剪(&M)"},
    {7, "向左旋转(&L)"},
    {8, "向右旋转(&R)"},
    {9, "水平翻转(&H)"},
    {10, "图像尺寸(&I)..."},
    {11, "画布尺寸(&S)..."},
    {12, "合并复制(&B)"},
};

// Not a character-by-character conversion of the simplified table: undo is 復原 here and 撤销 there,
// so a change to one has to be worded anew for the other.
constexpr TTextEntry kChineseTraditional[] = {
    {0, "編輯(&E)"},
    {1, "復原(&Z)"},
    {2, "重做(&Y)"},
    {3, "剪下(&T)"},
    {4, "複製(&C)"},
    {5, "貼上(&V)"},
    {6, "裁切(&M)"},
    {7, "向左旋轉(&L)"},
    {8, "向右旋轉(&R)"},
    {9, "水平翻轉(&H)"},
    {10, "圖像尺寸(&I)..."},
    {11, "畫布尺寸(&S)..."},
    {12, "合併複製(&B)"},
};

constexpr TTextEntry kKorean[] = {
    {0, "편집(&E)"},
    {1, "실행 취소(&Z)"},
    {2, "다시 실행(&Y)"},
    {3, "잘라내기(&T)"},
    {4, "복사(&C)"},
    {5, "붙여넣기(&V)"},
    {6, "트리밍(&M)"},
    {7, "왼쪽으로 회전(&L)"},
    {8, "오른쪽으로 회전(&R)"},
    {9, "좌우 반전(&H)"},
    {10, "이미지 크기(&I)..."},
    {11, "캔버스 크기(&S)..."},
    {12, "복사/전체 이미지(&B)"},
};

// Recortar means cut at 3 here, while the Spanish table uses the same word for crop at 6, so rows
// cannot be copied between the two by sight.
constexpr TTextEntry kPortuguese[] = {
    {0, "Editar(&E)"},
    {1, "Desfazer(&Z)"},
    {2, "Refazer(&Y)"},
    {3, "Recortar(&T)"},
    {4, "Copiar(&C)"},
    {5, "Colar(&V)"},
    {6, "Aparar(&M)"},
    {7, "Girar à Esquerda(&L)"},
    {8, "Girar à Direita(&R)"},
    {9, "Inverter Horizontalmente(&H)"},
    {10, "Tamanho da Imagem(&I)..."},
    {11, "Tamanho da Tela(&S)..."},
};

constexpr TTextEntry kSpanish[] = {
    {0, "Editar(&E)"},
    {1, "Deshacer(&Z)"},
    {2, "Rehacer(&Y)"},
    {3, "Cortar(&T)"},
    {4, "Copiar(&C)"},
    {5, "Pegar(&V)"},
    {6, "Recortar(&M)"},
    {7, "Girar a la izquierda(&L)"},
    {8, "Girar a la derecha(&R)"},
    {9, "Voltear horizontalmente(&H)"},
    {10, "Tamaño de imagen(&I)..."},
    {11, "Tamaño del lienzo(&S)..."},
};

constexpr TTextEntry kGerman[] = {
    {0, "Bearbeiten(&E)"},
    {1, "Rückgängig machen(&Z)"},
    {2, "Wiederholen(&Y)"},
    {3, "Ausschneiden(&T)"},
    {4, "Kopieren(&C)"},
    {5, "Einfügen(&V)"},
    {6, "Zuschneiden(&M)"},
    {7, "Nach links drehen(&L)"},
    {8, "Nach rechts drehen(&R)"},
    {9, "Horizontal spiegeln(&H)"},
    {10, "Bildgröße(&I)..."},
    {11, "Leinwandgröße(&S)..."},
};

constexpr TTextEntry kFrench[] = {
    {0, "Édition(&E)"},
    {1, "Annuler(&Z)"},
    {2, "Rétablir(&Y)"},
    {3, "Couper(&T)"},
    {4, "Copier(&C)"},
    {5, "Coller(&V)"},
    {6, "Rogner(&M)"},
    {7, "Rotation à gauche(&L)"},
    {8, "Rotation à droite(&R)"},
    {9, "Faire basculer l\u2019image horizontalement(&H)"},
    {10, "Taille de l\u2019image(&I)..."},
    {11, "Taille de la toile(&S)..."},
};

constexpr TTextEntry kRussian[] = {
    {0, "Правка(&E)"},
    {1, "Отменить(&Z)"},
    {2, "Повторить(&Y)"},
    {3, "Вырезать(&T)"},
    {4, "Копировать(&C)"},
    {5, "Вставить(&V)"},
    {6, "Обрезать(&M)"},
    {7, "Повернуть влево(&L)"},
    {8, "Повернуть вправо(&R)"},
    {9, "Отразить по горизонтали(&H)"},
    {10, "Размер изображения(&I)..."},
    {11, "Размер холста(&S)..."},
};

// Only ids 0 to 5 have a row, and none has a mnemonic. For 6 the lookup falls back to the English
// Crop(&M), so one menu can mix both scripts.
constexpr TTextEntry kHiragana[] = {
    {0, "へんしゅう"},
    {1, "とりけす"},
    {2, "やりなおし"},
    {3, "きりとり"},
    {4, "こぴー (れいやー)"},
    {5, "はりつける"},
};

// The bare name is the array in this namespace; the LanguageManager:: name is the key. An array
// without a line here would compile but could not be reached through kTable.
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
    TextSection(LanguageManager::kHiragana, kHiragana),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace menu_edit_table

QString trMenuEdit(int id) { return LookupText(menu_edit_table::kTable, id); }
