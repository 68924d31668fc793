/*
 * Labels the Window menu's entries by id, in ten languages. Each language's rows form a section,
 * and trMenuWindow gives the table of sections and the id to LookupText. English, Japanese, both
 * Chinese arrays and Korean hold the same ids; the other five leave some out and rely on the
 * English fallback. A new id therefore needs its English row first, and translations can follow
 * one at a time.
 */
#include "i18n/menu_texts.h"

#include "i18n/text_table.h"

// 15 to 17 label no menu entry today.
namespace menu_window_table {

constexpr TTextEntry kEnglish[] = {
    {0, "Window(&W)"},
    {1, "Initialize(&I)..."},
    {2, "Show/Hide(&S)"},
    {3, "Color"},
    {4, "Brush Preview"},
    {5, "Brush Control"},
    {6, "Brush"},
    {7, "Navigator"},
    {8, "Layer"},
    {9, "Palette"},
    {10, "Status Bar"},
    {11, "Reference"},
    {13, "Brush Size"},
    {14, "New View of Canvas"},
    {15, "Styles"},
    {16, "Light UI"},
    {17, "Dark UI"},
    {18, "Color History"},
};

// 14 ends in dots here and in Portuguese but not in English. The dots belong to each text, and
// nothing here adds or strips them.
constexpr TTextEntry kJapanese[] = {
    {0, "ウィンドウ(&W)"},
    {1, "初期化(&I)..."},
    {2, "表示・非表示(&S)"},
    {3, "カラー"},
    {4, "ブラシプレビュー"},
    {5, "ブラシコントロール"},
    {6, "ブラシ"},
    {7, "ナビゲーター"},
    {8, "レイヤー"},
    {9, "パレット"},
    {10, "ステータスバー"},
    {11, "参照"},
    {13, "ブラシサイズ"},
    {14, "キャンバスの新規ビュー..."},
    {15, "スタイル"},
    {16, "ライトUI"},
    {17, "ダークUI"},
    {18, "カラー履歴"},
};

constexpr TTextEntry kChineseSimplified[] = {
    {0, "窗口(&W)"},
    {1, "初始化(&I)..."},
    {2, "显示 / 非显示(&S)"},
    {3, "颜色"},
    {4, "笔刷预览"},
    {5, "笔刷控制"},
    {6, "笔刷"},
    {7, "导航器"},
    {8, "图层"},
    {9, "调色板"},
    {10, "状态栏"},
    {11, "参考"},
    {13, "笔刷尺寸"},
    {14, "画布的新视图"},
    {15, "样式"},
    {16, "浅色UI"},
    {17, "深色UI"},
    {18, "颜色历史记录"},
};

constexpr TTextEntry kChineseTraditional[] = {
    {0, "視窗(&W)"},
    {1, "初始化(&I)..."},
    {2, "顯示/隱藏(&S)"},
    {3, "顏色"},
    {4, "筆刷預覽"},
    {5, "筆刷控制"},
    {6, "筆刷"},
    {7, "導覽器"},
    {8, "圖層"},
    {9, "調色盤"},
    {10, "狀態列"},
    {11, "參考"},
    {13, "筆刷尺寸"},
    {14, "畫布的新檢視"},
    {15, "樣式"},
    {16, "淺色UI"},
    {17, "深色UI"},
    {18, "顏色記錄"},
};

constexpr TTextEntry kKorean[] = {
    {0, "창(&W)"},
    {1, "초기화(&I)..."},
    {2, "표시/숨기기(&S)"},
    {3, "색"},
    {4, "브러시 미리보기"},
    {5, "브러시 컨트롤"},
    {6, "브러시"},
    {7, "내비게이터"},
    {8, "레이어"},
    {9, "팔레트"},
    {10, "상태 표시줄"},
    {11, "참조"},
    {13, "브러시 크기"},
    {14, "캔버스의 새 보기"},
    {15, "스타일"},
    {16, "라이트 UI"},
    {17, "다크 UI"},
    {18, "색 기록"},
};

// 16 and 17 have no row in this array or the four below, so they come out as Light UI and Dark UI.
constexpr TTextEntry kPortuguese[] = {
    {0, "Janela(&W)"},
    {1, "Inicializar(&I)..."},
    {2, "Mostrar/Ocultar(&S)"},
    {3, "Cor"},
    {4, "Pré-visualização do Pincel"},
    {5, "Controle do Pincel"},
    {6, "Pincel"},
    {7, "Navegador"},
    {8, "Camada"},
    {9, "Paleta"},
    {10, "Barra de Status"},
    {11, "Referência"},
    {13, "Tamanho do Pincel"},
    {14, "Nova visão da tela..."},
    {15, "Estilos"},
    {18, "Histórico de Cores"},
};

// Without a row, 3 comes from English as Color, which is also the Spanish word. 11, 13 and 14 have
// no such match, so 13 shows the English Brush Size.
constexpr TTextEntry kSpanish[] = {
    {0, "Ventana(&W)"},
    {1, "Inicializar(&I)..."},
    {2, "Mostrar/Ocultar(&S)"},
    {4, "Vista previa del pincel"},
    {5, "Control del pincel"},
    {6, "Pincel"},
    {7, "Navegador"},
    {8, "Capa"},
    {9, "Paleta"},
    {10, "Barra de estado"},
    {15, "Estilos"},
    {18, "Historial de colores"},
};

// 7 and 9 are left to English, whose Navigator and Palette are spelled the same in German.
constexpr TTextEntry kGerman[] = {
    {0, "Fenster(&W)"},
    {1, "Initialisieren(&I)..."},
    {2, "Einblenden/Ausblenden(&S)"},
    {3, "Farbe"},
    {4, "Pinselprüfung "},
    {5, "Pinselsteuerung"},
    {6, "Pinsel"},
    {8, "Ebene"},
    {10, "Statusleiste"},
    {15, "Stile"},
    {18, "Farbhistorie"},
};

// 9 is left to English, as Palette is the same word in French. The apostrophe in 10 is the plain
// ASCII one, which needs no escape inside double quotes.
constexpr TTextEntry kFrench[] = {
    {0, "Fenêtre(&W)"},
    {1, "Initialiser(&I)..."},
    {2, "Afficher/Masquer(&S)"},
    {3, "Couleur"},
    {4, "Aperçu de la brosse"},
    {5, "Contrôle de la brosse"},
    {6, "Brosse"},
    {7, "Navigateur"},
    {8, "Calque"},
    {10, "Barre d'état"},
    {15, "modes"},
    {18, "Historique des couleurs"},
};

// The fullest of the five shorter arrays from 0 to 11, with no gap there; after that it has only
// 15 and 18.
constexpr TTextEntry kRussian[] = {
    {0, "Окно(&W)"},
    {1, "Сбросить(&I)..."},
    {2, "Показать/Скрыть(&S)"},
    {3, "Цвет"},
    {4, "Предпросмотр кисти"},
    {5, "Управление кистью"},
    {6, "Кисть"},
    {7, "Навигатор"},
    {8, "Слой"},
    {9, "Палитра"},
    {10, "Строка состояния"},
    {11, "Референс"},
    {15, "Стили"},
    {18, "История цветов"},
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

}  // namespace menu_window_table

// The namespace has to be named: the function stands outside it, and each menu's own namespace has
// a kTable.
QString trMenuWindow(int id) { return LookupText(menu_window_table::kTable, id); }
