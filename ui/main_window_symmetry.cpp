// The symmetry presets of the brush and fill bars, the gradient bar's slots and the comic panel frames.

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/shown_symmetry.h"
#include "canvas/base/tool_state.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "core/util/numeric.h"
#include "document/document.h"
#include "i18n/tool_texts.h"
#include "objects/base/comic_guide.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/dialogs/layer/dialog_material.h"
#include "ui/gradient_editor.h"
#include "ui/main_window.h"
#include "ui/tool_bars.h"
#include "ui/canvas/widget_canvas.h"

namespace {

// One preset: mode, axis, rotation count, alternate, grid size, half drop.
struct TSymmetryPreset {
    int mode;
    int axis;
    int count;
    bool alternate;
    int grid;
    bool halfDrop;
};

// The brush presets 0..14; the shape presets are the first ten.
const TSymmetryPreset kPresets[15] = {
    {CSymmetry::kMirror, 0, 2, false, 2, false},   {CSymmetry::kMirror, 1, 2, false, 2, false},
    {CSymmetry::kRotation, 0, 2, false, 2, false}, {CSymmetry::kRotation, 0, 2, true, 2, false},
    {CSymmetry::kRotation, 0, 3, false, 2, false}, {CSymmetry::kRotation, 0, 3, true, 2, false},
    {CSymmetry::kRotation, 0, 4, false, 2, false}, {CSymmetry::kRotation, 0, 4, true, 2, false},
    {CSymmetry::kRotation, 0, 5, false, 2, false}, {CSymmetry::kRotation, 0, 5, true, 2, false},
    {CSymmetry::kGrid, 0, 2, false, 2, false},     {CSymmetry::kGrid, 0, 2, false, 3, false},
    {CSymmetry::kGrid, 0, 2, false, 4, false},     {CSymmetry::kGrid, 0, 2, false, 2, true},
    {CSymmetry::kGrid, 0, 2, false, 4, true},
};
// The shape slots accept only these first rows, the two mirrors and eight rotations, so a grid row
// can't reach the shape symmetry. It must equal the number of texts symmetryPresetTexts(false)
// returns: 2 + 4 * 2 = 10.
constexpr int kShapePresetCount = 10;
// The preset slot that holds the default (no symmetry).
constexpr size_t kNoPreset = 15;

// Starts from a default CSymmetry, so whatever the row doesn't list keeps its default. The single
// grid value is used for both directions, which is why a row can only describe square grids.
CSymmetry MakePreset(const TSymmetryPreset& p)
{
    CSymmetry s;
    s.mode = p.mode;
    s.axis = p.axis;
    s.count = p.count;
    s.alternate = p.alternate;
    s.SetGrid(p.grid, p.grid);
    s.SetGridFlag(p.halfDrop);
    return s;
}

}  // namespace

// The order of the texts must follow the rows of kPresets, because the slots use the combo index
// directly as the preset index. With brush true the list has 15 entries, otherwise it stops after
// the 10 that shapes can use.
QStringList MainWindow::symmetryPresetTexts(bool brush)
{
    QStringList texts;
    texts << trTool(200) << trTool(201);
    // Each count adds a plain and an alternate entry. For n = 3 they land at indexes 4 and 5, the
    // two rows of kPresets with count 3.
    for (int n = 2; n <= 5; ++n) {
        const QString rotate = trTool(202) + QStringLiteral(" ") + QString::number(n);
        texts << rotate << rotate + trTool(203);
    }
    if (brush) {
        for (const char* size : {" 2x2", " 3x3", " 4x4"})
            texts << trTool(204) + QLatin1String(size);
        // The half-drop grids take indexes 13 and 14. There is no 3x3 row with the flag set, so
        // none is offered here.
        texts << QStringLiteral("2x2 ") + trTool(206) << QStringLiteral("4x4 ") + trTool(206);
    }
    return texts;
}

// Must run before any symmetry slot reads the table. The brush and the shape slots share this one
// table, and the extra slot after the 15 rows is what "off" selects.
void MainWindow::initSymmetryPresets()
{
    for (int i = 0; i < 15; ++i)
        m_brushSymmetryPresets[size_t(i)] = MakePreset(kPresets[i]);
    m_brushSymmetryPresets[kNoPreset] = CSymmetry();
}

void MainWindow::onBrushSymmetry(bool on)
{
    QComboBox* box = m_bars->brushSymmetryCombo;
    box->setEnabled(on);
    // currentIndex() is -1 when the combo has no selection, so the range is checked before the
    // cast to size_t.
    const int index = box->currentIndex();
    const bool valid = index >= 0 && index < 15;
    // Switching off doesn't touch the combo's index. Switching on again therefore brings back the
    // preset that was chosen before.
    const size_t preset = on && valid ? size_t(index) : kNoPreset;
    CAppCore::Get()->GetPaintContext().brushSymmetry = m_brushSymmetryPresets[preset];
    applySymmetry(true);
}

void MainWindow::onBrushSymmetryIndex(int i)
{
    if (i < 0 || i >= 15)
        return;
    CAppCore::Get()->GetPaintContext().brushSymmetry = m_brushSymmetryPresets[size_t(i)];
    applySymmetry(true);
}

// Works like onBrushSymmetry but with the shorter range and its own paint context field, so brush
// and shape symmetry are remembered independently.
void MainWindow::onShapeSymmetry(bool on)
{
    QComboBox* box = m_bars->shapeSymmetryCombo;
    box->setEnabled(on);
    const int index = box->currentIndex();
    const bool valid = index >= 0 && index < kShapePresetCount;
    const size_t preset = on && valid ? size_t(index) : kNoPreset;
    CAppCore::Get()->GetPaintContext().shapeSymmetry = m_brushSymmetryPresets[preset];
    applySymmetry(true);
}

void MainWindow::onShapeSymmetryIndex(int i)
{
    if (i < 0 || i >= kShapePresetCount)
        return;
    CAppCore::Get()->GetPaintContext().shapeSymmetry = m_brushSymmetryPresets[size_t(i)];
    applySymmetry(true);
}

// Publishes the symmetry that belongs to the active tool. Tools that are neither drawing nor shape
// fill leave the shown symmetry as it was. switchTool passes false because it decides on a repaint
// itself at its end.
void MainWindow::applySymmetry(bool repaint)
{
    CAppCore* core = CAppCore::Get();
    const TToolState& tool = core->GetToolState();
    const CPaintContext& paint = core->GetPaintContext();
    if (tool.IsDrawKind())
        SetShownSymmetry(&paint.brushSymmetry);
    else if (tool.IsShapeFillTool())
        SetShownSymmetry(&paint.shapeSymmetry);
    if (repaint)
        if (WidgetCanvas* canvas = currentCanvas())
            canvas->onUpdate();
}

// ---- The gradient bar ----

void MainWindow::onGradFill(int)
{
    // The argument is ignored. The call comes first so that the paint context already holds the
    // new choice when the editor is shown or hidden.
    updateGradPreview(-1);
    if (m_bars->gradColors->currentIndex() == 3)
        showGradientEditor();
    else
        hideGradientEditor();
}

void MainWindow::updateGradPreview(int)
{
    TToolBars& b = *m_bars;
    CPaintContext& paint = CAppCore::Get()->GetPaintContext();
    paint.gradientColors = b.gradColors->currentIndex();
    paint.gradientShape = b.gradShape->currentIndex();
    paint.gradientSpread = b.gradSpread->currentIndex();
    // Index 3 is the custom gradient, the same index that opens the editor. Shape and spread can't
    // be changed for it, but their current combo values are still stored.
    const bool custom = paint.gradientColors == 3;
    b.gradShape->setEnabled(!custom);
    b.gradSpread->setEnabled(!custom);
    if (b.gradPreview)
        b.gradPreview->update();
}

void MainWindow::selectCustomGradientColor()
{
    // setCurrentIndex does not emit activated.
    m_bars->gradColors->setCurrentIndex(3);
}

// Returns a copy, so a caller can't change the list through it. A negative or too large index
// gives a default gradient; the negative test must come before the cast, which would turn -1 into
// a huge number.
CGradient MainWindow::currentGradient() const
{
    if (m_gradIndex < 0 || size_t(m_gradIndex) >= m_gradientList.size())
        return CGradient();
    return m_gradientList[size_t(m_gradIndex)];
}

// ---- Comic panel frames ----

void MainWindow::onDivideButton()
{
    // Floating content is ended before the frames are added.
    endFloating(true);
    addKomaFrames();
}

void MainWindow::onLayerMaterialAddKoma() { onDivideButton(); }

// Computes the frames in canvas pixels without touching the document. Position 0, or a guide that
// is hidden or has no inner size, gives one frame with an even margin; position 1 uses the inner
// guide size and other values the outer size.
std::vector<TRect> KomaFrameRects(int width, int height, int dpi, const TComicGuide& guide, int position)
{
    std::vector<TRect> frames;
    const auto add = [&frames](int x, int y, int w, int h) {
        // A frame below one pixel is not added.
        if (w >= 1 && h >= 1)
            frames.push_back(TRect(x, y, w, h));
    };
    const bool usable = guide.visible && guide.innerWidth > 0.0 && guide.innerHeight > 0.0;
    if (!usable || position == 0) {
        // The margin comes from the width and is used on all four sides. A 3000 x 4000 canvas gets
        // m = 100 and a frame of 2800 x 3800 at (100, 100); below 30 pixels of width the margin is
        // 0.
        const int m = width / 30;
        add(m, m, width - 2 * m, height - 2 * m);
        return frames;
    }
    const bool inner = position == 1;
    const int w = TruncToInt(inner ? guide.GetInnerWidthPixels(dpi) : guide.GetOuterWidthPixels(dpi));
    const int h = TruncToInt(inner ? guide.GetInnerHeightPixels(dpi) : guide.GetOuterHeightPixels(dpi));
    // A spread gets two equal frames, one per page. Their distance uses the outer width even for
    // inner frames, so each stays centred on its page. With width 2000, ow 800, s 40 and w 600, x
    // is 1000 - 400 - 20 - 300 = 280 and the second frame starts at 280 + 840 = 1120; both centres
    // lie 420 from the middle.
    if (guide.spread) {
        const int ow = TruncToInt(guide.GetOuterWidthPixels(dpi));
        const int s = CmToPixelsInt(guide.spineWidth, dpi);
        const int x = width / 2 - ow / 2 - s / 2 - w / 2;
        const int y = height / 2 - h / 2;
        add(x, y, w, h);
        add(x + s + ow, y, w, h);
    } else {
        add(width / 2 - w / 2, height / 2 - h / 2, w, h);
    }
    return frames;
}

void MainWindow::addKomaFrames()
{
    WidgetCanvas* canvas = currentCanvas();
    CCanvasController* controller = canvas ? canvas->GetController() : nullptr;
    CDocument* doc = controller ? controller->GetDocument() : nullptr;
    CToolController* tools = controller ? controller->GetToolController() : nullptr;
    if (!doc || !tools)
        return;
    const TComicGuide& guide = doc->GetComicGuide();
    DialogMaterialKoma dialog;
    // The same condition as in KomaFrameRects: without a usable guide the position has no effect
    // there, so the choice is disabled.
    dialog.setPositionEnabled(guide.visible && guide.innerWidth > 0.0 && guide.innerHeight > 0.0);
    dialog.setLineWidth(m_frameWidth);
    if (CanvasPrompts().exec(&dialog) != QDialog::Accepted)
        return;
    const int lineWidth = dialog.lineWidth();
    const bool foreground = dialog.useForegroundColor();
    for (const TRect& r : KomaFrameRects(doc->GetWidth(), doc->GetHeight(), doc->GetDpi(), guide, dialog.position()))
        tools->AddKomaMaterial(r.x, r.y, r.w, r.h, lineWidth, foreground);
    // Goes through selectTool, which resets the option bars and forces a repaint for this tool.
    setDivTool();
    mangaUpdate(0xA20);
    // Kept only after the dialog was accepted, as the line width it proposes next time.
    m_frameWidth = lineWidth;
}
