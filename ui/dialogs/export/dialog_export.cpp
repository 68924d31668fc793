/*
 * Collects export choices and shows the quality rows just for JPEG. The constructor seeds the
 * controls from file-level variables and the settings, then connects the slots, which copy each
 * user change back into those variables and refresh the dependent controls. The black-and-white
 * choice is not remembered and starts unchecked in each new dialog. The caller reads the result
 * through the getters; sizeLimit also validates the two numbers and saves them.
 */
#include "ui/dialogs/export/dialog_export.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

#include "canvas/base/app_services.h"
#include "document/document.h"
#include "i18n/common_texts.h"
#include "i18n/export_texts.h"
#include "i18n/panel_texts.h"
#include "ui/dialogs/dialog_support.h"

namespace {

constexpr const char* kWidthKey = "exportDialog/width";
constexpr const char* kHeightKey = "exportDialog/height";
constexpr int kDefaultLimit = 800;
constexpr int kDefaultQuality = 90;
constexpr CTextForwarder kExportText(&trCommon, 100);

// Written by the three slots and resetRemembered, read by the constructor; an open dialog does not
// follow later changes.
int g_format = 0;
bool g_limitOn = false;
int g_quality = kDefaultQuality;
TDialogPlace g_place;

QHBoxLayout* AddRow(QVBoxLayout* column)
{
    auto* row = new QHBoxLayout();
    column->addLayout(row);
    return row;
}

}  // namespace

DialogExport::DialogExport(const CDocument* document, QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    const CAppSettings& settings = AppSettings();
    const int width = settings.GetInt(kWidthKey, kDefaultLimit);
    const int height = settings.GetInt(kHeightKey, kDefaultLimit);

    auto* column = new QVBoxLayout(this);
    QHBoxLayout* row = AddRow(column);
    row->addWidget(new QLabel(kExportText(2), this), 1);
    m_format = new QComboBox(this);
    // The order of the entries matters: formatIndex returns this position and ShowJpegControls
    // tests for 2. A new format belongs at the end, and the range test below has to grow with it.
    m_format->addItem(QStringLiteral("PNG (") + trSaveSettings(2) + QStringLiteral(")"));
    m_format->addItem(QStringLiteral("PNG (") + trSaveSettings(1) + QStringLiteral(")"));
    m_format->addItem(QStringLiteral("JPEG"));
    m_format->addItem(QStringLiteral("BMP"));
    m_format->setCurrentIndex(g_format >= 0 && g_format < 4 ? g_format : 0);
    row->addWidget(m_format, 2);

    m_limit = new QCheckBox(kExportText(1), this);
    m_limit->setChecked(g_limitOn);
    AddRow(column)->addWidget(m_limit);

    const auto sizeRow = [this, column](const QString& label, int value) {
        QHBoxLayout* r = AddRow(column);
        r->addWidget(new QLabel(label, this), 1);
        auto* edit = new QLineEdit(QString::number(value), this);
        r->addWidget(edit, 1);
        r->addWidget(new QLabel(QStringLiteral("px"), this), 1);
        return edit;
    };
    m_width = sizeRow(trNewImage(0), width);
    m_height = sizeRow(trNewImage(1), height);

    m_blackWhite = new QCheckBox(trRasterize(4), this);
    // With no document, or nothing to convert, the box stays disabled and unchecked, so
    // forceBlackWhite returns false.
    m_blackWhite->setEnabled(document && document->HasNonBlackWhiteLayerColor());
    AddRow(column)->addWidget(m_blackWhite);

    row = AddRow(column);
    m_qualityCaption = new QLabel(trSaveSettings(3), this);
    m_quality = new QSlider(Qt::Horizontal, this);
    // The range comes before the value because a slider clamps: its default maximum of 99 would
    // turn a remembered 100 into 99.
    m_quality->setRange(1, 100);
    m_quality->setValue(g_quality);
    m_qualityValue = new QLabel(QString::number(m_quality->value()), this);
    row->addWidget(m_qualityCaption, 2);
    row->addWidget(m_quality, 3);
    row->addWidget(m_qualityValue, 1);
    m_warning = new QLabel(trSaveSettings(4), this);
    m_advice = new QLabel(trSaveSettings(5), this);
    AddRow(column)->addWidget(m_warning);
    AddRow(column)->addWidget(m_advice);

    // setChecked above ran before the connections existed, and clicked does not fire for changes
    // made by code, so the edits get their state here.
    m_width->setEnabled(m_limit->isChecked());
    m_height->setEnabled(m_limit->isChecked());
    ShowJpegControls();
    addOkCancelButtons(this, column);
    setWindowTitle(kExportText(0));

    // activated and clicked fire for user actions only. Code that changes the format or limit box
    // itself must also call onFormat or onCheckLimit, or the remembered values and dependent
    // controls fall behind. valueChanged fires in both cases.
    connect(m_format, QOverload<int>::of(&QComboBox::activated), this, &DialogExport::onFormat);
    connect(m_limit, &QCheckBox::clicked, this, &DialogExport::onCheckLimit);
    connect(m_quality, &QSlider::valueChanged, this, &DialogExport::onJpegSliderChanged);
}

int DialogExport::formatIndex() const { return m_format->currentIndex(); }
int DialogExport::jpegQuality() const { return m_quality->value(); }
bool DialogExport::forceBlackWhite() const { return m_blackWhite->isChecked(); }
// isHidden looks at the slider's own flag, so the answer is right even before the dialog is on
// screen; isVisible would be false then.
bool DialogExport::isJpegShown() const { return !m_quality->isHidden(); }

bool DialogExport::sizeLimit(int& width, int& height) const
{
    if (!m_limit->isChecked())
        return false;
    bool okW = false;
    bool okH = false;
    // Both outputs are written before they are checked, so they count only when the result is
    // true: "800" and "0" leave 800 and 0 and return false. Base 10 reads "010" as ten and refuses
    // "0x10".
    width = m_width->text().toInt(&okW, 10);
    height = m_height->text().toInt(&okH, 10);
    // A side below 1 gives no image: refused like text that is no number.
    if (!okW || !okH || width < 1 || height < 1)
        return false;
    CAppSettings& settings = AppSettings();
    settings.SetInt(kWidthKey, width);
    settings.SetInt(kHeightKey, height);
    return true;
}

// The saved limit numbers and the window place stay as they are.
void DialogExport::resetRemembered()
{
    g_format = 0;
    g_limitOn = false;
    g_quality = kDefaultQuality;
}

void DialogExport::onFormat(int index)
{
    g_format = index;
    ShowJpegControls();
}

void DialogExport::onCheckLimit(bool checked)
{
    // The remembered flag comes from the argument but the edits follow the box, so a direct call
    // should pass the box's real state.
    g_limitOn = checked;
    m_width->setEnabled(m_limit->isChecked());
    m_height->setEnabled(m_limit->isChecked());
}

void DialogExport::onJpegSliderChanged(int value)
{
    m_qualityValue->setText(QString::number(value));
    g_quality = value;
}

void DialogExport::ShowJpegControls()
{
    // 2 is the position of JPEG in the list filled by the constructor.
    const bool jpeg = m_format->currentIndex() == 2;
    for (QWidget* w : {static_cast<QWidget*>(m_qualityCaption), static_cast<QWidget*>(m_quality),
                       static_cast<QWidget*>(m_qualityValue), static_cast<QWidget*>(m_warning),
                       static_cast<QWidget*>(m_advice)})
        w->setVisible(jpeg);
    // The layout takes the hidden rows out before the size is fitted, so the dialog shrinks as well as grows.
    if (layout())
        layout()->activate();
    // This runs on every format change, so a size the user gave the window by hand is replaced by
    // the fitted one.
    adjustSize();
}

void DialogExport::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, g_place);
}

void DialogExport::hideEvent(QHideEvent* event)
{
    rememberPlace(this, g_place);
    QDialog::hideEvent(event);
}
