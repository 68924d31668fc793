#pragma once
// The Comic page of the new-image dialog: one manuscript page (or a spread) from its finish line, safe
// line, bleed and spine at a resolution. The canvas covers the finish line plus the bleed on every side;
// after the document is made, the page writes the comic guide, the white background and, for the four-panel
// templates, the panel frames into it.

#include <QString>
#include <QWidget>

class CCanvasView;
class CDocument;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class WidgetNewComic : public QWidget {
    Q_OBJECT
public:
    enum : int { kTemplateNone = 0, kTemplateYonkoma = 5, kTemplateYonkomaTitle = 6, kTemplateCount = 7 };
    // The four sizes, in the order the pixel values are refreshed.
    enum : int { kOuterWidth = 0, kOuterHeight = 1, kInnerWidth = 2, kInnerHeight = 3, kSizeCount = 4 };

    explicit WidgetNewComic(QWidget* parent = nullptr);

    // The resolution text held within 1..2400.
    int resolution() const;
    // The canvas size in pixels from the texts, spread, spine and bleed, held within 1..20000.
    int canvasWidth() const;
    int canvasHeight() const;
    // Writes the guide, the background choice and (templates 5 and 6) the panels into the view's document.
    void applyToDocument(CCanvasView* view) const;
    void applyToDocument(CDocument& document) const;

    int templateIndex() const;
    int backgroundIndex() const;
    QString resolutionText() const;
    QString bleedText() const;
    int frameWidth() const;
    QString sizeText(int which) const;
    int unitIndex(int which) const;
    int sizePixels(int which) const { return m_pixels[which]; }
    bool isSpread() const;
    QString spineText() const;

    // ---- Set before exec ----
    // Selects the template entry (a template fills the sizes).
    void setTemplateIndex(int index);
    void setResolutionText(const QString& text);
    void setBleedText(const QString& text);
    void setFrameWidth(int pixels);
    void setBackgroundIndex(int index);
    void setSizeText(int which, const QString& text);
    // Selects the unit and makes it the unit the text is read in, without converting the text.
    void setUnitIndex(int which, int unit);
    // The frame-width controls are enabled exactly for the four-panel templates.
    void updateFrameWidthEnabled();
    void refreshPixels();

    // ---- Controls ----
    QComboBox* templateCombo() const { return m_templateCombo; }
    QComboBox* resolutionCombo() const { return m_resolutionCombo; }
    QComboBox* backgroundCombo() const { return m_backgroundCombo; }
    QLineEdit* sizeEdit(int which) const { return m_sizeEdits[which]; }
    QComboBox* unitCombo(int which) const { return m_unitCombos[which]; }
    QLineEdit* bleedEdit() const { return m_bleedEdit; }
    QSpinBox* frameWidthSpin() const { return m_frameWidthSpin; }
    QLabel* frameWidthCaption() const { return m_frameWidthCaption; }
    QCheckBox* spreadBox() const { return m_spreadBox; }
    QLineEdit* spineEdit() const { return m_spineEdit; }

public slots:
    void onTemplateSelect(int index);
    void onCheckSpread();
    void onSpin(int value);
    void onKeyUp(const QString& text);
    void updateCaption();
    void onWidthKeyUp();
    void onHeightKeyUp();
    void onWidthKeyUp2();
    void onHeightKeyUp2();
    void onUnitXChanged(int unit);
    void onUnitYChanged(int unit);
    void onUnitXChanged2(int unit);
    void onUnitYChanged2(int unit);

private:
    void sizeKeyUp(int which);
    void unitChanged(int which, int unit);
    double canvasLength(int which, bool withSpread) const;

    QComboBox* m_templateCombo = nullptr;
    QComboBox* m_resolutionCombo = nullptr;
    QComboBox* m_backgroundCombo = nullptr;
    QGroupBox* m_outerBox = nullptr;
    QGroupBox* m_innerBox = nullptr;
    QLineEdit* m_sizeEdits[kSizeCount] = {};
    QComboBox* m_unitCombos[kSizeCount] = {};
    QLineEdit* m_bleedEdit = nullptr;
    QComboBox* m_bleedUnitCombo = nullptr;
    QSpinBox* m_frameWidthSpin = nullptr;
    QLabel* m_frameWidthCaption = nullptr;
    QCheckBox* m_spreadBox = nullptr;
    QLineEdit* m_spineEdit = nullptr;
    QComboBox* m_spineUnitCombo = nullptr;
    int m_unitKinds[kSizeCount] = {1, 1, 1, 1};
    int m_pixels[kSizeCount] = {};
};
