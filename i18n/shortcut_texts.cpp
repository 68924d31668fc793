/*
 * Gives the texts of the shortcut dialogs by id, in English, Japanese, both forms of Chinese and
 * Korean. trShortcut hands the id to LookupText, which searches the active language's section and
 * falls back on the English one. The five arrays have the same ids, 0 to 10.
 */
#include "i18n/panel_texts.h"

#include "i18n/text_table.h"

namespace shortcut_table {

// The European languages have no texts of their own here and show English.
constexpr TTextEntry kEnglish[] = {
    {0, "Shortcut Settings"},
    {1, "Enter the shortcut key"},
    {2, "The key exists already"},
    {3, "Prioritize to overwrite"},
    {4, "Edit"},
    {5, "Clear"},
    {6, "Initialize"},
    {7, "Action"},
    {8, "Shortcut"},
    {9, "Overwrite"},
    {10, "Restore default settings?"},
};

// Id 10 is worded more fully than in English: here, in both Chinese arrays and in Korean the
// question says that all shortcuts are reset.
constexpr TTextEntry kJapanese[] = {
    {0, "ショートカット設定"},
    {1, "ショートカットキーを入力してください"},
    {2, "このキーは既に使われています"},
    {3, "上書きを優先"},
    {4, "編集"},
    {5, "クリア"},
    {6, "初期化"},
    {7, "アクション"},
    {8, "ショートカット"},
    {9, "上書き"},
    {10, "全てのショートカットを初期化しますが、よろしいですか？"},
};

constexpr TTextEntry kChineseSimplified[] = {
    {0, "快捷键设定"},
    {1, "请输入快捷键"},
    {2, "该按键已存在"},
    {3, "优先覆盖"},
    {4, "编辑"},
    {5, "清除"},
    {6, "初始化"},
    {7, "操作"},
    {8, "快捷键"},
    {9, "覆盖"},
    {10, "将所有快捷键恢复为默认设置，确定吗？"},
};

constexpr TTextEntry kChineseTraditional[] = {
    {0, "快速鍵設定"},
    {1, "請輸入快速鍵"},
    {2, "該按鍵已存在"},
    {3, "優先覆寫"},
    {4, "編輯"},
    {5, "清除"},
    {6, "初始化"},
    {7, "動作"},
    {8, "快速鍵"},
    {9, "覆寫"},
    {10, "將所有快速鍵還原為預設設定，確定嗎？"},
};

constexpr TTextEntry kKorean[] = {
    {0, "단축키 설정"},
    {1, "단축키를 입력해 주십시오."},
    {2, "이미 존재하는 키입니다"},
    {3, "덮어쓰기 우선"},
    {4, "편집"},
    {5, "지우기"},
    {6, "초기화"},
    {7, "동작"},
    {8, "단축키"},
    {9, "덮어쓰기"},
    {10, "모든 단축키를 초기화합니다. 계속하시겠습니까?"},
};

// A language without a line here gets the English section for each id: with German active,
// trShortcut(9) gives "Overwrite". Adding a language takes an array and a line.
constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
    TextSection(LanguageManager::kJapanese, kJapanese),
    TextSection(LanguageManager::kChineseSimplified, kChineseSimplified),
    TextSection(LanguageManager::kChineseTraditional, kChineseTraditional),
    TextSection(LanguageManager::kKorean, kKorean),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace shortcut_table

QString trShortcut(int id) { return LookupText(shortcut_table::kTable, id); }
