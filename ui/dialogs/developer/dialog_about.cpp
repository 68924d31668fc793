/*
 * Shows the version, a picture and the library list, and counts mouse presses as a hidden way to
 * two log windows. The constructor builds the fixed content. mousePressEvent keeps separate counts
 * with and without Shift, and the press that completes one opens the matching window on the parent
 * and closes the dialog.
 */
#include "ui/dialogs/developer/dialog_about.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/util/display_scale.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/main_window.h"
#include "ui/widget_resource.h"

#ifndef INKTHISTLE_VERSION_TEXT
// Used when the build defines no version; a replacement must also be a string literal, since
// QStringLiteral takes nothing else.
#define INKTHISTLE_VERSION_TEXT "0.0.0"
#endif

namespace {

const char* const kAboutLibraries[] = {
    "Qt - https://www.qt.io/",
    "Boost - https://www.boost.org/",
    "Snappy - https://google.github.io/snappy/",
    "TinyXml - http://www.grinninglizard.com/tinyxml/",
    "Little CMS - https://www.littlecms.com/",
    "Lua - https://www.lua.org/",
    "PicoJSON - https://github.com/kazuho/picojson",
    "gif-h - https://github.com/charlietangora/gif-h",
};

}  // namespace

DialogAbout::DialogAbout(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(versionTitle());
    removeHelpButton(this);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(new WidgetResource(QStringLiteral(":/images/about_free.png"), this), 0, Qt::AlignCenter);
    auto* label = new QLabel(QStringLiteral("We use the following library"), this);
    label->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(label);
    m_libraries = new QListWidget(this);
    m_libraries->setFocusPolicy(Qt::NoFocus);
    for (const char* library : kAboutLibraries)
        m_libraries->addItem(QString::fromLatin1(library));
    layout->addWidget(m_libraries);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    layout->addStretch(1);
}

QString DialogAbout::versionTitle() { return QStringLiteral("ver ") + QStringLiteral(INKTHISTLE_VERSION_TEXT); }

// The width of 1 leaves the real width to the layout's minimum; the height follows the display
// scale.
QSize DialogAbout::sizeHint() const { return QSize(1, ScaleByDpiCeil(460)); }

// The counts are not reset between presses, so six plain presses, two with Shift and one more
// plain press still open the debug log.
void DialogAbout::mousePressEvent(QMouseEvent* event)
{
    QDialog::mousePressEvent(event);
    if (event->modifiers() & Qt::ShiftModifier)
        ++m_shiftPresses;
    else
        ++m_plainPresses;
    auto* window = dynamic_cast<MainWindow*>(parentWidget());
    // The modifier is tested again so that a count already resting at seven does not react to a
    // press of the other sort.
    if (m_plainPresses == kPressesToOpen && (event->modifiers() & Qt::ShiftModifier) == 0) {
        if (window)
            window->showDebugLogWindow();
        // Closes the dialog even when the parent is no MainWindow and no log could be opened.
        reject();
    } else if (m_shiftPresses == kPressesToOpen && (event->modifiers() & Qt::ShiftModifier)) {
        if (window)
            window->showBenchLogWindow();
        reject();
    }
}
