/*
 * Edits the colour management of the current canvas's document while the dialog is open. A slot
 * looks up the manager, changes it and calls Refresh to have the main window show the result;
 * changes of profile, monitor use, intent and black point also call ResetTransforms before that.
 * Choosing a profile then runs loadFrom, which copies the manager's state back into the controls.
 * The slots hang on the clicked and activated signals, which setChecked and setCurrentIndex do not
 * emit, so loadFrom can set the controls without starting the slots again.
 */
#include "ui/dialogs/canvas/dialog_cms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <string>

#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/app_services.h"
#include "document/document.h"
#include "fileio/base/color_manager.h"
#include "fileio/base/color_profile_list.h"
#include "i18n/common_texts.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"

namespace {

// Outlives the dialog, so a new one opens where the last one was hidden.
TDialogPlace g_cmsPlace;

// Caps the labels and combo boxes in pixels, so a long profile name cannot widen the dialog
// without limit.
constexpr int kCmsMaxWidth = 370;

WidgetCanvas* CmsCanvas() { return mainWindow ? mainWindow->currentCanvas() : nullptr; }

// Looked up at each use and not stored, so a slot acts on the document that is current at that
// moment. Null when there is no document, which the slots take as nothing to do.
CColorManager* CmsManager()
{
    CDocument* doc = DocumentOf(CmsCanvas());
    return doc ? doc->GetColorManager() : nullptr;
}

QString CmsName(const std::string& name)
{
    return name.empty() ? QStringLiteral("-----") : QString::fromStdString(name);
}

QLabel* CmsProfileLabel(const QString& initial)
{
    auto* label = new QLabel(initial);
    QFont font = label->font();
    font.setWeight(75);
    label->setFont(font);
    label->setMaximumWidth(kCmsMaxWidth);
    return label;
}

// The whole file when it is there and no larger than a profile may be; empty otherwise.
QByteArray CmsReadProfileFile(const QString& path)
{
    QFile file(path);
    // The size is tested before opening, so an oversized file is never read into memory. A missing
    // file has size 0 and is caught by the failing open.
    if (file.size() > CColorManager::kMaxProfileBytes || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

}  // namespace

QString DialogCMS::text(int id) const { return CTextForwarder(trCommon, 800)(id); }

DialogCMS::DialogCMS(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(text(0));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);

    m_enable = new QCheckBox(text(1));
    m_proof = new QCheckBox(text(2));
    layout->addWidget(m_enable);
    layout->addWidget(m_proof);

    const CColorProfileList& list = CAppCore::Get()->GetPaintContext().ColorManagement();
    // Builds one profile group and hands its label and combo box back through the reference
    // parameters, which are the dialog's members. Entry 0 is the bracketed prompt, entry 1 empties
    // the slot, and the profiles follow from entry 2 in list order; ChooseProfile relies on this
    // layout.
    const auto profileGroup = [&](int title, QLabel*& label, const QString& initial, QComboBox*& combo,
                                  int select, const std::vector<std::string>& names) {
        auto* group = new QGroupBox(text(title));
        auto* inner = new QVBoxLayout(group);
        label = CmsProfileLabel(initial);
        combo = new QComboBox;
        combo->setMaximumWidth(kCmsMaxWidth);
        combo->setMaxVisibleItems(30);
        combo->addItem(QStringLiteral("[ ") + text(select) + QStringLiteral(" ]"));
        combo->addItem(QStringLiteral("-----"));
        for (const std::string& name : names)
            combo->addItem(QString::fromStdString(name));
        inner->addWidget(label);
        inner->addWidget(combo);
        layout->addWidget(group);
    };
    profileGroup(3, m_rgbLabel, QStringLiteral("-----"), m_rgb, 5, list.rgbNames);
    profileGroup(4, m_cmykLabel, QString(), m_cmyk, 6, list.cmykNames);

    auto* display = new QGroupBox(text(7));
    auto* displayLayout = new QVBoxLayout(display);
    m_displayLabel = CmsProfileLabel(QString());
    m_monitor = new QCheckBox(text(16));
    displayLayout->addWidget(m_displayLabel);
    displayLayout->addWidget(m_monitor);
    layout->addWidget(display);

    m_folder = new QPushButton(text(14));
    m_folder->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_folder);

    auto* intentRow = new QHBoxLayout;
    m_intent = new QComboBox;
    // Texts 9 to 12 become entries 0 to 3, and the entry's index is passed on as the intent: text
    // 11 is entry 2 and sets intent 2.
    for (int i = 9; i <= 12; ++i)
        m_intent->addItem(text(i));
    m_intent->setCurrentIndex(0);
    intentRow->addWidget(new QLabel(text(8)));
    intentRow->addWidget(m_intent);
    layout->addLayout(intentRow);

    m_blackPoint = new QCheckBox(text(13));
    layout->addWidget(m_blackPoint);
    addOkCancelButtons(this, layout);

    connect(m_enable, &QCheckBox::clicked, this, [this](bool on) { onEnabled(on); });
    connect(m_proof, &QCheckBox::clicked, this, [this](bool on) { onProof(on); });
    connect(m_rgb, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { onComboRGB(i); });
    connect(m_cmyk, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { onComboCMYK(i); });
    connect(m_monitor, &QCheckBox::clicked, this, [this](bool on) { onCheckMonitor(on); });
    connect(m_intent, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { onComboIntent(i); });
    connect(m_blackPoint, &QCheckBox::clicked, this, [this](bool on) { onBlackPoint(on); });
    connect(m_folder, &QPushButton::clicked, this, [this](bool on) { onICCFolder(on); });
}

bool DialogCMS::useMonitorProfile() const { return m_monitor->isChecked(); }

void DialogCMS::loadFrom(CColorManager* m)
{
    if (!m)
        return;
    m_enable->setChecked(m->IsEnabled());
    m_enable->setEnabled(m->PrepareDisplayTransform());
    m_proof->setChecked(m->IsCmykView());
    // Soft proof needs both the transforms and colour management switched on. CreateTransforms
    // stands first, so it runs even while management is off.
    m_proof->setEnabled(m->CreateTransforms() && m->IsEnabled());
    m_rgbLabel->setText(CmsName(m->RgbProfileName()));
    m_cmykLabel->setText(CmsName(m->CmykProfileName()));
    m_displayLabel->setText(CmsName(m->DisplayProfileName()));
    // The other controls show m, but the monitor box follows the current canvas's manager and
    // keeps its state when there is none.
    if (CColorManager* current = CmsManager()) {
        m_monitor->setEnabled(!current->MonitorProfileData().isEmpty());
        m_monitor->setChecked(current->UseMonitorProfile());
    }
    // An intent outside 0..3 has no entry and is shown as entry 0; the manager's own value is not
    // changed here.
    m_intent->setCurrentIndex(m->GetIntent() >= 0 && m->GetIntent() <= 3 ? m->GetIntent() : 0);
    m_blackPoint->setChecked(m->GetBlackPointCompensation());
}

void DialogCMS::Refresh()
{
    if (mainWindow)
        mainWindow->afterColorManagementChange(CmsCanvas());
}

void DialogCMS::onEnabled(bool on)
{
    CColorManager* c = CmsManager();
    if (!c)
        return;
    c->SetEnabled(on);
    Refresh();
    // The proof box depends on management being on, so it is checked again after the switch.
    // Disabling it does not clear its tick.
    m_proof->setEnabled(c->CreateTransforms() && c->IsEnabled());
}

void DialogCMS::onProof(bool on)
{
    CColorManager* c = CmsManager();
    if (!c)
        return;
    c->SetCmykView(on);
    Refresh();
}

// True means the slot was touched, even if it was only emptied, and tells the combo handlers to
// reset the transforms and refresh. False covers a missing document, the prompt entry, an index
// beyond the list and a path that is no longer a file; the slot then keeps its profile.
bool DialogCMS::ChooseProfile(bool cmyk, int index)
{
    CColorManager* c = CmsManager();
    if (!c || index <= 0)
        return false;
    if (index == 1) {
        cmyk ? c->ClearCmykProfile() : c->ClearRgbProfile();
        return true;
    }
    const CColorProfileList& list = CAppCore::Get()->GetPaintContext().ColorManagement();
    const std::vector<QString>& paths = cmyk ? list.cmykPaths : list.rgbPaths;
    // Paths and names are matched by position, so the list must keep its order while the dialog is
    // open. Entry 5 is path 3.
    const size_t at = size_t(index - 2);
    if (at >= paths.size() || !QFileInfo(paths[at]).isFile())
        return false;
    // A file that is no longer a profile of the slot's colour space leaves the slot empty.
    const QByteArray bytes = CmsReadProfileFile(paths[at]);
    int kind = -1;
    std::string description;
    // The order of the tests matters: an empty result, which also stands for an oversized or
    // unreadable file, ends them at once, and kind is compared only after ClassifyProfile has
    // succeeded.
    const bool usable = !bytes.isEmpty() &&
                        CColorManager::ClassifyProfile(bytes.constData(), bytes.size(), kind, description) &&
                        kind == (cmyk ? CColorManager::kProfileKindCmyk : CColorManager::kProfileKindRgb);
    const bool loaded = usable && (cmyk ? c->LoadCmykProfile(bytes.constData(), bytes.size())
                                        : c->LoadRgbProfile(bytes.constData(), bytes.size()));
    // A profile of the right kind can still fail to load, and that empties the slot too instead of
    // leaving the old profile under a new selection.
    if (!loaded)
        cmyk ? c->ClearCmykProfile() : c->ClearRgbProfile();
    return true;
}

void DialogCMS::onComboRGB(int index)
{
    if (!ChooseProfile(false, index))
        return;
    // ChooseProfile returns true only when it found a manager, which is why c is used without a
    // check. loadFrom comes last, so the labels and boxes show the state after the reset and the
    // refresh.
    CColorManager* c = CmsManager();
    c->ResetTransforms();
    Refresh();
    loadFrom(c);
}

void DialogCMS::onComboCMYK(int index)
{
    if (!ChooseProfile(true, index))
        return;
    // The same steps as for RGB. Here loadFrom also decides anew, with the new CMYK profile in
    // place, whether the proof box can be used.
    CColorManager* c = CmsManager();
    c->ResetTransforms();
    Refresh();
    loadFrom(c);
}

void DialogCMS::onCheckMonitor(bool on)
{
    CColorManager* c = CmsManager();
    if (!c)
        return;
    c->SetUseMonitorProfile(on);
    // The label is set by hand because loadFrom does not run here; the name is read after the
    // switch, so it belongs to the newly chosen source.
    m_displayLabel->setText(QString::fromStdString(c->DisplayProfileName()));
    c->ResetTransforms();
    Refresh();
}

void DialogCMS::onComboIntent(int index)
{
    CColorManager* c = CmsManager();
    if (!c)
        return;
    c->SetIntent(index);
    c->ResetTransforms();
    Refresh();
}

void DialogCMS::onBlackPoint(bool on)
{
    CColorManager* c = CmsManager();
    if (!c)
        return;
    c->SetBlackPointCompensation(on);
    c->ResetTransforms();
    Refresh();
}

void DialogCMS::onICCFolder(bool)
{
    CWaitCursorScope wait;
    QDesktopServices::openUrl(QUrl::fromLocalFile(AppContext().iccProfileFolder()));
}

void DialogCMS::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, g_cmsPlace);
    // Tested at every show event, so the warning returns whenever the dialog opens without a
    // display profile. It comes after restorePlace, when the dialog is already at its remembered
    // place.
    if (CColorManager* c = CmsManager())
        if (!c->HasDisplayProfile())
            CanvasPrompts().warn(this, text(15));
}

void DialogCMS::hideEvent(QHideEvent* event)
{
    rememberPlace(this, g_cmsPlace);
    QDialog::hideEvent(event);
}
