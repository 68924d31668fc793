/*
 * Supplies the Snap menu's texts in ten languages, keyed by id. trMenuSnap sends the id and the
 * combined table to LookupText. The arrays are filled to different depths: five go up to id 15,
 * the other five stop at 8. A gap inside an array is as valid as a short array, since each row
 * carries its own id.
 */
#include "i18n/menu_texts.h"

#include "i18n/text_table.h"

namespace menu_snap_table {

// 11 is unused in each language. C belongs to 3 and R to 5, so the circle and curve items take E
// and K. Text 12 has neither a mnemonic nor dots in any language; as it also serves as a layer
// name, an & added to it would go into that name.
constexpr TTextEntry kEnglish[] = {
    {0, "Snap(&N)"},
    {1, "Off(&O)"},
    {2, "Parallel(&P)"},
    {3, "Crisscross(&C)"},
    {4, "Vanishing Point(&V)"},
    {5, "Radial(&R)"},
    {6, "Circle(&E)"},
    {7, "Curve(&K)"},
    {8, "Save Snap(&S)..."},
    {9, "Draw Curve"},
    {10, "Draw Curve (Fade In/Out)"},
    {12, "3D Perspective"},
    {13, "Add 3D Perspective"},
    {14, "Snap Settings"},
    {15, "Grid(&G)"},
};

constexpr TTextEntry kJapanese[] = {
    {0, "スナップ(&N)"},
    {1, "オフ(&O)"},
    {2, "平行線(&P)"},
    {3, "交差線(&C)"},
    {4, "消失点(&V)"},
    {5, "放射線(&R)"},
    {6, "同心円(&E)"},
    {7, "曲線(&K)"},
    {8, "スナップを保存(&S)..."},
    {9, "曲線を描画"},
    {10, "曲線を描画 (入り抜き)"},
    {12, "3Dパース"},
    {13, "3Dパースを追加"},
    {14, "スナップ設定"},
    {15, "グリッド(&G)"},
};

// 6 and 7 have no mnemonic here, unlike the English rows. The full-width brackets at 10 are part
// of the wording; the brackets around a mnemonic are ASCII.
constexpr TTextEntry kChineseSimplified[] = {
    {0, "辅助尺(&N)"},
    {1, "关闭(&O)"},
    {2, "平行(&P)"},
    {3, "十字交叉(&C)"},
    {4, "消失点(&V)"},
    {5, "放射(&R)"},
    {6, "同心圆"},
    {7, "曲线"},
    {8, "保存辅助尺(&S)..."},
    {9, "曲线描绘"},
    {10, "曲线描绘（淡入淡出）"},
    {12, "3D透视"},
    {13, "添加3D透视"},
    {14, "辅助尺设定"},
    {15, "网格(&G)"},
};

constexpr TTextEntry kChineseTraditional[] = {
    {0, "輔助尺(&N)"},
    {1, "關閉(&O)"},
    {2, "平行(&P)"},
    {3, "十字交叉(&C)"},
    {4, "消失點(&V)"},
    {5, "放射(&R)"},
    {6, "同心圓"},
    {7, "曲線"},
    {8, "儲存輔助尺(&S)..."},
    {9, "繪製曲線"},
    {10, "繪製曲線(起筆/收筆)"},
    {12, "3D透視"},
    {13, "新增3D透視"},
    {14, "輔助尺設定"},
    {15, "格線(&G)"},
};

// No text for 1: it shows the English one.
constexpr TTextEntry kKorean[] = {
    {0, "스냅(&N)"},
    {2, "평행 스냅(&P)"},
    {3, "평행 스냅(&C)"},
    {4, "소실점(&V)"},
    {5, "방사형(&R)"},
    {6, "동심원"},
    {7, "곡선"},
    {8, "스냅 저장(&S)..."},
    {9, "곡선 그리기"},
    {10, "곡선 그리기 (페이드 인/아웃)"},
    {12, "3D 퍼스"},
    {13, "3D 퍼스 추가"},
    {14, "스냅 설정"},
    {15, "그리드(&G)"},
};

// No row for 5, so the radial item shows the English Radial(&R) among Portuguese ones. The Spanish
// and French arrays have the same gap.
constexpr TTextEntry kPortuguese[] = {
    {0, "Régua de Ajuste(&N)"},
    {1, "Desativar(&O)"},
    {2, "Paralela(&P)"},
    {3, "Cruzada(&C)"},
    {4, "Ponto de Fuga(&V)"},
    {6, "Círculo"},
    {7, "Curva"},
    {8, "Gravar instantâneo(&S)..."},
};

constexpr TTextEntry kSpanish[] = {
    {0, "Regla de ajuste(&N)"},
    {1, "Desativar(&O)"},
    {2, "Paralela(&P)"},
    {3, "Cruzada(&C)"},
    {4, "Ponto de Fuga(&V)"},
    {6, "Círculo(&E)"},
    {7, "Curva(&K)"},
    {8, "Gravar instantâneo(&S)..."},
};

// Runs to 8 without a gap, so 9 and up fall back to English, for example 14 to Snap Settings.
constexpr TTextEntry kGerman[] = {
    {0, "Hilfslinien(&N)"},
    {1, "Aus(&O)"},
    {2, "Parallel(&P)"},
    {3, "Kreuzlinien(&C)"},
    {4, "Fluchtpunkt(&V)"},
    {5, "Radial(&R)"},
    {6, "Snap, Kreis"},
    {7, "Kurve"},
    {8, "Hilfslinie speichern(&S)..."},
};

constexpr TTextEntry kFrench[] = {
    {0, "Règle magnétique(&N)"},
    {1, "Désactivée(&O)"},
    {2, "Parallèle(&P)"},
    {3, "Croisée(&C)"},
    {4, "Point de fuite(&V)"},
    {6, "Magnétisme cercle"},
    {7, "Courbe"},
    {8, "Enregistrer la règle(&S)..."},
};

constexpr TTextEntry kRussian[] = {
    {0, "Привязка(&N)"},
    {1, "Отключить(&O)"},
    {2, "Параллельная(&P)"},
    {3, "Перекрёстная(&C)"},
    {4, "Точка схода(&V)"},
    {5, "Радиальная(&R)"},
    {6, "Круг"},
    {7, "Кривая"},
    {8, "Сохранить привязку(&S)..."},
};

// kTable is built from this array, and this one from the arrays above, so the three layers have to
// be declared in that order.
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

}  // namespace menu_snap_table

// Text 12 also names a newly added 3D perspective layer.
QString trMenuSnap(int id) { return LookupText(menu_snap_table::kTable, id); }
