/*
 * Dialogs for naming a brush group and for picking a preset brush. Both pickers run through one
 * protected constructor that builds the preview, the combo and the buttons, and then fill the
 * combo and connect a handler of their own. A pick rewrites m_brush, loads its textures and
 * redraws the preview, so the caller finds the finished brush in brush() once the dialog is
 * accepted. The group dialog keeps its place on screen in a file-wide variable between showings.
 */
#include "ui/brush/dialog_brush_presets.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

#include "brush/base/paint_context.h"
#include "brush/brush_images.h"
#include "canvas/app_core.h"
#include "core/util/display_scale.h"
#include "core/util/progress.h"
#include "i18n/brush_texts.h"
#include "i18n/common_texts.h"
#include "ui/brush/brush_edit_widgets.h"
#include "ui/brush/widget_brush_list.h"
#include "ui/dialogs/dialog_support.h"

namespace {

// Written when a group dialog hides and read when one shows, so the place outlives the single
// dialog object.
TDialogPlace g_folderPlace;

// Adds the combo row and then the buttons to the end of the layout, so whatever must stand above
// them has to be added before the call.
void BuildPresetRows(QDialog* dialog, QVBoxLayout* layout, QComboBox* combo)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(trCommon(2501), dialog), 1);
    combo->setMaxVisibleItems(25);
    row->addWidget(combo, 2);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
}

void LoadPresetTextures(CBrushInfo& brush)
{
    // Without an application core there is no image store to load from, and the brush is left as
    // it is.
    if (CAppCore* core = CAppCore::Get())
        LoadBrushTexture(brush, core->GetPaintContext().brushImages);
}

}  // namespace

// ---- Group name ----

DialogBrushFolder::DialogBrushFolder(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(trBrushGroup(0));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(trBrushGroup(1), this));
    // The proposed name is a number from the clock, from 0 to 998: 12345 ms gives 357. A caller
    // with a name of its own replaces it through setName.
    m_edit = new QLineEdit(QString::number(GetElapsedMs() % 999), this);
    row->addWidget(m_edit);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void DialogBrushFolder::setName(const QString& name) { m_edit->setText(name); }
QString DialogBrushFolder::name() const { return m_edit->text(); }
// Only the width is a real wish. The height of 1 is raised to the minimum that the layout needs.
QSize DialogBrushFolder::sizeHint() const { return QSize(ScaleByDpiCeil(200), 1); }

void DialogBrushFolder::showEvent(QShowEvent* event)
{
    restorePlace(this, g_folderPlace);
    m_edit->setFocus();
    // With everything selected, the first key typed replaces the proposed name.
    m_edit->selectAll();
    QDialog::showEvent(event);
}

void DialogBrushFolder::hideEvent(QHideEvent* event)
{
    rememberPlace(this, g_folderPlace);
    QDialog::hideEvent(event);
}

// ---- Presets ----

DialogBrushPreset::DialogBrushPreset(QWidget* parent) : DialogBrushPreset(parent, false)
{
    for (int i = 0; i < WidgetBrushList::kBuiltinPresetCount; ++i)
        m_combo->addItem(WidgetBrushList::presetBrushName(i));
    // activated comes only from a user's choice, not from filling the combo or setting its index,
    // so the first preset has to be applied by hand below.
    connect(m_combo, QOverload<int>::of(&QComboBox::activated), this, &DialogBrushPreset::onComboSelect);
    // The entry the combo shows is the brush OK gives.
    onComboSelect(0);
}

// Leaves the combo empty and unconnected. The constructor that delegates here adds the entries,
// whose indexes its own onComboSelect understands.
DialogBrushPreset::DialogBrushPreset(QWidget* parent, bool unified) : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(trCommon(2500));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    m_brush.SetDefaults();
    auto* layout = new QVBoxLayout(this);
    m_preview = new WidgetBrushEditPreview(-1, this);
    layout->addWidget(m_preview);
    m_combo = new QComboBox(this);
    BuildPresetRows(this, layout, m_combo);
    if (!unified)
        return;
    refreshPreview();
    // The picture stays that of the default brush until an entry is picked.
    m_brush.SetKind(19);
    m_brush.name = QStringLiteral("Default Pen");
}

QSize DialogBrushPreset::sizeHint() const { return QSize(ScaleByDpiCeil(300), 1); }

void DialogBrushPreset::refreshPreview()
{
    // The textures have to be in the brush before the preview draws it.
    LoadPresetTextures(m_brush);
    m_preview->updateBrushPreview(&m_brush);
}

void DialogBrushPreset::onComboSelect(int index)
{
    WidgetBrushList::applyBuiltinPreset(m_brush, index);
    refreshPreview();
}

DialogBrushPreset2::DialogBrushPreset2(QWidget* parent) : DialogBrushPreset(parent, true)
{
    // This entry takes index 0, so preset i stands at index i and onComboSelect can pass the index
    // on unchanged.
    m_combo->addItem(QStringLiteral("---"));
    for (int i = 1; i <= kUnifiedPresetCount; ++i)
        m_combo->addItem(WidgetBrushList::unifiedPresetName(i));
    connect(m_combo, QOverload<int>::of(&QComboBox::activated), this, &DialogBrushPreset2::onComboSelect);
}

void DialogBrushPreset2::onComboSelect(int index)
{
    // Each pick starts again from the defaults, so nothing set by an earlier pick carries over
    // into the next one.
    m_brush.SetDefaults();
    m_brush.name.clear();
    if (index > 0)
        WidgetBrushList::applyUnifiedPreset(m_brush, index);
    refreshPreview();
}
