/*
 * Looks up the texts of the Help menu by id, in ten languages. Five languages carry the full set
 * of ten rows, and the other five only the row for id 0. trMenuHelp passes the whole table to
 * LookupText, whose fallback to English covers the rows a language lacks.
 */
#include "i18n/menu_texts.h"

#include "i18n/text_table.h"

namespace menu_help_table {

// Unlike in the other menu tables, id 0 is a command here and not the menu's title. Ids are keys,
// not positions: 8, 9 and 11 to 199 are unused, and 200 sits in the tenth row, at index 9.
constexpr TTextEntry kEnglish[] = {
    {0, "Open Config Folder(&C)..."},
    {1, "Restore Preset Brushes..."},
    {2, "Optimize with Multi-Thread Processing"},
    {3, "Brush Processing is Done in a Separate Thread."},
    {4, "Optimizing Brush Display Updates"},
    {5, "Fast Saving of KVP Files"},
    {6, "Initialize Data"},
    {7, "Initializing Gradients..."},
    {10, "Use Inkthistle (free version) Settings..."},
    {200, "Official Website..."},
};

constexpr TTextEntry kJapanese[] = {
    {0, "設定フォルダを開く(&C)..."},
    {1, "プリセットブラシを復元..."},
    {2, "マルチスレッド処理で最適化"},
    {3, "ブラシ処理を別スレッドで行う"},
    {4, "ブラシ表示更新の最適化"},
    {5, "KVPファイルの高速保存"},
    {6, "データの初期化"},
    {7, "グラデーションの初期化..."},
    {10, "Inkthistle (無料版) の設定を使用..."},
    {200, "公式サイト..."},
};

constexpr TTextEntry kChineseSimplified[] = {
    {0, "打开设定文件夹(&C)..."},
    {1, "恢复预设笔刷..."},
    {2, "使用多线程处理优化"},
    {3, "笔刷座标"},
    {4, "优化笔刷显示更新"},
    {5, "快速保存KVP文件"},
    {6, "初始化数据"},
    {7, "初始化渐变..."},
    {10, "使用Inkthistle (免费版) 设定..."},
    {200, "官方网站..."},
};

constexpr TTextEntry kChineseTraditional[] = {
    {0, "開啟設定資料夾(&C)..."},
    {1, "還原預設筆刷..."},
    {2, "使用多執行緒處理最佳化"},
    {3, "筆刷座標"},
    {4, "最佳化筆刷顯示更新"},
    {5, "快速儲存KVP檔案"},
    {6, "初始化資料"},
    {7, "初始化漸層..."},
    {10, "使用Inkthistle (免費版) 設定..."},
    {200, "官方網站..."},
};

constexpr TTextEntry kKorean[] = {
    {0, "설정 폴더 열기(&C)..."},
    {1, "프리셋 브러시 복원..."},
    {2, "멀티스레드 처리로 최적화"},
    {3, "브러시 처리를 별도 스레드에서 실행"},
    {4, "브러시 표시 업데이트 최적화"},
    {5, "KVP 파일 고속 저장"},
    {6, "데이터 초기화"},
    {7, "그라데이션 초기화..."},
    {10, "Inkthistle (무료 버전) 설정 사용..."},
    {200, "공식 웹사이트..."},
};

// With just this row, id 1 comes out as the English "Restore Preset Brushes...", as it does for
// the four languages below.
constexpr TTextEntry kPortuguese[] = {
    {0, "Abrir Pasta de Configurações(&C)..."},
};

constexpr TTextEntry kSpanish[] = {
    {0, "Abrir carpeta de configuración(&C)..."},
};

constexpr TTextEntry kGerman[] = {
    {0, "Konfigurationsordner öffnen(&C)..."},
};

constexpr TTextEntry kFrench[] = {
    {0, "Ouvrir le dossier de configuration(&C)..."},
};

constexpr TTextEntry kRussian[] = {
    {0, "Открыть папку с настройками(&C)..."},
};

// There is no section for hiragana, so that choice has no texts of its own in this menu.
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

// constexpr has the compiler build the table, so a section that is not a constant expression stops
// the build.
constexpr TTextTable kTable = TextTable(kSections);

}  // namespace menu_help_table

QString trMenuHelp(int id) { return LookupText(menu_help_table::kTable, id); }
