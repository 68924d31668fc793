#pragma once
// The two dialogs of the Select menu's edge commands. DialogExpand asks for the amount in pixels by which
// the selection grows or shrinks (the opener sets the title) and remembers its amount and check box when
// hidden, after Cancel too. DialogBorder asks for the position, width and corner style of the border drawn
// along the selection's edge; its values are remembered only through rememberValues, after OK.

#include <QDialog>

#include "ui/dialogs/dialog_support.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

class DialogExpand : public QDialog {
public:
    explicit DialogExpand(QWidget* parent = nullptr);
    QSpinBox* widthBox() const { return m_width; }
    QCheckBox* roundBox() const { return m_round; }
    int width() const;
    bool round() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QSpinBox* m_width = nullptr;
    QCheckBox* m_round = nullptr;
};

class DialogBorder : public QDialog {
public:
    explicit DialogBorder(QWidget* parent = nullptr);
    QComboBox* kindBox() const { return m_kind; }
    QSpinBox* widthBox() const { return m_width; }
    QCheckBox* roundBox() const { return m_round; }
    // 0 inside, 1 outside, 2 on the boundary.
    int kind() const;
    int width() const;
    bool round() const;
    // The values the next dialog starts from.
    static void rememberValues(int kind, int width, bool round);
    static void remember(int kind, int width, bool round) { rememberValues(kind, width, round); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QComboBox* m_kind = nullptr;
    QSpinBox* m_width = nullptr;
    QCheckBox* m_round = nullptr;
};
