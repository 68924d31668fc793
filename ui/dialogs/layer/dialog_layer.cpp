#include "ui/dialog_layer.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

#include "app/interface_helpers.h"
#include "core/image/image.h"
#include "canvas/canvas_controller.h"
#include "document/document.h"
#include "document/layer.h"
#include "i18n/panel_texts.h"
#include "i18n/selection_texts.h"
#include "i18n/transform_texts.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"
#include "ui/canvas/widget_canvas.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

const CLayer* RotateDialogLayer()
{
    MainWindow* window = mainWindow;
    WidgetCanvas* canvas = window ? window->currentCanvas() : nullptr;
    CCanvasController* controller = canvas ? canvas->GetController() : nullptr;
    const CDocument* doc = controller ? controller->GetDocument() : nullptr;
    return doc ? doc->GetCurrentLayer() : nullptr;
}

}  // namespace

DialogLayerMerge::DialogLayerMerge(bool preserveInvisible, bool preserveText, bool mergeBackground, QWidget* parent)
    : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(trLayer(200));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    m_invisible = new QCheckBox(trLayer(204), this);
    m_text = new QCheckBox(trLayer(205), this);
    m_background = new QCheckBox(trLayer(203), this);
    m_invisible->setChecked(preserveInvisible);
    m_text->setChecked(preserveText);
    m_background->setChecked(mergeBackground);
    layout->addWidget(m_invisible);
    layout->addWidget(m_text);
    layout->addWidget(m_background);
    addOkCancelButtons(this, layout);
}

void DialogLayerMerge::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    moveToCenterOf(this, parentWidget());
    MainWindow* window = mainWindow;
    WidgetCanvas* canvas = window ? window->currentCanvas() : nullptr;
    CCanvasController* controller = canvas ? canvas->GetController() : nullptr;
    const CDocument* doc = controller ? controller->GetDocument() : nullptr;
    const bool enable = doc && !doc->IsCheckerBg();
    m_background->setEnabled(enable);
    if (!enable)
        m_background->setChecked(false);
}

WidgetLayerRotate::WidgetLayerRotate(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::OpenHandCursor);
}

void WidgetLayerRotate::setPicture(const QImage& picture)
{
    m_picture = picture;
    updateGeometry();
    update();
}

QSize WidgetLayerRotate::sizeHint() const
{
    return m_picture.isNull() ? QSize(120, 120) : m_picture.size() + QSize(20, 20);
}

void WidgetLayerRotate::setAngle(double degrees)
{
    m_angle = degrees;
    update();
}

void WidgetLayerRotate::mousePressEvent(QMouseEvent* event)
{
    m_dragging = true;
    m_last = event->pos();
    setCursor(Qt::ClosedHandCursor);
}

void WidgetLayerRotate::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        setCursor(Qt::OpenHandCursor);
    } else {
        const int cx = width() / 2;
        const int cy = height() / 2;
        const double a0 = std::atan2(m_last.y() - cy, m_last.x() - cx);
        const double a1 = std::atan2(event->pos().y() - cy, event->pos().x() - cx);
        double d = (a1 - a0) * 180.0 / kPi;
        if (d > 180.0)
            d -= 360.0;
        else if (d < -180.0)
            d += 360.0;
        m_angle += d;
        update();
    }
    m_last = event->pos();
}

void WidgetLayerRotate::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
    if (released)
        released(m_angle);
}

void WidgetLayerRotate::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (int y = 0; y < height(); y += 8)
        for (int x = 0; x < width(); x += 8)
            painter.fillRect(x, y, 8, 8, ((x / 8 + y / 8) & 1) ? QColor(0xE0, 0xE0, 0xE0) : QColor(0xF0, 0xF0, 0xF0));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, m_angle != 0.0);
    painter.translate(width() / 2, height() / 2);
    painter.rotate(m_angle);
    if (!m_picture.isNull()) {
        painter.drawImage(-(m_picture.width() / 2), -(m_picture.height() / 2), m_picture);
        return;
    }
    const int r = std::min(width(), height()) / 2 - 6;
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(0, 0, 0, -r);
}

namespace {

// The current layer's thumbnail: as it is for a 32-bit layer, black by coverage on white for an 8-bit
// one, none for other kinds.
QImage RotatePicture(const CLayer* layer)
{
    QImage picture;
    if (!layer)
        return picture;
    if (layer->Is32bpp()) {
        koru::CImage32 thumb(1, 1);
        layer->RenderThumbnail(nullptr, &thumb, nullptr, nullptr);
        copyImage32ToQImage(thumb, picture, 0);
    } else if (layer->IsLayer8Bit()) {
        koru::CImage8 thumb(1, 1);
        layer->RenderThumbnail(nullptr, nullptr, nullptr, &thumb);
        picture = QImage(thumb.Width(), thumb.Height(), QImage::Format_RGB32);
        for (int y = 0; y < thumb.Height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < thumb.Width(); ++x) {
                uint8_t v = 0;
                thumb.GetPixel(&v, x, y);
                const int grey = 255 - v;
                row[x] = qRgb(grey, grey, grey);
            }
        }
    }
    return picture;
}

}  // namespace

DialogLayerRotate::DialogLayerRotate(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(trRotate(0));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(trRotate(1), this));
    m_edit = new QLineEdit(QStringLiteral("0"), this);
    row->addWidget(m_edit);
    row->addWidget(new QLabel(trRotate(2), this));
    layout->addLayout(row);
    m_dial = new WidgetLayerRotate(this);
    layout->addWidget(m_dial, 0, Qt::AlignHCenter);
    const CLayer* layer = RotateDialogLayer();
    m_dial->setPicture(RotatePicture(layer));
    if (layer && layer->IsText())
        m_dial->hide();
    // The rounded angle goes to the edit without turning the dial back.
    m_dial->released = [this](double degrees) {
        m_edit->setText(QString::number(static_cast<long long>(std::round(degrees))));
    };
    connect(m_edit, &QLineEdit::textEdited, this, [this] { onRotate(); });
    addOkCancelButtons(this, layout);
}

double DialogLayerRotate::angle() const { return m_dial->angle(); }

void DialogLayerRotate::onRotate()
{
    bool ok = false;
    const double value = m_edit->text().toDouble(&ok);
    if (ok && std::isfinite(value))
        m_dial->setAngle(value);
}

void DialogLayerRotate::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    moveToCenterOf(this, parentWidget());
    m_edit->setFocus(Qt::OtherFocusReason);
    m_edit->selectAll();
}

DialogMaterialDivide::DialogMaterialDivide(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(trPanelDivide(0));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    auto spin = [this, layout](int textId) {
        layout->addWidget(new QLabel(trPanelDivide(textId), this));
        auto* box = new QSpinBox(this);
        box->setRange(1, 20);
        box->setValue(2);
        layout->addWidget(box);
        return box;
    };
    m_horizontal = spin(2);
    m_vertical = spin(1);
    addOkCancelButtons(this, layout);
}

void DialogMaterialDivide::divisions(int& horizontal, int& vertical) const
{
    horizontal = m_horizontal->value();
    vertical = m_vertical->value();
}
