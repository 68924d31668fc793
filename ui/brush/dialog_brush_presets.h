#pragma once
// The brush list's small dialogs: the group name, and the pickers of a built-in preset brush and of a
// unified preset brush, each with a live preview of the brush it would give.

#include <QDialog>

#include "brush/base/brush_info.h"

class QComboBox;
class QLineEdit;
class WidgetBrushEditPreview;

class DialogBrushFolder : public QDialog {
public:
    explicit DialogBrushFolder(QWidget* parent = nullptr);
    void setName(const QString& name);
    QString name() const;
    QLineEdit* nameEdit() const { return m_edit; }
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLineEdit* m_edit = nullptr;
};

// The built-in presets (0 .. 40). The brush starts as the preset the combo shows, so OK without a touch
// gives that preset.
class DialogBrushPreset : public QDialog {
public:
    explicit DialogBrushPreset(QWidget* parent = nullptr);
    const CBrushInfo& brush() const { return m_brush; }
    CBrushInfo& brush() { return m_brush; }
    QComboBox* combo() const { return m_combo; }
    WidgetBrushEditPreview* preview() const { return m_preview; }
    QSize sizeHint() const override;

    void onComboSelect(int index);

protected:
    DialogBrushPreset(QWidget* parent, bool unified);
    void refreshPreview();

    CBrushInfo m_brush;
    WidgetBrushEditPreview* m_preview = nullptr;
    QComboBox* m_combo = nullptr;
};

// The unified presets: "---" (the default brush of the unified kind) and presets 1 .. 4.
class DialogBrushPreset2 : public DialogBrushPreset {
public:
    explicit DialogBrushPreset2(QWidget* parent = nullptr);
    void onComboSelect(int index);
};
