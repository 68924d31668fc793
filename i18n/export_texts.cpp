#include "i18n/export_texts.h"

#include "i18n/text_table.h"

namespace save_settings_table {

// "24-bit PNG" is the same literal in every language.
constexpr TTextEntry kEnglish[] = {
    {0, "Save Settings"},
    {1, "Transparent PNG"},
    {2, "24-bit PNG"},
    {3, "Quality"},
    {4, "JPEG format deteriorates."},
    {5, "If you want to save a file with high quality, we recommend saving as a PNG."},
    {14, "Grayscale PNG"},
};

constexpr TTextEntry kJapanese[] = {
    {0, "保存設定"},
    {1, "透過PNG"},
    {2, "24-bit PNG"},
    {3, "画質"},
    {4, "JPEG形式は、劣化の伴うフォーマットです"},
    {5, "高画質で保存したい場合は、PNG形式での保存をおすすめします。"},
    {14, "グレースケールPNG"},
};

constexpr TTextEntry kChineseSimplified[] = {
    {0, "保存设定"},
    {1, "透明PNG"},
    {2, "24-bit PNG"},
    {3, "质量"},
    {4, "JPEG格式会导致画质劣化。"},
    {5, "如果想以高画质保存文件，建议保存为PNG格式。"},
    {14, "灰度PNG"},
};

constexpr TTextEntry kChineseTraditional[] = {
    {0, "儲存設定"},
    {1, "透明PNG"},
    {2, "24-bit PNG"},
    {3, "品質"},
    {4, "JPEG格式會導致畫質劣化。"},
    {5, "如果想以高畫質儲存檔案，建議儲存為PNG格式。"},
    {14, "灰階PNG"},
};

constexpr TTextEntry kKorean[] = {
    {0, "저장 설정"},
    {1, "투명 PNG"},
    {2, "24-bit PNG"},
    {3, "품질"},
    {4, "JPEG 형식은 화질이 저하됩니다."},
    {5, "고화질로 저장하려면 PNG 형식으로 저장하는 것을 권장합니다."},
    {14, "그레이스케일 PNG"},
};

constexpr TTextEntry kPortuguese[] = {
    {0, "Configurações de Salvamento"},
    {1, "PNG Transparente"},
    {2, "24-bit PNG"},
    {3, "Qualidade"},
    {4, "O formato JPEG perde qualidade."},
    {5, "Se você deseja salvar um arquivo em alta qualidade, recomendamos salvar como PNG."},
};

constexpr TTextEntry kSpanish[] = {
    {0, "Configuración de guardado"},
    {1, "PNG transparente"},
    {2, "24-bit PNG"},
    {3, "Calidad"},
    {4, "El formato JPEG se deteriorará."},
    {5, "Si quieres guardar un archivo en alta calidad, recomendamos el formato PNG."},
};

// 4 and 5 are Spanish sentences here, as the program has them.
constexpr TTextEntry kGerman[] = {
    {0, "Speichereinstellungen"},
    {1, "Transparentes PNG"},
    {2, "24-bit PNG"},
    {3, "Qualität"},
    {4, "El formato JPEG se deteriora."},
    {5, "Si quieres guardar un archivo en alta calidad, te recomendamos el formato PNG."},
};

// 4 and 5 are German sentences here, as the program has them.
constexpr TTextEntry kFrench[] = {
    {0, "Paramètres d\u2019enregistrement"},
    {1, "Transparent PNG"},
    {2, "24-bit PNG"},
    {3, "Qualité"},
    {4, "JPEG-Format erleidet Qualitätsverlust."},
    {5, "Wenn Sie die Datei in hoher Qualität speichern möchten, empfehlen wir das PNG-Format."},
};

constexpr TTextEntry kRussian[] = {
    {0, "Параметры сохранения"},
    {1, "Прозрачный PNG"},
    {2, "24-bit PNG"},
    {3, "Качество"},
    {4, "Формат JPEG ухудшает качество."},
    {5, "Если вы хотите сохранить файл в высоком качестве, рекомендуем формат PNG."},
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

}  // namespace save_settings_table

namespace rasterize_table {

// 6-8 name the comic guide's lines; 20-23 the area choices.
constexpr TTextEntry kEnglish[] = {
    {0, "Rasterize Option"},
    {1, "Output"},
    {2, "Color (32bpp)"},
    {3, "Grayscale (8bpp)"},
    {4, "Force black or white as a layer color"},
    {5, "Rasterize Area"},
    {6, "Finish Line"},
    {7, "Bleed"},
    {8, "Trim Marks"},
    {9, "Exclude Text Layers"},
    {10, "Monochrome (1bpp)"},
    {11, "Do not apply Halftoning"},
    {20, "Canvas"},
    {21, "Extended to Tombo"},
    {22, "Outer Frame"},
    {23, "Inner Frame"},
};

constexpr TTextEntry kJapanese[] = {
    {0, "ラスタライズオプション"},
    {1, "出力"},
    {2, "カラー (32bpp)"},
    {3, "グレースケール (8bpp)"},
    {4, "レイヤーの色を黒または白に強制"},
    {5, "ラスタライズ範囲"},
    {6, "仕上がり線"},
    {7, "裁ち落とし"},
    {8, "トンボ"},
    {9, "テキストレイヤーを除外"},
    {10, "モノクロ (1bpp)"},
    {11, "ハーフトーンを適用しない"},
    {20, "キャンバス"},
    {21, "トンボまで拡張"},
    {22, "外枠"},
    {23, "内枠"},
};

constexpr TTextEntry kChineseSimplified[] = {
    {0, "栅格化选项"},
    {1, "输出"},
    {2, "彩色 (32bpp)"},
    {3, "灰度 (8bpp)"},
    {4, "强制将图层颜色设为黑色或白色"},
    {5, "栅格化范围"},
    {6, "完成线"},
    {7, "出血框"},
    {8, "裁切标记"},
    {9, "排除文字图层"},
    {10, "黑白(1bpp)"},
    {11, "不应用半色调"},
    {20, "画布"},
    {21, "扩展到裁切标记"},
    {22, "外框"},
    {23, "内框"},
};

constexpr TTextEntry kChineseTraditional[] = {
    {0, "點陣化選項"},
    {1, "輸出"},
    {2, "彩色 (32bpp)"},
    {3, "灰階 (8bpp)"},
    {4, "強制將圖層顏色設為黑色或白色"},
    {5, "點陣化範圍"},
    {6, "完成線"},
    {7, "出血框"},
    {8, "裁切標記"},
    {9, "排除文字圖層"},
    {10, "黑白 (1bpp)"},
    {11, "不套用半色調"},
    {20, "畫布"},
    {21, "擴展到裁切標記"},
    {22, "外框"},
    {23, "內框"},
};

constexpr TTextEntry kKorean[] = {
    {0, "래스터화 옵션"},
    {1, "출력"},
    {2, "컬러 (32bpp)"},
    {3, "그레이스케일 (8bpp)"},
    {4, "레이어 색을 검정 또는 흰색으로 강제 지정"},
    {5, "래스터화 영역"},
    {6, "완성선"},
    {7, "재단 여백"},
    {8, "돔보 마크"},
    {9, "텍스트 레이어 제외"},
    {10, "흑백 (1bpp)"},
    {11, "하프톤 적용 안 함"},
    {20, "캔버스"},
    {21, "돔보 마크까지 확장"},
    {22, "바깥쪽 프레임"},
    {23, "안쪽 프레임"},
};

constexpr TTextEntry kPortuguese[] = {
    {0, "Opção de Rasterização"},
    {1, "Saída"},
    {2, "Cor (32 bpp)"},
    {3, "Escala de cinzas (8bpp)"},
    {4, "Forçar preto ou branco como cor da camada"},
    {5, "Área de Rasterização"},
    {6, "Linha de Acabamento"},
    {7, "Sangria"},
    {8, "Marcas de Corte"},
};

constexpr TTextEntry kSpanish[] = {
    {0, "Opción de rasterización"},
    {1, "Salida"},
    {2, "Color (32 bpp)"},
    {3, "Escala de grises (8 bpp)"},
    {4, "Forzar negro o blanco como color de capa"},
    {5, "Rasterizar área "},
    {6, "Línea de acabado"},
    {7, "Sangrado"},
    {8, "Marcas de corte"},
};

constexpr TTextEntry kGerman[] = {
    {0, "Optionen zum Rastern"},
    {1, "Ausgabe"},
    {2, "Farbe (32bpp)"},
    {3, "Graustufen (8bpp)"},
    {4, "Schwarz oder Weiß als Ebenenfarbe erzwingen"},
    {5, "Bereich zum Rastern"},
    {6, "Endformatlinie"},
    {7, "Beschnitt"},
    {8, "Schnittmarken"},
};

constexpr TTextEntry kFrench[] = {
    {0, "Options de pixellisation"},
    {1, "Sortie"},
    {2, "Couleur (32bbp)"},
    {3, "Niveaux de gris (8bbp)"},
    {4, "Forcer le noir ou le blanc comme couleur du calque"},
    {5, "Zone de pixellisation"},
    {6, "Ligne de finition"},
    {7, "Fond perdu"},
    {8, "Traits de coupe"},
};

constexpr TTextEntry kRussian[] = {
    {0, "Параметры растеризации"},
    {1, "Вывод"},
    {2, "Цвет (32bpp)"},
    {3, "Оттенки серого (8bpp)"},
    {4, "Принудительно использовать чёрный или белый как цвет слоя"},
    {5, "Область растеризации"},
    {6, "Линия обреза"},
    {7, "Вылет"},
    {8, "Метки обреза"},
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

}  // namespace rasterize_table

QString trSaveSettings(int id) { return LookupText(save_settings_table::kTable, id); }
QString trRasterize(int id) { return LookupText(rasterize_table::kTable, id); }
