/*
 * Lets the user choose a distance and a direction and blurs the current layer along them. The
 * values feed two separate previews: a small picture of the whole layer, rendered anew at each
 * paint, and the view's preview copies on the canvas, blurred only while the Preview box is
 * checked. Both shrink the distance to the scale of the picture they blur, whereas apply() works
 * on the layer's own tiles with the full distance. The dial and the small picture reach the dialog
 * through the static s_open, which the constructor sets and the destructor clears.
 */
#include "ui/dialogs/filter/dialog_filter_motion_blur.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/interface_helpers.h"
#include "brush/disc_plain.h"
#include "canvas/base/canvas_view.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "core/raster/poly_fill.h"
#include "core/tile/filter_area.h"
#include "core/util/display_scale.h"
#include "core/util/numeric.h"
#include "document/document.h"
#include "document/layer.h"
#include "filters/motion_blur.h"
#include "i18n/filter_texts.h"
#include "tools/base/selection.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"
#include "ui/widget_central.h"

namespace {

const CTextForwarder kMotionBlurText(trFilter, 700);

WidgetCanvas* MotionBlurCanvas() { return mainWindow ? mainWindow->currentCanvas() : nullptr; }

// A null anywhere along the chain gives a null layer. A layer that is not null therefore proves
// that canvas, controller and document exist, which is why preview() and apply() test the layer
// alone.
CLayer* MotionBlurLayer(WidgetCanvas* canvas)
{
    CDocument* doc = canvas && canvas->GetController() ? canvas->GetController()->GetDocument() : nullptr;
    return doc ? doc->GetCurrentLayer() : nullptr;
}

// The fitted thumbnail of a tiled image by area average; false when it cannot be had.
template <class Tile, class Image>
bool MotionBlurThumbnail(const Tile& source, int w, int h, Image& out)
{
    // Scaling happens in tiles of the same kind as the source, and the result is then copied to a
    // flat image whose rows the compositing functions can walk.
    Tile small;
    if (w < 1 || h < 1 || !small.Resize(w, h))
        return false;
    small.StretchFrom(source, 0, 0, w, h, 3, nullptr);
    return small.CopyToImage(out);
}

// The 32-bit thumbnail over the white image at (x, y), source-over, row by row.
void MotionBlurCompositeOverWhite(koru::CImage32& image, const koru::CImage32& thumb, int x, int y)
{
    for (int row = 0; row < thumb.Height(); ++row) {
        const int ty = y + row;
        // Rows and columns outside the image are skipped one by one, so x and y may be negative
        // and the thumbnail may be larger than the image.
        if (ty < 0 || ty >= image.Height())
            continue;
        const uint32_t* src = thumb.PixelAddress(0, row);
        uint32_t* dst = image.PixelAddress(0, ty);
        for (int col = 0; col < thumb.Width(); ++col) {
            const int tx = x + col;
            if (tx < 0 || tx >= image.Width())
                continue;
            const uint32_t s = src[col];
            const uint32_t a = s >> 24;
            // Starts as opaque black; the loop adds the three colour bytes, so the result is
            // opaque whatever the alpha of the source.
            uint32_t out = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                // Straight alpha over white, with 127 added to round to nearest. With c = 100 and
                // a = 128: (12800 + 32385 + 127) / 255 gives 177. With a = 0 the result is 255,
                // with a = 255 it is c.
                const uint32_t c = (s >> shift) & 0xFFu;
                out |= ((c * a + 255u * (255u - a) + 127u) / 255u) << shift;
            }
            dst[tx] = out;
        }
    }
}

// The 8-bit thumbnail as black ink over the white image at (x, y).
void MotionBlurInkOverWhite(koru::CImage32& image, const koru::CImage8& thumb, int x, int y)
{
    for (int row = 0; row < thumb.Height(); ++row) {
        const int ty = y + row;
        if (ty < 0 || ty >= image.Height())
            continue;
        const uint8_t* src = thumb.PixelAddress(0, row);
        uint32_t* dst = image.PixelAddress(0, ty);
        for (int col = 0; col < thumb.Width(); ++col) {
            const int tx = x + col;
            if (tx < 0 || tx >= image.Width())
                continue;
            // The layer value is the amount of ink: 0 gives white, 255 black, and 200 gives the
            // grey 55. Black over white needs no more blending than this, so the old pixel is
            // simply replaced.
            const uint32_t g = 255u - src[col];
            dst[tx] = 0xFF000000u | (g << 16) | (g << 8) | g;
        }
    }
}

}  // namespace

// ---- WidgetImageDir ----

WidgetImageDir::WidgetImageDir(QWidget* parent) : QWidget(parent)
{
    // Truncated to whole pixels: a scale of 1.25 gives 187.
    const int side = int(150 * GetDpiScale());
    m_image.Resize(side, side);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // With tracking on, move events arrive without a button held, hence the m_dragging test in
    // mouseMoveEvent().
    setMouseTracking(true);
    // Needed before the first layout, because sizeHint() returns the size of the picture that
    // redraw() makes.
    redraw();
}

void WidgetImageDir::setAngle(double angle)
{
    m_angle = angle;
    redraw();
    update();
}

void WidgetImageDir::setFromMouse(const QPoint& position)
{
    const int w = m_image.Width(), h = m_image.Height();
    // Screen y grows downward, so angles grow clockwise. In a dial of 150 the middle is (75, 75),
    // and a press at (75, 150) gives atan2(75, 0), a quarter turn pointing down.
    m_angle = Atan2Safe(position.y() - h / 2, position.x() - w / 2);
}

void WidgetImageDir::redraw()
{
    const int w = m_image.Width(), h = m_image.Height();
    if (w < 1 || h < 1)
        return;
    m_image.Fill(0xFFFFFFFFu);
    DrawDiscAA32(m_image, w / 2, h / 2, 0.45 * w, 0xFFC0C0C0u, 255);
    const double c = std::cos(m_angle), s = std::sin(m_angle);
    // A thin rhombus around the origin, lying along x for angle 0. At w = 150 it reaches 52.5 to
    // either side and 7.5 up and down. Both ends are alike, so opposite directions look the same.
    const TPointD corners[4] = {{0.0, -0.05 * w}, {0.35 * w, 0.0}, {0.0, 0.05 * w}, {-0.35 * w, 0.0}};
    TPolygon needle;
    // Each corner is rotated about the origin first and then moved to the middle; the other order
    // would swing the needle around the image corner.
    for (const TPointD& p : corners)
        needle.push_back(TPointD(p.x * c - p.y * s + w / 2, p.x * s + p.y * c + h / 2));
    CPolyFill fill;
    fill.Init(true);
    // The needle has the background's white, so it shows as a gap in the grey disc.
    fill.FillImage32(m_image, needle, 0xFFFFFFFFu, 255);
    QImage picture(w, h, QImage::Format_ARGB32);
    // The old picture stays when the copy fails.
    if (copyImage32ToQImage(m_image, picture, 96))
        m_picture = picture;
    // sizeHint() follows the picture, so the layout has to be told that it may have changed.
    updateGeometry();
}

void WidgetImageDir::mousePressEvent(QMouseEvent* event)
{
    setFromMouse(event->pos());
    redraw();
    update();
    m_dragging = true;
}

void WidgetImageDir::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    setFromMouse(event->pos());
    redraw();
    update();
}

// Press and move redraw only the dial; the two blur previews wait for this release. Without an
// open dialog there is nothing to refresh.
void WidgetImageDir::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = false;
    if (DialogFilterMotionBlur* dialog = DialogFilterMotionBlur::openDialog()) {
        dialog->preview();
        dialog->ownPreview()->update();
    }
}

void WidgetImageDir::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
}

void WidgetImageDir::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // redraw() calls updateGeometry(), which can lead to another resize; the size comparison stops
    // that from going round again.
    if (width() > 0 && height() > 0 && (width() != m_image.Width() || height() != m_image.Height())) {
        m_image.Resize(width(), height());
        redraw();
    }
}

// ---- WidgetMotionBlurPreview ----

WidgetMotionBlurPreview::WidgetMotionBlurPreview(QWidget* parent) : QWidget(parent)
{
    const double s = GetDpiScale();
    m_image.Resize(int(200 * s), int(150 * s));
    m_image.Fill(0xFFFFFFFFu);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMouseTracking(true);
}

// The cast to double keeps the fraction until the final truncation. Distance 100 on a layer 2000
// wide fitted to 200 gives 10; distance 10 on one 4000 wide gives 0.5, which is raised to 1.
int WidgetMotionBlurPreview::ScaledDistance(int distance, int fittedWidth, int layerWidth)
{
    if (layerWidth < 1)
        return 1;
    return std::max(1, int(double(distance) * fittedWidth / layerWidth));
}

void WidgetMotionBlurPreview::render()
{
    WidgetCanvas* canvas = MotionBlurCanvas();
    CLayer* layer = MotionBlurLayer(canvas);
    // May be null; the remembered distance and angle 0 are used then.
    DialogFilterMotionBlur* dialog = DialogFilterMotionBlur::openDialog();
    if (!canvas || !layer)
        return;
    const int w = m_image.Width(), h = m_image.Height();
    const int lw = layer->GetWidth(), lh = layer->GetHeight();
    // The last render left its blurred result in m_image, so it is wiped before the layer is drawn
    // again.
    m_image.Fill(0xFFFFFFFFu);
    if (lw > 0 && lh > 0 && w > 0 && h > 0) {
        const TRect fit = GetFitRect(w, h, lw, lh);
        // A very long, thin layer can shrink to less than a pixel on one side; at least 1 is kept
        // because MotionBlurThumbnail() refuses smaller sizes.
        const int fw = std::max(1, fit.w), fh = std::max(1, fit.h);
        const int x = w / 2 - fw / 2, y = h / 2 - fh / 2;
        if (layer->Is32bpp()) {
            koru::CImage32 thumb;
            if (MotionBlurThumbnail(layer->GetTiles32(), fw, fh, thumb))
                MotionBlurCompositeOverWhite(m_image, thumb, x, y);
        } else if (layer->IsLayer8Bit()) {
            koru::CImage8 thumb;
            if (MotionBlurThumbnail(layer->GetTiles8(), fw, fh, thumb))
                MotionBlurInkOverWhite(m_image, thumb, x, y);
        }
        const int distance = dialog ? dialog->distance() : DialogFilterMotionBlur::rememberedDistance();
        m_lastDistance = ScaledDistance(distance, fw, lw);
        koru::CImageTile32 tiles;
        // The blur works on tiles, so the finished composite goes into tiles, is blurred there and
        // comes back. The bounds take in the white margin too, not just the fitted layer. If the
        // copy fails, the picture shows the layer unblurred.
        if (tiles.CopyFromImage32(m_image)) {
            TFilterArea area;
            area.Init();
            area.bounds = TRect(0, 0, w, h);
            PreviewMotionBlur32(area, tiles, m_lastDistance, dialog ? dialog->angle() : 0.0);
            tiles.CopyToImage(m_image);
        }
    }
    QImage picture(w, h, QImage::Format_ARGB32);
    if (copyImage32ToQImage(m_image, picture, 96))
        m_picture = picture;
}

void WidgetMotionBlurPreview::paintEvent(QPaintEvent*)
{
    // Values are read at paint time, so update() is all a caller needs to bring the picture up to
    // date.
    render();
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
}

// ---- DialogFilterMotionBlur ----

QPointer<DialogFilterMotionBlur> DialogFilterMotionBlur::s_open;

int& DialogFilterMotionBlur::rememberedDistance()
{
    static int distance = 10;
    return distance;
}

TDialogPlace& DialogFilterMotionBlur::place()
{
    static TDialogPlace place;
    return place;
}

// Distance 300 at scale 0.5 gives 150; distance 3 at scale 0.25 gives 0.75, truncated to 0 and
// raised to 1.
int DialogFilterMotionBlur::PreviewDistance(int distance, double scale)
{
    return std::max(1, int(distance * scale));
}

DialogFilterMotionBlur::DialogFilterMotionBlur(QWidget* parent) : QDialog(nullptr)
{
    (void)parent;
    removeHelpButton(this);
    s_open = this;
    setWindowTitle(kMotionBlurText(0));
    auto* layout = new QVBoxLayout(this);
    auto* pictures = new QHBoxLayout;
    m_dial = new WidgetImageDir(this);
    m_own = new WidgetMotionBlurPreview(this);
    pictures->addWidget(m_dial);
    pictures->addWidget(m_own);
    layout->addLayout(pictures);
    auto* row = new QHBoxLayout;
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(3, 300);
    // Set after the range, which would otherwise clamp it, and before the connections, so no slot
    // runs during construction.
    m_slider->setValue(rememberedDistance());
    m_value = new QLabel(QString::number(m_slider->value()), this);
    row->addWidget(new QLabel(kMotionBlurText(1), this), 1);
    row->addWidget(m_slider, 4);
    row->addWidget(m_value, 1);
    layout->addLayout(row);
    m_preview = new QCheckBox(kMotionBlurText(2), this);
    m_preview->setChecked(false);
    layout->addWidget(m_preview);
    addOkCancelButtons(this, layout);
    resize(ScaleByDpiCeil(400), 1);

    connect(m_slider, &QSlider::valueChanged, this, [this](int v) { onSliderPx(v); });
    connect(m_slider, &QSlider::sliderReleased, this, [this] { onSliderRelease(); });
    connect(m_preview, &QCheckBox::toggled, this, [this](bool on) { onCheckPreview(on); });
}

DialogFilterMotionBlur::~DialogFilterMotionBlur()
{
    // A dialog opened later may have taken s_open over, and its entry must stay. Clearing here,
    // before the base destructors run, keeps openDialog() from returning a half-destroyed dialog.
    if (s_open == this)
        s_open = nullptr;
}

int DialogFilterMotionBlur::distance() const { return m_slider->value(); }
double DialogFilterMotionBlur::angle() const { return m_dial->angle(); }

void DialogFilterMotionBlur::onSliderPx(int value)
{
    m_value->setText(QString::number(value));
    rememberedDistance() = value;
}

// Dragging changes only the label and the remembered distance through onSliderPx(); the blurring
// is done once, here.
void DialogFilterMotionBlur::onSliderRelease()
{
    preview();
    m_own->update();
}

void DialogFilterMotionBlur::onCheckPreview(bool) { preview(); }

void DialogFilterMotionBlur::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, place());
    preview();
}

void DialogFilterMotionBlur::hideEvent(QHideEvent* event)
{
    rememberPlace(this, place());
    QDialog::hideEvent(event);
}

void DialogFilterMotionBlur::preview()
{
    WidgetCanvas* canvas = MotionBlurCanvas();
    CLayer* layer = MotionBlurLayer(canvas);
    if (!layer)
        return;
    CCanvasView* view = canvas->GetController()->GetView();
    CFilterPreview& copies = view->GetFilterPreview();
    // Captured at every call, so each blur starts from the layer and not from the previous
    // preview. It also comes before the box is tested: with the box off, these fresh copies are
    // what the canvas update shows.
    copies.CaptureCurrentLayer(CCanvasController::kFilterMargin);
    if (!m_preview->isChecked()) {
        canvas->onUpdate();
        return;
    }
    CWaitCursorScope wait;
    TFilterArea area;
    area.Init();
    view->GetSelectionOutlineInfo(layer, area);
    // The preview copies are scaled, so the distance shrinks with them to keep the blur in
    // proportion to the picture.
    const int d = PreviewDistance(distance(), copies.GetScale());
    TFilterPreviewEntry* entry = copies.EntryAt(0);
    // Only the image matching the layer's depth is blurred; if the entry or that image is missing,
    // the canvas is just updated.
    if (entry && layer->Is32bpp() && entry->image32)
        PreviewMotionBlur32(area, *entry->image32, d, angle());
    else if (entry && layer->IsLayer8Bit() && entry->image8)
        PreviewMotionBlur8(area, *entry->image8, d, angle());
    canvas->onUpdateDirty();
}

void DialogFilterMotionBlur::apply()
{
    WidgetCanvas* canvas = MotionBlurCanvas();
    CLayer* layer = MotionBlurLayer(canvas);
    if (!layer)
        return;
    CDocument* doc = canvas->GetController()->GetDocument();
    CToolController* tools = canvas->GetController()->GetToolController();
    const CSelection* selection = doc->GetCurrentSelection();
    // An empty mask for the case without a selection; being static, it outlives the reference
    // bound to it below.
    static const koru::CImageTile8 noSelection;
    const koru::CImageTile8& mask = selection ? selection->GetMask() : noSelection;
    BeginBusyCursor(false);
    if (mainWindow)
        mainWindow->startBenchTimer();
    const double a = angle();
    const int d = distance();
    // Written once for both depths: Tile follows from the image passed in, and blur is the
    // matching filter function.
    auto run = [&](auto& image, auto blur) {
        using Tile = std::decay_t<decltype(image)>;
        // Has to precede the blur, which overwrites the layer. Being inside run, it leaves no undo
        // step for a layer of neither depth.
        tools->RecordCurrentLayerUndo("");
        TFilterArea area;
        area.Init();
        area.Setup(TSize{image.Width(), image.Height()}, layer->GetOffsetX(), layer->GetOffsetY(), mask,
                   progressCallback);
        // The blur reads from this copy while it writes the layer; reading the layer itself would
        // mix in pixels already blurred. When the copy fails, the blur is skipped.
        Tile source;
        if (source.CopyFrom(image)) {
            beginProcessing();
            blur(area, source, image, d, a);
            endProcessing();
        }
        tools->RefreshCurrentLayer();
    };
    if (layer->Is32bpp())
        run(layer->GetTiles32(), [](const TFilterArea& ar, const koru::CImageTile32& s, koru::CImageTile32& t, double dd,
                                    double aa) { return ApplyMotionBlur32(ar, s, t, dd, aa); });
    else if (layer->IsLayer8Bit())
        run(layer->GetTiles8(), [](const TFilterArea& ar, const koru::CImageTile8& s, koru::CImageTile8& t, double dd,
                                   double aa) { return ApplyMotionBlur8(ar, s, t, dd, aa); });
    if (mainWindow)
        mainWindow->addBenchTime(QStringLiteral("MotionBlur: "));
    // Ends the busy state begun above; nothing between the two returns early.
    EndBusyCursor();
}
