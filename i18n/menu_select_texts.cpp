/*
 * Gives the Select menu's labels by id, in ten languages. Rows feed sections, sections feed
 * kTable, and trMenuSelect is the one way out, so callers deal with just an id and a QString. Ids
 * 0 to 9 have a row in every language, but 10 to 12 do in only five, and the rest depend on the
 * English fallback. The English rows must therefore stay complete.
 */
#include "i18n/menu_texts.h"

#include "i18n/text_table.h"

namespace menu_select_table {

// In 6 and 7 the & stands inside the bracketed word, so the bracket both tells the source and
// marks O or B. 12 has no mnemonic in English, though the Japanese, Chinese and Korean rows give
// it F.
constexpr TTextEntry kEnglish[] = {
    {0, "Select(&S)"},
    {1, "Add(&A)"},
    {2, "Deselect(&D)"},
    {3, "Inverse(&I)"},
    {4, "Expand(&E)..."},
    {5, "Contract(&C)..."},
    {6, "Create Selection from Layer (&Opacity)"},
    {7, "Create Selection from Layer (&Brightness)"},
    {8, "Transform(&T)"},
    {9, "Draw Selection Border(&B)..."},
    {10, "Mesh Transform(&M)"},
    {11, "Highlight Outside(&H)"},
    {12, "Select Foreground Color Range"},
};

// Id 1 selects the whole canvas; the translations say so.
constexpr TTextEntry kJapanese[] = {
    {0, "選択範囲(&S)"},
    {1, "すべて選択(&A)"},
    {2, "選択解除(&D)"},
    {3, "選択範囲を反転(&I)"},
    {4, "選択範囲を拡張(&E)..."},
    {5, "選択範囲を縮小(&C)..."},
    {6, "レイヤーを元に作成 / 不透明度(&O)"},
    {7, "レイヤーを元に作成 / 明るさ(&B)"},
    {8, "変形(&T)"},
    {9, "選択範囲の境界線を描画(&B)..."},
    {10, "メッシュ変形(&M)"},
    {11, "選択範囲外を強調表示(&H)"},
    {12, "前景色の範囲を選択(&F)"},
};

// 6 and 7 differ only after the slash: opacity at 6, brightness at 7. The same order holds in each
// language, and swapping the two would label each command with the other's source.
constexpr TTextEntry kChineseSimplified[] = {
    {0, "选择(&S)"},
    {1, "全选(&A)"},
    {2, "取消选择(&D)"},
    {3, "反选(&I)"},
    {4, "扩展选区(&E)..."},
    {5, "收缩选区(&C)..."},
    {6, "创建选择层/不透明度(&O)"},
    {7, "创建选择层/亮度(&B)"},
    {8, "变换(&T)"},
    {9, "描绘选区边框(&B)..."},
    {10, "网格变换(&M)"},
    {11, "突出显示选区外部(&H)"},
    {12, "选择前景色范围(&F)"},
};

constexpr TTextEntry kChineseTraditional[] = {
    {0, "選取(&S)"},
    {1, "全選(&A)"},
    {2, "取消選取(&D)"},
    {3, "反轉選取範圍(&I)"},
    {4, "擴展選取範圍(&E)..."},
    {5, "收縮選取範圍(&C)..."},
    {6, "依圖層建立選取範圍/不透明度(&O)"},
    {7, "依圖層建立選取範圍/亮度(&B)"},
    {8, "變形(&T)"},
    {9, "繪製選取範圍邊框(&B)..."},
    {10, "網格變形(&M)"},
    {11, "醒目顯示選取範圍外部(&H)"},
    {12, "選取前景色範圍(&F)"},
};

constexpr TTextEntry kKorean[] = {
    {0, "선택(&S)"},
    {1, "모두 선택(&A)"},
    {2, "선택 해제(&D)"},
    {3, "선택 영역 반전(&I)"},
    {4, "선택 영역 확장(&E)..."},
    {5, "선택 영역 축소(&C)..."},
    {6, "레이어에서 선택 영역 만들기 / 불투명도(&O)"},
    {7, "레이어에서 선택 영역 만들기 / 밝기(&B)"},
    {8, "변형(&T)"},
    {9, "선택 영역 테두리 그리기(&B)..."},
    {10, "메시 변형(&M)"},
    {11, "선택 영역 바깥 강조 표시(&H)"},
    {12, "전경색 범위 선택(&F)"},
};

// Stops at 9. For 10 the lookup finds no Portuguese row and gives the English Mesh Transform(&M).
// The Spanish, German, French and Russian arrays end at the same id.
constexpr TTextEntry kPortuguese[] = {
    {0, "Selecionar(&S)"},
    {1, "Selecionar Tudo(&A)"},
    {2, "Desmarcar(&D)"},
    {3, "Inverter Seleção(&I)"},
    {4, "Expandir(&E)..."},
    {5, "Contrair(&C)..."},
    {6, "Criar Seleção a partir da Camada / Opacidade(&O)"},
    {7, "Criar Seleção a partir da Camada / Brilho(&B)"},
    {8, "Transformar(&T)"},
    {9, "Desenhar Borda da Seleção(&B)..."},
};

constexpr TTextEntry kSpanish[] = {
    {0, "Seleccionar(&S)"},
    {1, "Seleccionar todo(&A)"},
    {2, "Deseleccionar(&D)"},
    {3, "Invertir selección(&I)"},
    {4, "Expandir(&E)..."},
    {5, "Contraer(&C)..."},
    {6, "Crear selección a partir de la capa / Opacidad(&O)"},
    {7, "Crear selección a partir de la capa / Brillo(&B)"},
    {8, "Transformar(&T)"},
    {9, "Dibujar borde de la selección(&B)..."},
};

constexpr TTextEntry kGerman[] = {
    {0, "Auswahl(&S)"},
    {1, "Alles auswählen(&A)"},
    {2, "Auswahl aufheben(&D)"},
    {3, "Auswahl umkehren(&I)"},
    {4, "Auswahl erweitern(&E)..."},
    {5, "Auswahl verkleinern(&C)..."},
    {6, "Auswahl aus Ebene erstellen / Deckkraft(&O)"},
    {7, "Auswahl aus Ebene erstellen / Helligkeit(&B)"},
    {8, "Transformieren(&T)"},
    {9, "Auswahlrand zeichnen(&B)..."},
};

constexpr TTextEntry kFrench[] = {
    {0, "Sélection(&S)"},
    {1, "Tout sélectionner(&A)"},
    {2, "Désélectionner(&D)"},
    {3, "Inverser la sélection(&I)"},
    {4, "Étendre la sélection(&E)..."},
    {5, "Réduire la sélection(&C)..."},
    {6, "Créer une sélection d\u2019après un calque / Opacité(&O)"},
    {7, "Créer une sélection d\u2019après un calque / Luminosité(&B)"},
    {8, "Transformer(&T)"},
    {9, "Dessiner le contour de la sélection(&B)..."},
};

constexpr TTextEntry kRussian[] = {
    {0, "Выделить(&S)"},
    {1, "Выделить всё(&A)"},
    {2, "Снять выделение(&D)"},
    {3, "Инвертировать выделение(&I)"},
    {4, "Расширить выделение(&E)..."},
    {5, "Сжать выделение(&C)..."},
    {6, "Создать выделение из слоя / Непрозрачность(&O)"},
    {7, "Создать выделение из слоя / Яркость(&B)"},
    {8, "Трансформировать(&T)"},
    {9, "Нарисовать границу выделения(&B)..."},
};

// Each array is tied to its language by the key beside it, not by its place in the list. A line
// with the wrong pair would still compile and show one language's texts under another.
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

}  // namespace menu_select_table

// Returns a QString by value, so a text already handed out does not follow a later change of
// language; it has to be asked for again.
QString trMenuSelect(int id) { return LookupText(menu_select_table::kTable, id); }
