#pragma once
// The rasterize dialog: the output (colour, greyscale, monochrome), three switches and the area. It starts
// from the last accepted choices, which the command keeps for the program's run (rememberChoices).

#include <QDialog>

class CDocument;
class QCheckBox;
class QComboBox;

class DialogRaster : public QDialog {
public:
    explicit DialogRaster(QWidget* parent = nullptr);

    // The area list: "Canvas" and "Extended to Tombo", then "Outer Frame" and "Inner Frame" unless the
    // document's comic guide is a spread; a remembered area beyond the list shows "Canvas". With the guide
    // hidden or a selection present the list is disabled on "Canvas".
    void fillKinds(const CDocument* document);

    int outputIndex() const;  // 0 colour, 1 greyscale, 2 monochrome
    bool forceBlackWhite() const;
    bool excludeText() const;
    bool noHalftone() const;
    // The area the command uses: the list's index while it is enabled, else 0.
    int areaIndex() const;
    // The output kind of the rasterize record: 4, 2 or 1 by the output index.
    static int outputKind(int outputIndex);
    // The current choices become the start of the next dialog.
    void rememberChoices() const;

    QComboBox* outputCombo() const { return m_output; }
    QComboBox* areaCombo() const { return m_area; }
    QCheckBox* forceCheck() const { return m_force; }
    QCheckBox* excludeTextCheck() const { return m_excludeText; }
    QCheckBox* noHalftoneCheck() const { return m_noHalftone; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QComboBox* m_output = nullptr;
    QCheckBox* m_force = nullptr;
    QCheckBox* m_excludeText = nullptr;
    QCheckBox* m_noHalftone = nullptr;
    QComboBox* m_area = nullptr;
};
