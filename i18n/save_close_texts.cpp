/*
 * Gives the texts of the save, export and close questions by id, in ten languages of uneven
 * coverage. English holds each id in use, Japanese and the other East Asian languages leave off
 * the last ones, and the European translations have just four. LookupText fills these holes with
 * the English text, so a dialog can mix languages. The enum in the header names some of the ids,
 * so a row's number and its constant have to change together.
 */
#include "i18n/save_close_texts.h"

#include "i18n/text_table.h"

namespace save_close_table {

// The full set, which the other languages fall back on; a row removed here leaves its id without a
// text wherever no translation has it. There is no id 1. In 6 and 13 the text is split over two
// literals that the compiler joins, and the space at the end of the first half keeps the words
// apart. The ids 29 to 39 make up a single question: 29 opens it, items from 30 to 38 follow and
// 39 asks whether to go on.
constexpr TTextEntry kEnglish[] = {
    {0, "Save data before closing?"},
    {2, "Save Image"},
    {3, "Failed to save\n\n(There is a possibility to be saved under a different name)"},
    {4, "Layers cannot be saved with this format. Do you want to proceed?"},
    {5, "Memory Error (lack of memory).\nThere is a possibility the image is too large."},
    {6, "Saving as this file type will flatter the layers in this image. Draft layer contents will not be displayed. "
        "Would you like to continue? "},
    {7, "Apply transformation?"},
    {8, "Export Image (CMYK format PSD)"},
    {9, "Please activate \"CMYK Soft Proof\" from the \"View\" menu and perform CMYK preview"},
    {10, "Delete Cropped Area?"},
    {11, "Layer data is missing"},
    {12, "Import an image as a new layer"},
    {13, "The text layer will be rasterized, is that correct?\n\n(To save the text layer in a re-editable state, "
         "please save it in KVP format)"},
    {14, "Does it apply to hidden layers?"},
    {15, "Export Image (APNG)"},
    {16, "Export Image (Animated GIF)"},
    {17, "The width and height must be within 256 px"},
    {18, "Export Image (ICO)"},
    {19, "Overwrite?"},
    {20, "An item named \"%1\" already exists at this location. Do you want to overwrite it?"},
    {21, "Saving Time-lapse File"},
    {22, "Finished Time-lapse Recording.\n\nConvert Timelapse File (APNG) to Animated GIF?"},
    {23, "frames"},
    {24, "sec"},
    {25, "Source File"},
    {26, "Main memory is under pressure. Memory was released in emergency processing. Please save again."},
    // Our own captions of the Base64 PNG and MP4 exports: English in every language.
    {27, "Export Image (Base64 PNG)"},
    {28, "Export Image (MP4)"},
    // Our own texts of the layered PSD save's question: English in every language.
    {29, "The PSD file will not keep everything in this image:"},
    {30, "Mask and stencil layers that cannot become the layer mask of one layer (left out)"},
    {31, "Text layers (rasterized)"},
    {32, "Vector and 3D layers (rasterized)"},
    {33, "Pen layers (rasterized, without their strokes)"},
    {34, "16-bit layers (left out; only the merged image shows them)"},
    {35, "64-bit layers (reduced to 8 bits per channel)"},
    {36, "Adjustment layers (left out; only the merged image shows them)"},
    {37, "Comic frames (merged into their layers)"},
    {38, "Edge effects (only the merged image shows them)"},
    {39, "Do you want to proceed?\n\n(To keep everything, save it in KVP format)"},
};

// The rows end at 26, so the later export captions and the PSD question appear in English. Line
// breaks belong to the texts: \n\n in 3, 13 and 22 sets the second part off as a paragraph of its
// own.
constexpr TTextEntry kJapanese[] = {
    {0, "閉じる前にデータを保存しますか？"},
    {2, "画像を保存"},
    {3, "保存に失敗しました\n\n(別名で保存できる可能性があります)"},
    {4, "この形式ではレイヤーを保存できません。続行しますか？"},
    {5, "保存に必要なメモリが不足しています。\n画像が大きすぎる可能性があります。"},
    {6, "このファイル形式で保存すると、画像のレイヤーは統合されます。下書きレイヤーの内容は表示されません。続行しますか？ "},
    {7, "変形を適用しますか？"},
    {8, "画像のエクスポート (CMYK形式PSD)"},
    {9, "「表示」メニューからCMYKソフトプルーフを有効にし、CMYKプレビューを行ってください"},
    {10, "トリミング範囲外の領域を削除しますか？"},
    {11, "レイヤーデータが欠落しています"},
    {12, "画像を新規レイヤーとして読み込む"},
    {13, "テキストレイヤーはラスタライズされますが、よろしいですか？\n\n(テキストレイヤーを再編集可能な状態で保存するには、KVP形式で保存してください)"},
    {14, "非表示レイヤーにも適用しますか？"},
    {15, "画像のエクスポート (APNG)"},
    {16, "画像のエクスポート (アニメーションGIF)"},
    {17, "幅と高さを 256px 以内にする必要があります"},
    {18, "画像のエクスポート (ICO)"},
    {19, "上書きしますか？"},
    {20, "\"%1\"という名前のファイルは既に同じパスに存在しています。上書きしますか？"},
    {21, "タイムラプスファイルの保存"},
    {22, "タイムラプスの記録を終了しました。\n\nタイムラプスファイル (APNG) をアニメーションGIFに変換しますか？"},
    {23, "フレーム"},
    {24, "秒"},
    {25, "元ファイル"},
    {26, "メインメモリが逼迫しています。緊急処理でメモリを解放しました。もう一度保存してください。"},
};

// The rows end at 25. Id 26, the notice about memory released in an emergency, therefore appears
// in English here, in Traditional Chinese and in Korean. Id 3 says just that saving failed and
// leaves out the English hint about trying another name.
constexpr TTextEntry kChineseSimplified[] = {
    {0, "关闭前要保存数据吗？"},
    {2, "保存图像"},
    {3, "保存失败"},
    {4, "此格式无法保存图层。要继续吗？"},
    {5, "保存所需空间不足"},
    {6, "以此文件类型保存将合并图像中的图层。草稿图层的内容将不会显示。要继续吗？ "},
    {7, "要应用变形吗？"},
    {8, "导出图像 (CMYK格式PSD)"},
    {9, "请从「视图」菜单中启用CMYK软打样，并进行CMYK预览"},
    {10, "要删除裁剪掉的区域吗？"},
    {11, "图层数据缺失"},
    {12, "将图像导入为新图层"},
    {13, "文字图层将被栅格化，确定吗？ \n\n(如需以可再次编辑的状态保存文字图层，请保存为KVP格式)"},
    {14, "也应用于隐藏的图层吗？"},
    {15, "导出图像 (APNG)"},
    {16, "导出图像 (GIF动画)"},
    {17, "宽高设定需在256px以内"},
    {18, "导出图像 (ICO)"},
    {19, "要覆盖吗？"},
    {20, "名为\"%1\"的文件已存在于此位置。要覆盖吗？"},
    {21, "保存延时摄影文件"},
    {22, "延时摄影录制已结束。\n\n要将延时摄影文件 (APNG) 转换为GIF动画吗？"},
    {23, "帧"},
    {24, "秒"},
    {25, "源文件"},
};

// A translation of 20 has to keep the %1, which marks the place of the file's name; without it the
// question would not say which file is about to be overwritten. The word order around it is free,
// and the quotation marks belong to the text.
constexpr TTextEntry kChineseTraditional[] = {
    {0, "關閉前要儲存資料嗎？"},
    {2, "儲存圖像"},
    {3, "儲存失敗"},
    {4, "此格式無法儲存圖層。要繼續嗎？"},
    {5, "記憶體不足，無法儲存"},
    {6, "以此檔案類型儲存將合併圖像中的圖層。草稿圖層的內容將不會顯示。要繼續嗎？ "},
    {7, "要套用變形嗎？"},
    {8, "匯出圖像 (CMYK格式PSD)"},
    {9, "請從「檢視」選單中啟用CMYK軟打樣，並執行CMYK預覽"},
    {10, "要刪除裁切掉的區域嗎？"},
    {11, "圖層資料遺失"},
    {12, "將圖像匯入為新圖層"},
    {13, "文字圖層將被點陣化，確定嗎？\n\n(如需以可再次編輯的狀態儲存文字圖層，請儲存為KVP格式)"},
    {14, "也套用於隱藏的圖層嗎？"},
    {15, "匯出圖像 (APNG)"},
    {16, "匯出圖像 (GIF動畫)"},
    {17, "寬度和高度必須在256px以內"},
    {18, "匯出圖像 (ICO)"},
    {19, "要覆寫嗎？"},
    {20, "名為\"%1\"的檔案已存在於此位置。要覆寫嗎？"},
    {21, "儲存縮時攝影檔案"},
    {22, "縮時攝影錄製已結束。\n\n要將縮時攝影檔案 (APNG) 轉換為GIF動畫嗎？"},
    {23, "幀"},
    {24, "秒"},
    {25, "來源檔案"},
};

// Id 5 is a single paragraph here, while English and Japanese break it after the first sentence,
// so a caller can't count on a fixed number of lines in a text.
constexpr TTextEntry kKorean[] = {
    {0, "닫기 전에 데이터를 저장하시겠습니까?"},
    {2, "이미지 저장"},
    {3, "저장에 실패했습니다.\n\n(다른 이름으로 저장 가능할 수도 있습니다.)"},
    {4, "이 형식으로는 레이어를 저장할 수 없습니다. 계속하시겠습니까?"},
    {5, "저장에 필요한 메모리가 부족합니다. 이미지가 너무 커서 문제가 되었을 수도 있습니다."},
    {6, "이 파일 형식으로 저장하면 이미지의 레이어가 병합됩니다. 밑그림 레이어의 내용은 표시되지 않습니다. 계속하시겠습니까? "},
    {7, "변형을 적용하시겠습니까?"},
    {8, "이미지 내보내기 (CMYK 형식 PSD)"},
    {9, "\"보기\" 메뉴에서 CMYK 소프트 프루프를 활성화하고, CMYK 미리보기를 실행하십시오."},
    {10, "트리밍된 영역을 삭제하시겠습니까?"},
    {11, "레이어 데이터가 누락되었습니다"},
    {12, "이미지를 새 레이어로 가져오기"},
    {13, "텍스트 레이어가 래스터화됩니다. 괜찮으시겠습니까? \n\n(텍스트 레이어를 다시 편집 가능한 상태로 저장하려면 KVP 형식으로 저장하십시오.)"},
    {14, "숨겨진 레이어에도 적용하시겠습니까?"},
    {15, "이미지 내보내기 (APNG)"},
    {16, "이미지 내보내기 (애니메이션 GIF)"},
    {17, "너비와 높이는 256px 이내여야 합니다"},
    {18, "이미지 내보내기 (ICO)"},
    {19, "덮어쓰시겠습니까?"},
    {20, "이름이 \"%1\"인 파일이 이미 존재합니다. 덮어쓰시겠습니까?"},
    {21, "타임랩스 파일 저장"},
    {22, "타임랩스 기록을 마쳤습니다.\n\n타임랩스 파일 (APNG)을 애니메이션 GIF로 변환하시겠습니까?"},
    {23, "프레임"},
    {24, "초"},
    {25, "원본 파일"},
};

// The closing question, the save title, the failure message and the warning about layers are
// translated, as in Spanish, German, French and Russian. For the rest these languages show
// English: trSaveClose(7) gives "Apply transformation?" under a Portuguese interface.
constexpr TTextEntry kPortuguese[] = {
    {0, "Salvar os dados antes de fechar?"},
    {2, "Salvar Imagem"},
    {3, "Falha ao Salvar"},
    {4, "Não é possível salvar as camadas neste formato. Deseja continuar?"},
};

constexpr TTextEntry kSpanish[] = {
    {0, "¿Guardar los datos antes de cerrar?"},
    {2, "Guardar imagen"},
    {3, "No se pudo guardar"},
    {4, "No se pueden guardar las capas en este formato. ¿Desea continuar?"},
};

// 0: the question asks to save before closing (its Yes saves).
constexpr TTextEntry kGerman[] = {
    {0, "Daten vor dem Schließen speichern?"},
    {2, "Bild speichern"},
    {3, "Speichern fehlgeschlagen"},
    {4, "Ebenen können in diesem Format nicht gespeichert werden. Möchten Sie fortfahren?"},
};

constexpr TTextEntry kFrench[] = {
    {0, "Voulez-vous enregistrer les données avant de quitter"},
    {2, "Enregistrer l\u2019image"},
    {3, "Impossible d'enregistrer"},
    {4, "Les calques ne peuvent pas être enregistrés dans ce format. Voulez-vous continuer ?"},
};

constexpr TTextEntry kRussian[] = {
    {0, "Сохранить данные перед закрытием?"},
    {2, "Сохранить изображение"},
    {3, "Не удалось сохранить"},
    {4, "Слои нельзя сохранить в этом формате. Продолжить?"},
};

// The arrays differ in length, from 4 rows to 39, and no count is written by hand, so a
// translation can grow by adding rows to its array alone. Each array has to stand beside the
// constant of its own language, because the compiler accepts any pairing.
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

// Being constexpr, the table is built at compile time and is complete before any start-up code
// runs.
constexpr TTextTable kTable = TextTable(kSections);

}  // namespace save_close_table

// An id is the sole input, so placeholders come back unfilled: trSaveClose(20) still contains %1,
// and the caller has to put the name in.
QString trSaveClose(int id) { return LookupText(save_close_table::kTable, id); }
