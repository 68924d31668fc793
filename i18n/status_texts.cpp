/*
 * Turns a small integer id into a word or hint for layers, shapes and tools. The data are ten
 * constexpr sections, one per language, gathered in kSections and checked as kTable during
 * compilation, so nothing has to be registered at run time. Both functions end in LookupText with
 * kRoute, which reads the interface language's section first and falls back to the English one id
 * by id. A section may therefore be partly filled: a new text needs its English entry first, and
 * the translations can follow one language at a time.
 */
#include "i18n/status_texts.h"

#include "i18n/text_table.h"

// One namespace per table keeps the section names apart in the unity build.
namespace status_table {

// The shape kinds (6 to 12) are English in every language.
constexpr TTextEntry kEnglish[] = {
    // Layer kinds
    {0, "Layer"},
    {1, "Paste"},
    {2, "Folder"},
    {3, "Frame"},
    {4, "Mask"},
    {5, "Stencil"},
    // Shape kinds (English in every language)
    {6, "Rect"},
    {7, "Ellipse"},
    {8, "Polygon"},
    {9, "Line"},
    {10, "Frame"},
    {11, ""},
    {12, "Stroke"},
    // Status-bar hints
    {13, "Draw a straight line by holding down Shift, Change a brush size by holding down Ctrl+Alt and dragging, "
          "A+click to activate layer"},
    {14, "Drawing Layer is Hidden"},
    {15, "Drawing Layer is Locked"},
    {16, "Drawing Layer is being Processed"},
    {17, "Brush Type not Compatible with Destination Layer"},
    {18, "[Edge Pen] Draw without overlapping by holding down the Ctrl key"},
    {19, "[Edge Pen] An opaque brush that enables you to draw with an edge"},
    {20, "Add by holding down Shift. Delete by holding down Ctrl."},
    {21, "Cannot be edited because the layer is locked"},
    {22, "Rotate 15 degrees by holding down Ctrl"},
    {23, "Move Horizontally/Perpendicularly by holding down Shift"},
    {24, "Zoom In by Clicking. "},
    {25, "Zoom Out by Clicking. "},
    {26, "Zoom In and Out by dragging up and down."},
    {27, "Zoom In and Out by dragging left and right."},
    {28, "Determine a vanishing point with 4 clicks."},
    {29, "Move snap vertex by Ctrl + drag"},
    {30, "Create ellipse snap by Ctrl + drag"},
    {31, "Divide horizontally and vertically by dragging, divide on angles by holding Shift"},
    {32, "Specify the base point by Ctrl+Click (Canvas)"},
    {33, "Clicking Ctrl and dragging will allow for length to be preserved"},
    {34, "Get canvas color with +Shift"},
    {35, "Get active layer color with +Shift"},
    {36, "Drawing Layer is a Folder"},
};

// The jump from 5 to 13 leaves out the shape kinds, so trStatus(8) finds no entry here and returns
// the English "Polygon". Such gaps are allowed because the lookup searches by id and not by
// position.
constexpr TTextEntry kJapanese[] = {
    {0, "レイヤー"},
    {1, "貼り付け"},
    {2, "フォルダ"},
    {3, "フレーム"},
    {4, "マスク"},
    {5, "ステンシル"},
    {13, "Shiftを押しながら直線を描画、Ctrl+Altを押しながらドラッグでブラシサイズを変更、A+クリックでレイヤーをアクティブにします"},
    {14, "描画レイヤーが非表示です"},
    {15, "描画レイヤーがロックされています"},
    {16, "描画レイヤーは処理中です"},
    {17, "ブラシの種類が描画先のレイヤーに対応していません"},
    {18, "[エッジペン] Ctrlキーを押しながら重ならないように描画します"},
    {19, "[エッジペン] エッジのある描画ができる不透明なブラシです"},
    {20, "Shiftを押しながら追加、Ctrlを押しながら削除します。"},
    {21, "レイヤーがロックされているため編集できません"},
    {22, "Ctrlを押しながら15度ずつ回転"},
    {23, "Shiftを押しながら水平・垂直に移動"},
    {24, "クリックで拡大表示。 "},
    {25, "クリックで縮小表示。 "},
    {26, "上下にドラッグで拡大・縮小表示。"},
    {27, "左右にドラッグで拡大・縮小表示。"},
    {28, "4回クリックして消失点を決定します。"},
    {29, "Ctrl＋ドラッグでスナップ頂点の移動"},
    {30, "Ctrl＋ドラッグで楕円スナップの作成"},
    {31, "ドラッグで縦横に分割、Shiftを押しながら角度をつけて分割"},
    {32, "Ctrl+クリックで基準点を指定 (キャンバス)"},
    {33, "Ctrlを押しながらドラッグすると長さを保ちます"},
    {34, "+Shiftでキャンバスの色を取得"},
    {35, "+Shiftでアクティブレイヤーの色を取得"},
    {36, "描画レイヤーがフォルダです"},
};

// Holds the same ids as the Japanese section. Texts 24 and 25 end in a space, as they do in each
// section that has them; the lookup does not trim, so the space reaches the caller and has to be
// kept when an entry is edited.
constexpr TTextEntry kChineseSimplified[] = {
    {0, "图层"},
    {1, "粘贴"},
    {2, "文件夹"},
    {3, "帧"},
    {4, "蒙版"},
    {5, "模板"},
    {13, "边按 Shift 键边画直线、 边按Ctrl+Alt 键边左右拖引来变更尺寸"},
    {14, "绘图图层已隐藏"},
    {15, "绘图图层已锁定"},
    {16, "绘图图层正在处理中"},
    {17, "笔刷类型与目标图层不兼容"},
    {18, "[边缘钢笔] 按住 Ctrl 键绘制时不会重叠"},
    {19, "[边缘钢笔] 可以画出边缘的不透明笔刷"},
    {20, "按住 Shift 键添加，按住 Ctrl 键删除。"},
    {21, "图层已锁定，无法编辑"},
    {22, "按住 Ctrl 键以15度为单位旋转"},
    {23, "按住 Shift 键水平/垂直移动"},
    {24, "单击放大。 "},
    {25, "单击缩小。 "},
    {26, "上下拖动来放大和缩小。"},
    {27, "左右拖动来放大和缩小。"},
    {28, "单击4次来确定消失点。"},
    {29, "Ctrl＋拖动移动辅助尺顶点"},
    {30, "Ctrl＋拖动创建椭圆辅助尺"},
    {31, "拖动进行横向和纵向分割，按住 Shift 键按角度分割"},
    {32, "Ctrl+单击指定基准点 (画布)"},
    {33, "按住 Ctrl 键拖动可保持长度"},
    {34, "+Shift 获取画布颜色"},
    {35, "+Shift 获取当前图层颜色"},
    {36, "绘图图层是文件夹"},
};

// This section stands on its own beside the simplified one: an id missing here falls back to
// English, not to kChineseSimplified. A text added to one of the two therefore has to be added to
// the other as well.
constexpr TTextEntry kChineseTraditional[] = {
    {0, "圖層"},
    {1, "貼上"},
    {2, "資料夾"},
    {3, "幀"},
    {4, "遮罩"},
    {5, "模板"},
    {13, "一邊按 Shift 鍵一邊畫直線、一邊按 Ctrl+Alt 鍵一邊左右拖曳來變更尺寸"},
    {14, "繪圖圖層已隱藏"},
    {15, "繪圖圖層已鎖定"},
    {16, "繪圖圖層正在處理中"},
    {17, "筆刷類型與目標圖層不相容"},
    {18, "[邊緣鋼筆] 按住 Ctrl 鍵繪製時不會重疊"},
    {19, "[邊緣鋼筆] 可以畫出邊緣的不透明筆刷"},
    {20, "按住 Shift 鍵新增，按住 Ctrl 鍵刪除。"},
    {21, "圖層已鎖定，無法編輯"},
    {22, "按住 Ctrl 鍵以15度為單位旋轉"},
    {23, "按住 Shift 鍵水平/垂直移動"},
    {24, "按一下放大。 "},
    {25, "按一下縮小。 "},
    {26, "上下拖曳來放大和縮小。"},
    {27, "左右拖曳來放大和縮小。"},
    {28, "按4下來決定消失點。"},
    {29, "Ctrl+拖曳移動輔助頂點"},
    {30, "Ctrl+拖曳建立橢圓輔助尺"},
    {31, "拖曳進行橫向和縱向分割，按住 Shift 鍵按角度分割"},
    {32, "Ctrl+按一下指定基準點 (畫布)"},
    {33, "按住 Ctrl 鍵拖曳可保持長度"},
    {34, "+Shift 取得畫布顏色"},
    {35, "+Shift 取得目前圖層顏色"},
    {36, "繪圖圖層是資料夾"},
};

// Key names such as Ctrl and Shift are ordinary characters inside the texts. The route used here
// replaces no placeholder either, so what stands in a literal is what the user sees unless an
// installed translator changes it.
constexpr TTextEntry kKorean[] = {
    {0, "레이어"},
    {1, "붙여넣기"},
    {2, "폴더"},
    {3, "프레임"},
    {4, "마스크"},
    {5, "스텐실"},
    {13, "Shift 키를 누른 상태로 직선 그리기, Ctrl+Alt 키를 누른 상태로 드래그하여 브러시 크기 변경, A+클릭으로 레이어 활성화"},
    {14, "그리기 레이어가 숨겨져 있습니다"},
    {15, "그리기 레이어가 잠겨 있습니다"},
    {16, "그리기 레이어를 처리하는 중입니다"},
    {17, "브러시 종류가 대상 레이어와 호환되지 않습니다"},
    {18, "[엣지 펜] Ctrl 키를 누른 상태로 겹치지 않게 그립니다"},
    {19, "[엣지 펜] 가장자리가 있는 선을 그릴 수 있는 불투명 브러시"},
    {20, "Shift 키를 누른 상태로 추가, Ctrl 키를 누른 상태로 삭제."},
    {21, "레이어가 잠겨 있어 편집할 수 없습니다"},
    {22, "Ctrl 키를 누른 상태로 15도씩 회전"},
    {23, "Shift 키를 누른 상태로 수평/수직 이동"},
    {24, "클릭하여 줌 인. "},
    {25, "클릭하여 줌 아웃. "},
    {26, "위아래로 드래그하여 줌 인/줌 아웃."},
    {27, "좌우로 드래그하여 줌 인/줌 아웃."},
    {28, "4번 클릭하여 소실점을 정합니다."},
    {29, "Ctrl＋드래그로 스냅 꼭짓점 이동"},
    {30, "Ctrl＋드래그로 타원 스냅 만들기"},
    {31, "드래그하여 가로세로로 분할, Shift 키를 누른 상태로 각도 분할"},
    {32, "Ctrl+클릭으로 기준점 지정 (캔버스)"},
    {33, "Ctrl 키를 누른 상태로 드래그하면 길이가 유지됩니다"},
    {34, "+Shift로 캔버스 색 가져오기"},
    {35, "+Shift로 활성 레이어 색 가져오기"},
    {36, "그리기 레이어가 폴더입니다"},
};

// Holds ids 0, 1, 13, 20 to 27, 31 and 32. The rest comes from the English section, so the status
// bar can mix languages: trStatus(27) is Portuguese and trStatus(28) is English.
constexpr TTextEntry kPortuguese[] = {
    {0, "Camada"},
    {1, "Colar"},
    {13, "Desenhe uma linha reta mantendo Shift pressionado, mude o tamanho do pincel mantendo Ctrl+Alt "
         "pressionado e arrastando, A+clique para ativar a camada"},
    {20, "Adicione mantendo Shift pressionado. Exclua mantendo Ctrl pressionado."},
    {21, "Não é possível editar porque a camada está bloqueada"},
    {22, "Gire 15 graus mantendo Ctrl pressionado"},
    {23, "Mova na horizontal/vertical mantendo Shift pressionado"},
    {24, "Ampliar clicando. "},
    {25, "Reduzir clicando. "},
    {26, "Amplie e reduza arrastando para cima e para baixo."},
    {27, "Amplie e reduza arrastando para a esquerda e para a direita."},
    {31, "Divida na horizontal e na vertical arrastando; divida em ângulo mantendo Shift pressionado"},
    {32, "Especifique o ponto base com Ctrl+Clique (Tela)"},
};

// Has the ids of the Portuguese section and also 2 and 28 to 30. The fallback works per id, not
// per group: trStatus(2) gives "Carpeta", while its neighbour trStatus(3) gives the English
// "Frame".
constexpr TTextEntry kSpanish[] = {
    {0, "Capa"},
    {1, "Pegar"},
    {2, "Carpeta"},
    {13, "Dibuje una línea recta manteniendo pulsado Shift, cambie el tamaño del pincel manteniendo pulsado "
         "Ctrl+Alt y arrastrando, A+clic para activar la capa"},
    {20, "Añada manteniendo pulsado Shift. Elimine manteniendo pulsado Ctrl."},
    {21, "No se puede editar porque la capa está bloqueada"},
    {22, "Gire 15 grados manteniendo pulsado Ctrl"},
    {23, "Mueva en horizontal/vertical manteniendo pulsado Shift"},
    {24, "Para acercar, haga clic. "},
    {25, "Para alejar, haga clic. "},
    {26, "Acerque y aleje arrastrando hacia arriba y hacia abajo."},
    {27, "Acerque y aleje arrastrando hacia la izquierda y hacia la derecha."},
    {28, "Determine un punto de fuga con 4 clics."},
    {29, "Mueva el vértice de la regla de ajuste con Ctrl + arrastrar"},
    {30, "Cree una regla de ajuste elíptica con Ctrl + arrastrar"},
    {31, "Divida en horizontal y vertical arrastrando; divida en ángulo manteniendo pulsado Shift"},
    {32, "Especifique el punto base con Ctrl+clic (Lienzo)"},
};

// Entry 13 is one text written as two adjacent literals, which the compiler joins without adding
// anything. The space at the end of the first piece is needed, or the words on both sides of the
// break would run together.
constexpr TTextEntry kGerman[] = {
    {0, "Ebene"},
    {1, "Einfügen"},
    {13, "Mit gedrückter Shift-Taste eine gerade Linie zeichnen, mit gedrückter Ctrl+Alt-Taste ziehen, um die "
         "Pinselgröße zu ändern, A+Klick aktiviert die Ebene"},
    {20, "Mit gedrückter Shift-Taste hinzufügen. Mit gedrückter Ctrl-Taste löschen."},
    {21, "Kann nicht bearbeitet werden, weil die Ebene gesperrt ist"},
    {22, "Mit gedrückter Ctrl-Taste um 15 Grad drehen"},
    {23, "Mit gedrückter Shift-Taste horizontal/vertikal verschieben"},
    {24, "Vergrößern durch Klicken. "},
    {25, "Verkleinern durch Klicken. "},
    {26, "Vergrößern und Verkleinern durch Ziehen nach oben und unten."},
    {27, "Vergrößern und Verkleinern durch Ziehen nach links und rechts."},
    {31, "Durch Ziehen horizontal und vertikal teilen, mit gedrückter Shift-Taste schräg teilen"},
    {32, "Basispunkt mit Ctrl+Klick festlegen (Leinwand)"},
};

// Holds the same ids as the German section. A new entry goes to the place its id asks for, for
// instance 14 between 13 and 20; put after 32 it would break the ascending order and stop the
// build.
constexpr TTextEntry kFrench[] = {
    {0, "Masque"},
    {1, "Coller"},
    {13, "Tracez une ligne droite en maintenant Shift enfoncée, changez la taille de la brosse en maintenant "
         "Ctrl+Alt enfoncées et en faisant glisser, A+clic pour activer le calque"},
    {20, "Ajoutez en maintenant Shift enfoncée. Supprimez en maintenant Ctrl enfoncée."},
    {21, "Impossible de modifier parce que le masque est verrouillé"},
    {22, "Rotation de 15 degrés en maintenant Ctrl enfoncée"},
    {23, "Déplacement horizontal/vertical en maintenant Shift enfoncée"},
    {24, "Zoom avant en cliquant. "},
    {25, "Zoom arrière en cliquant. "},
    {26, "Zoom avant et arrière en faisant glisser vers le haut et le bas."},
    {27, "Zoom avant et arrière en faisant glisser vers la gauche et la droite."},
    {31, "Divisez horizontalement et verticalement en faisant glisser, divisez en biais en maintenant Shift "
         "enfoncée"},
    {32, "Définissez le point de base par Ctrl+clic (Toile)"},
};

// Ids 14 to 19 are absent, so the messages about the state of the drawing layer come in English:
// trStatus(15) gives "Drawing Layer is Locked" under Russian too.
constexpr TTextEntry kRussian[] = {
    {0, "Слой"},
    {1, "Вставка"},
    {2, "Папка"},
    {13, "Удерживая Shift, рисуйте прямую линию; удерживая Ctrl+Alt и перетаскивая, меняйте размер кисти; A+щелчок "
         "делает слой активным"},
    {20, "Удерживая Shift, добавляйте. Удерживая Ctrl, удаляйте."},
    {21, "Невозможно редактировать, так как слой заблокирован"},
    {22, "Поворот на 15 градусов при удержании Ctrl"},
    {23, "Перемещение по горизонтали/вертикали при удержании Shift"},
    {24, "Увеличить щелчком. "},
    {25, "Уменьшить щелчком. "},
    {26, "Увеличение и уменьшение перетаскиванием вверх и вниз."},
    {27, "Увеличение и уменьшение перетаскиванием влево и вправо."},
    {31, "Перетаскивание делит по горизонтали и вертикали, с Shift — под углом"},
    {32, "Укажите базовую точку с помощью Ctrl+щелчка (Холст)"},
};

// The order of the sections does not affect the result, because the lookup compares language ids
// and each language occurs once. A language without a line here gets English for every id. Each
// element points into its array above, so those arrays must live as long as the table, which
// namespace scope gives them.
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

// The table is a pair of pointers around kSections and copies no text. The constexpr on the
// sections and the table matters: without it, entries in the wrong order could surface as an
// exception at program start instead of a build error.
constexpr TTextTable kTable = TextTable(kSections);

// Each language's text, then the English one while the text is still empty.
constexpr TTextOptions kRoute{TTextRoute::kEnglishWhileEmpty};

}  // namespace status_table

// Under German, id 14 has no entry, the text is still empty after the first step, and the English
// "Drawing Layer is Hidden" is taken. An id outside the table, such as 40, finds nothing in either
// section and gives an empty string that is not null.
QString trStatus(int id) { return LookupText(status_table::kTable, id, status_table::kRoute); }

// Forwards without any change, so both names agree for each id. A change to the ids or the
// fallback belongs in the table or its route, not here.
QString textStatusW(int id) { return trStatus(id); }
