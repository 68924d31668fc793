/*
 * Lists a category's commands with their key chords and lets the user change them through a second
 * dialog that listens to the keyboard. Both dialogs work on the one map behind EditedShortcutMap,
 * so an edit is in the map at once and Cancel in the list takes nothing back. The table is a plain
 * view: onEdit and onClear fetch the category's entries again and index them by row, so
 * updateTable must follow a change to the map. A capture runs from keyPressEvent through the map's
 * lookups to OK or the overwrite button.
 */
#include "ui/dialog_shortcut.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QStringListModel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/interface_helpers.h"
#include "canvas/base/app_context_text.h"
#include "core/util/display_scale.h"
#include "i18n/common_texts.h"
#include "i18n/menu_texts.h"
#include "i18n/panel_texts.h"
#include "ui/panel_manager.h"
#include "ui/widget_resource.h"

namespace {

// One row of the category list: the text function and the id to call it with for the shown name,
// and the untranslated prefix that selects the commands in the map.
struct TShortcutCategoryRow {
    QString (*table)(int id);
    int textId;
    const char* prefix;
};

// The position here is the row in the category list, and categoryText and categoryPrefix index it
// by that row. Keep the row count equal to kCategoryCount: a missing row would leave a null text
// function for categoryText to call. Filter takes its name from the layer menu's table, and Brush
// from the common texts.
const TShortcutCategoryRow kShortcutCategories[DialogShortcut::kCategoryCount] = {
    {trMenuFile, 0, "File"},          {trMenuEdit, 0, "Edit"},   {trMenuLayer, 0, "Layer"},
    {trMenuLayer, 32, "Filter"},      {trMenuSelect, 0, "Select"}, {trMenuSnap, 0, "Snap"},
    {trMenuColor, 0, "Color"},        {trCommon, 2100, "Brush"}, {trMenuView, 0, "View"},
    {trMenuAnimation, 0, "Anime"},    {trMenuTool, 0, "Tool"},
};

// The one map the editor changes.
ShortcutKeyMap& EditedShortcutMap() { return *PanelManager::instance().shortcutKeyMap; }

}  // namespace

// Letters and digits need no table, since Qt gives those keys their character code, so Key_A
// becomes "A" directly. F keys are computed, and the rest go through the switch.
QString ShortcutKeyText(int key)
{
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return QString(QChar(key));
    // Qt numbers the F keys without gaps, so the distance from F1 gives the number: Key_F13 is 12
    // above Key_F1, and 12 + 1 gives "F13".
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return QStringLiteral("F") + QString::number(key - Qt::Key_F1 + 1);
    switch (key) {
    case Qt::Key_Minus: return QStringLiteral("-");
    case Qt::Key_Plus: return QStringLiteral("+");
    case Qt::Key_Equal: return QStringLiteral("=");
    case Qt::Key_Acircumflex: return QStringLiteral("^");
    case Qt::Key_Backslash: return QStringLiteral("\\");
    case Qt::Key_At: return QStringLiteral("@");
    case Qt::Key_BracketLeft: return QStringLiteral("[");
    case Qt::Key_Semicolon: return QStringLiteral(";");
    case Qt::Key_Colon: return QStringLiteral(":");
    case Qt::Key_BracketRight: return QStringLiteral("]");
    case Qt::Key_Comma: return QStringLiteral(",");
    case Qt::Key_Period: return QStringLiteral(".");
    case Qt::Key_Slash: return QStringLiteral("/");
    case Qt::Key_Backspace: return QStringLiteral("Backspace");
    case Qt::Key_Return: return QStringLiteral("Return");
    case Qt::Key_Insert: return QStringLiteral("Insert");
    case Qt::Key_Delete: return QStringLiteral("Delete");
    case Qt::Key_Up: return QStringLiteral("Up");
    case Qt::Key_Down: return QStringLiteral("Down");
    case Qt::Key_Left: return QStringLiteral("Left");
    case Qt::Key_Right: return QStringLiteral("Right");
    // Modifier keys pressed alone end here too. keyPressEvent takes the empty text as a chord that
    // has no key yet.
    default: return QString();
    }
}

// For symbols Shift is already part of the key Qt reports, such as "+" on a layout where it is
// typed with Shift, so counting it again would make the chord depend on the keyboard layout. Shift
// pressed alone also gives false and so does not show up until a key that takes it is pressed.
bool ShortcutKeyTakesShift(int key)
{
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z) ||
        (key >= Qt::Key_F1 && key <= Qt::Key_F24))
        return true;
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        return true;
    default:
        return false;
    }
}

// ---- DialogShortcut ----

DialogShortcut::DialogShortcut(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    auto* row = new QHBoxLayout;
    outer->addLayout(row);

    QStringList categories;
    for (int i = 0; i < kCategoryCount; ++i)
        categories << categoryText(i);
    m_categoryModel = new QStringListModel(categories, this);
    m_categories = new QListView(this);
    m_categories->setModel(m_categoryModel);
    m_categories->setEditTriggers(QAbstractItemView::NoEditTriggers);
    row->addWidget(m_categories, 1);

    m_table = new QTableWidget(0, 2, this);
    m_table->setHorizontalHeaderLabels({trShortcut(7), trShortcut(8)});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    row->addWidget(m_table, 2);

    auto* column = new QVBoxLayout;
    m_edit = new QPushButton(trShortcut(4), this);
    m_clear = new QPushButton(trShortcut(5), this);
    m_init = new QPushButton(trShortcut(6), this);
    column->addWidget(m_edit);
    column->addWidget(m_clear);
    column->addWidget(m_init);
    column->addStretch();
    row->addLayout(column, 1);

    m_buttons = addOkCancelButtons(this, outer);

    // The row is chosen before the signals are connected, so onCategory does not run for it and
    // the table has to be filled by hand.
    m_categories->setCurrentIndex(m_categoryModel->index(0, 0));
    updateTable();
    m_edit->setEnabled(false);
    m_clear->setEnabled(false);

    connect(m_edit, &QPushButton::clicked, this, [this] { onEdit(); });
    connect(m_clear, &QPushButton::clicked, this, [this] { onClear(); });
    connect(m_init, &QPushButton::clicked, this, [this] { onInit(); });
    connect(m_categories->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) { onCategory(current); });
    connect(m_table, &QTableWidget::currentCellChanged, this,
            [this](int r, int c, int pr, int pc) { onCellChanged(r, c, pr, pc); });
    setWindowTitle(trShortcut(0));
}

QSize DialogShortcut::sizeHint() const { return QSize(ScaleByDpiCeil(700), ScaleByDpiCeil(500)); }

QString DialogShortcut::categoryText(int row)
{
    if (row < 0 || row >= kCategoryCount)
        return QString();
    const TShortcutCategoryRow& category = kShortcutCategories[row];
    return stripAcceleratorSuffix(category.table(category.textId));
}

QString DialogShortcut::categoryPrefix(int row)
{
    return row < 0 || row >= kCategoryCount ? QString() : QLatin1String(kShortcutCategories[row].prefix);
}

// With no current row the index gives -1, the prefix is empty and out is left as it was, so
// callers pass in an empty vector.
void DialogShortcut::currentCategoryCommands(std::vector<ShortcutEntry>& out) const
{
    const QString prefix = categoryPrefix(m_categories->currentIndex().row());
    if (!prefix.isEmpty())
        EditedShortcutMap().commandsOfCategory(prefix, out);
}

// Rebuilds the table in the order the map returns the entries, which keeps row r equal to
// entries[r] for onEdit and onClear. Removing the rows also drops the current cell, which reaches
// onCellChanged and turns Edit and Clear off until a cell is current again.
void DialogShortcut::updateTable()
{
    m_table->setRowCount(0);
    std::vector<ShortcutEntry> entries;
    currentCategoryCommands(entries);
    for (const ShortcutEntry& entry : entries) {
        const int r = m_table->rowCount();
        m_table->insertRow(r);
        auto* name = new QTableWidgetItem(entry.name);
        auto* chord = new QTableWidgetItem(entry.displayText());
        // Cells are read-only: typing into one would change the text without changing the map.
        for (QTableWidgetItem* item : {name, chord})
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        m_table->setItem(r, 0, name);
        m_table->setItem(r, 1, chord);
    }
}

void DialogShortcut::onCategory(const QModelIndex&) { updateTable(); }

void DialogShortcut::onCellChanged(int, int, int, int)
{
    // The row and column arguments are not needed; an invalid current index means that there is no
    // command for Edit or Clear to act on.
    const bool valid = m_table->currentIndex().isValid();
    m_edit->setEnabled(valid);
    m_clear->setEnabled(valid);
}

// Hands a copy of the selected entry to the capture dialog, so the map stays untouched until the
// dialog is accepted. After an overwrite, onOverwirte has already stored the chord, and storing
// the same entry here again changes nothing more.
void DialogShortcut::onEdit()
{
    const int r = m_table->currentRow();
    std::vector<ShortcutEntry> entries;
    currentCategoryCommands(entries);
    auto* input = new DialogShortcutInput(nullptr);
    if (r >= 0 && r < int(entries.size()))
        input->entry() = entries[r];
    // The dialog can be accepted with the key emptied again, for example when Ctrl is pressed
    // while A is still held. A chord of modifiers alone is not stored.
    if (input->exec() == QDialog::Accepted && !input->entry().key.isEmpty() && r >= 0) {
        EditedShortcutMap().setChord(input->entry());
        updateTable();
    }
    delete input;
}

// Clearing is setting an empty chord: a copy of the entry loses its keys and goes back through
// setChord, so the command itself stays in the list.
void DialogShortcut::onClear()
{
    const int r = m_table->currentRow();
    if (r < 0)
        return;
    std::vector<ShortcutEntry> entries;
    currentCategoryCommands(entries);
    if (r >= int(entries.size()))
        return;
    ShortcutEntry cleared = entries[r];
    cleared.clearChord();
    EditedShortcutMap().setChord(cleared);
    updateTable();
}

void DialogShortcut::onInit()
{
    // Closing the question in any way other than OK keeps the present shortcuts.
    if (QMessageBox::question(this, QString(), trShortcut(10), QMessageBox::Ok | QMessageBox::Cancel,
                              QMessageBox::NoButton) != QMessageBox::Ok)
        return;
    EditedShortcutMap().resetToDefaults();
    updateTable();
}

// ---- DialogShortcutInput ----

DialogShortcutInput::DialogShortcutInput(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_prompt = new QLabel(trShortcut(1), this);
    m_picture = new WidgetResource(QStringLiteral(":/images/shortcut_image.png"), this);
    m_chord = new QLabel(this);
    m_status = new QLabel(this);
    m_detail = new QLabel(this);
    QFont bold = m_prompt->font();
    bold.setWeight(75);
    bold.setPointSize(14);
    for (QLabel* label : {m_prompt, m_chord, m_status, m_detail}) {
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        label->setFont(bold);
    }
    m_overwrite = new QPushButton(trShortcut(9), this);
    m_overwrite->hide();
    // No layout is passed because the button box is added at the end of the constructor, below the
    // overwrite button.
    m_buttons = addOkCancelButtons(this, nullptr);
    okButton()->setEnabled(false);
    // Every key comes to the dialog: no button takes the focus (Space would press it).
    m_overwrite->setFocusPolicy(Qt::NoFocus);
    for (QAbstractButton* button : m_buttons->buttons())
        button->setFocusPolicy(Qt::NoFocus);

    layout->addWidget(m_prompt);
    layout->addWidget(m_picture, 0, Qt::AlignHCenter);
    layout->addWidget(m_chord);
    layout->addWidget(m_status);
    layout->addWidget(m_detail);
    layout->addWidget(m_overwrite, 0, Qt::AlignHCenter);
    layout->addWidget(m_buttons);

    connect(m_overwrite, &QPushButton::clicked, this, [this] { onOverwirte(); });
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(trShortcut(0));
}

QSize DialogShortcutInput::sizeHint() const { return QSize(ScaleByDpiCeil(400), ScaleByDpiCeil(200)); }

QPushButton* DialogShortcutInput::okButton() const { return m_buttons->button(QDialogButtonBox::Ok); }

// Collects a chord over several presses. For Ctrl and then S, the first press clears the old chord
// and shows "Ctrl + ", and the second adds the key, shows "Ctrl + S" and looks it up. Modifiers
// are only added while a key is held, so letting go of Ctrl before S does not lose it.
void DialogShortcutInput::keyPressEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat())
        return;
    m_picture->hide();
    // No counted key is down, so this press starts a new chord. The old result, OK and the
    // overwrite button must go with it, or they would still refer to the previous chord.
    if (m_heldKeys == 0) {
        m_entry.clearChord();
        okButton()->setEnabled(false);
        m_overwrite->hide();
        m_status->clear();
        m_detail->clear();
    }
    ++m_heldKeys;
    const int key = event->key();
    // The latest press decides the key: with A held, pressing B turns the chord's key into B, and
    // pressing a modifier empties it.
    m_entry.key = ShortcutKeyText(key);
    Qt::KeyboardModifiers modifiers = event->modifiers();
    // Some window systems leave a modifier key's own flag out of its press: the key counts as held.
    if (key == Qt::Key_Control)
        modifiers |= Qt::ControlModifier;
    else if (key == Qt::Key_Alt)
        modifiers |= Qt::AltModifier;
    if (modifiers & Qt::ControlModifier)
        m_entry.ctrl = true;
    if ((modifiers & Qt::ShiftModifier) && ShortcutKeyTakesShift(key))
        m_entry.shift = true;
    if (modifiers & Qt::AltModifier)
        m_entry.alt = true;
    QString modifierText;
    if (m_entry.ctrl)
        modifierText += QStringLiteral("Ctrl + ");
    if (m_entry.shift)
        modifierText += QStringLiteral("Shift + ");
    if (m_entry.alt)
        modifierText += QStringLiteral("Alt + ");

    const ShortcutKeyMap& map = EditedShortcutMap();
    ShortcutEntry found;
    // A reserved chord loses its key, so just the modifiers are shown and neither onEdit nor
    // onOverwirte will store it.
    if (!m_entry.key.isEmpty() && map.findReserved(m_entry, found)) {
        m_entry.key.clear();
        m_chord->setText(modifierText);
        return;
    }
    m_chord->setText(modifierText + m_entry.key);
    if (m_entry.key.isEmpty())
        return;
    // A chord that is already in use keeps OK off and names its holder; the overwrite button is
    // then the way to take it.
    if (map.findByChord(m_entry, found)) {
        m_status->setText(trShortcut(2));
        m_detail->setText(found.category + QStringLiteral(" -> ") + found.name);
        okButton()->setEnabled(false);
        m_overwrite->show();
        m_overwrite->adjustSize();
    } else {
        m_status->setText(QStringLiteral("OK"));
        m_detail->clear();
        okButton()->setEnabled(true);
    }
}

void DialogShortcutInput::keyReleaseEvent(QKeyEvent* event)
{
    // Only releases of counted presses: the key that opened the dialog is let go here first.
    if (event->isAutoRepeat() || m_heldKeys <= 0)
        return;
    --m_heldKeys;
}

void DialogShortcutInput::onOverwirte()
{
    // Without a key the chord is no shortcut to take over.
    if (m_entry.key.isEmpty())
        return;
    ShortcutKeyMap& map = EditedShortcutMap();
    ShortcutEntry holder;
    // The holder is looked up and cleared before the new chord is stored. In the other order the
    // lookup could find the edited command itself and clear that one.
    if (map.findByChord(m_entry, holder))
        map.clearCommand(holder);
    map.setChord(m_entry);
    accept();
}
