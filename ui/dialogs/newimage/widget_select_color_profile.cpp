/*
 * Lets the user pick an RGB and a CMYK profile, keeping each choice as a file path. A pick in a
 * combo goes to the onComboProfile slot, which turns the row into a path and has both labels
 * probed again from disk; the selectionChanged signal follows. The combos are not set from the
 * paths, so the labels are what show the current choice, including one given through the setters.
 * Names and paths come from the application's shared profile list.
 */
#include "ui/dialogs/newimage/widget_select_color_profile.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <string>
#include <vector>

#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "core/util/file_stream.h"
#include "core/util/file_system.h"
#include "fileio/base/color_manager.h"
#include "fileio/base/color_profile_list.h"
#include "i18n/panel_texts.h"

namespace {

// Serves both as the "none" row of the combos and as the label text when no usable profile is set.
const QString kNoProfile = QStringLiteral("-----");

const CColorProfileList& ProfileList() { return CAppCore::Get()->GetPaintContext().ColorManagement(); }

// The two widgets share the width 1 to 2. Adding them to the layout makes them children of the
// row, so the labels created without a parent are owned too.
QWidget* ProfileRow(QWidget* parent, QWidget* first, QWidget* second)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(first, 1);
    layout->addWidget(second, 2);
    return row;
}

// Rows 0 and 1 are the heading and "none", so name i lands on row i + 2; the onComboProfile slots
// subtract the same 2. Adding a fixed row here means changing them as well.
void FillCombo(QComboBox* combo, const QString& heading, const std::vector<std::string>& names)
{
    combo->clear();
    combo->addItem(QStringLiteral("[ ") + heading + QStringLiteral(" ]"));
    combo->addItem(kNoProfile);
    for (const std::string& name : names) {
        const QString text = elideProfileName(QString::fromLatin1(name.c_str()));
        combo->addItem(text, text);
    }
}

// The description of the file when it is a profile of that kind; false otherwise.
bool ProbeProfileFile(const QString& path, int wantedKind, QString& description)
{
    if (path.isEmpty() || !FileExists(path))
        return false;
    // The size is checked before loading so that an oversized file is never read into memory, and
    // again on the buffer, since the file may have changed in between.
    const int64_t size = GetFileSize(path);
    if (size <= 0 || size > CColorManager::kMaxProfileBytes)
        return false;
    CFileBuffer file;
    if (!file.Load(path) || file.GetSize() <= 0 || file.GetSize() > CColorManager::kMaxProfileBytes)
        return false;
    int kind = -1;
    std::string name;
    // A valid profile of the other colour space is refused too, so a CMYK file set as the RGB path
    // shows "-----".
    if (!ProbeIccProfile(file.GetData(), int(file.GetSize()), kind, name) || kind != wantedKind)
        return false;
    description = QString::fromLatin1(name.c_str());
    return true;
}

// A failed probe changes only the label; the stored path stays and the path getter still returns
// it.
void ShowProfileLabel(QLabel* label, const QString& path, int kind)
{
    QString description;
    if (ProbeProfileFile(path, kind, description)) {
        label->setText(elideProfileName(description));
        label->setToolTip(description);
    } else {
        label->setText(kNoProfile);
        label->setToolTip(kNoProfile);
    }
}

}  // namespace

QString elideProfileName(const QString& text)
{
    if (text.size() > 29)
        return text.left(30) + QStringLiteral("...");
    return text;
}

WidgetSelectColorProfile::WidgetSelectColorProfile(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    m_rgbLabel = new QLabel(this);
    m_rgbCombo = new QComboBox(this);
    m_cmykLabel = new QLabel(this);
    m_cmykCombo = new QComboBox(this);
    layout->addWidget(ProfileRow(this, new QLabel(trNewImage(54)), m_rgbLabel));
    layout->addWidget(ProfileRow(this, new QLabel(), m_rgbCombo));
    layout->addWidget(ProfileRow(this, new QLabel(trNewImage(55)), m_cmykLabel));
    layout->addWidget(ProfileRow(this, new QLabel(), m_cmykCombo));
    for (QLabel* label : {m_rgbLabel, m_cmykLabel}) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    for (QComboBox* combo : {m_rgbCombo, m_cmykCombo}) {
        combo->setMaxVisibleItems(30);
        combo->view()->setMinimumWidth(480);
    }
    // Both paths are still empty here, so the labels start at "-----" until paths are set and
    // updateProfileLabels is called.
    fillProfileLists();
    // The signal activated fires for the user's picks only, so refilling a combo leaves the paths
    // alone. Qt calls slots in the order of connection: the path is stored first, and listeners of
    // selectionChangedRGB or selectionChangedCMYK then read the new one. A pick of the heading
    // still emits the signal.
    connect(m_rgbCombo, QOverload<int>::of(&QComboBox::activated), this,
            &WidgetSelectColorProfile::onComboProfileRGB);
    connect(m_cmykCombo, QOverload<int>::of(&QComboBox::activated), this,
            &WidgetSelectColorProfile::onComboProfileCMYK);
    connect(m_rgbCombo, QOverload<int>::of(&QComboBox::activated), this,
            &WidgetSelectColorProfile::selectionChangedRGB);
    connect(m_cmykCombo, QOverload<int>::of(&QComboBox::activated), this,
            &WidgetSelectColorProfile::selectionChangedCMYK);
}

void WidgetSelectColorProfile::fillProfileLists()
{
    const CColorProfileList& list = ProfileList();
    FillCombo(m_rgbCombo, trNewImage(56), list.rgbNames);
    FillCombo(m_cmykCombo, trNewImage(57), list.cmykNames);
    updateProfileLabels();
}

void WidgetSelectColorProfile::updateProfileLabels()
{
    ShowProfileLabel(m_rgbLabel, m_rgbPath, CColorManager::kProfileKindRgb);
    ShowProfileLabel(m_cmykLabel, m_cmykPath, CColorManager::kProfileKindCmyk);
}

void WidgetSelectColorProfile::onComboProfileRGB(int index)
{
    const std::vector<QString>& paths = ProfileList().rgbPaths;
    // Row 4, for example, takes paths[2]. The bound is checked against the paths, not the names
    // shown, so a row without a path is ignored.
    if (index == 1)
        m_rgbPath.clear();
    else if (index >= 2 && size_t(index - 2) < paths.size())
        m_rgbPath = paths[size_t(index - 2)];
    else
        return;
    updateProfileLabels();
}

void WidgetSelectColorProfile::onComboProfileCMYK(int index)
{
    const std::vector<QString>& paths = ProfileList().cmykPaths;
    if (index == 1)
        m_cmykPath.clear();
    else if (index >= 2 && size_t(index - 2) < paths.size())
        m_cmykPath = paths[size_t(index - 2)];
    else
        return;
    updateProfileLabels();
}
