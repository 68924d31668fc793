#pragma once
// The comic guide settings of a document: finish and safe line sizes with their units, the bleed and the
// spine in millimetres and the spread flag. fillValues shows the stored guide (or sizes proposed from the
// canvas when none was set up); readValues writes the controls back, each size held within 0..30000.

#include <QDialog>

class CCanvasView;
class QCheckBox;
class QComboBox;
class QLineEdit;
struct TComicGuide;

class DialogComicGuide : public QDialog {
    Q_OBJECT
public:
    // The largest value readValues keeps, in the unit of its edit.
    static constexpr double kMaxValue = 30000.0;
    // The smallest size a proposal shows, in centimetres.
    static constexpr double kMinProposal = 0.1;

    explicit DialogComicGuide(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    void fillValues(const CCanvasView* view);
    void readValues(CCanvasView* view);
    // The same on a guide and a canvas size.
    void fillFromGuide(const TComicGuide& guide, int width, int height, int dpi);
    void readIntoGuide(TComicGuide& guide) const;

    // 0 outer width, 1 outer height, 2 inner width, 3 inner height.
    QLineEdit* sizeEdit(int i) const { return m_size[i]; }
    QComboBox* unitCombo(int i) const { return m_unit[i]; }
    QLineEdit* bleedEdit() const { return m_bleed; }
    QCheckBox* spreadBox() const { return m_spread; }
    QLineEdit* spineEdit() const { return m_spine; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLineEdit* m_size[4] = {};
    QComboBox* m_unit[4] = {};
    QLineEdit* m_bleed = nullptr;
    QCheckBox* m_spread = nullptr;
    QLineEdit* m_spine = nullptr;
};
