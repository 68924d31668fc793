#pragma once
// The text dialog: the lines, font, size, spacings, styles, rotation, colour and two edges of one text
// object, previewed live into the object its opener hands over. It also owns the program's font list.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <vector>

#include "core/image/display_image.h"
#include "objects/base/font_list.h"
#include "objects/base/text_object.h"

class CLayer;
class CMaterial;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolButton;
class WidgetCanvas;

// A swatch of one of the text dialog's colours; a click edits it in a colour dialog.
class WidgetTextColor : public QWidget {
public:
    explicit WidgetTextColor(QWidget* parent = nullptr);
    void bind(uint32_t* colour) { m_colour = colour; redraw(); }
    const uint32_t* bound() const { return m_colour; }
    const koru::CImageView& display() const { return m_display; }
    void redraw();
    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    uint32_t* m_colour = nullptr;
    koru::CImageView m_display;
};

// What the text dialogs remember while the program runs (the first three also in Config.ini).
struct TTextDialogMemory {
    int fontIndex = 0;
    double size = 10.0;
    int unit = 0;  // 0 pt, 1 pixel
    bool antiAliasing = true;
    int charSpacing = 0;
    int lineSpacing = 0;
    int align = 0;
    bool bold = false, italic = false, strike = false;
    uint32_t textColour = 0;
    uint32_t edgeColour1 = 0xFFFFFFFFu;
    uint32_t edgeColour2 = 0xFF000000u;
};

class DialogText : public QDialog {
    Q_OBJECT
public:
    static constexpr int kQuietMs = 1000;
    static constexpr double kMinSize = 1.0;
    static constexpr double kMaxSize = 1024.0;

    explicit DialogText(QWidget* parent = nullptr);
    ~DialogText() override;

    // The newest text dialog while it lives.
    static DialogText* instance();
    static TTextDialogMemory& memory();

    // ---- The font list (built once per run) ----
    static void ensureFontList();
    // The charset of the first entry named exactly face; 0 when none.
    static int fontCharset(const QString& face);
    static int fontCount();
    static QString fontName(int i);
    static int fontCharsetAt(int i);
    // Tests: the list as given, marked built.
    static void setFontListForTest(const std::vector<TFontRecord>& fonts);

    // ---- For the openers ----
    // A new text: empty box, OK off, the check box as given, the foreground colour as text colour.
    void prepareNewText(bool antiAliasing);
    void resetForNew(bool antiAliasing) { prepareNewText(antiAliasing); }
    void setTextObject(const CTextObject& t);
    void getTextObject(CTextObject& t);
    // The lines getTextObject writes: the text split at line feeds, without a last empty part.
    QStringList textLines() const;
    bool hasText() const;
    bool antiAliasing() const;
    void updateEdgeControls();
    // From the font chooser: the row selected and remembered, a change marked.
    void selectFont(int row);
    // The preview writes only into these (the opener keeps them alive and current while the dialog runs).
    void setPreviewLayer(WidgetCanvas* canvas, CLayer* layer);
    void setPreviewObject(WidgetCanvas* canvas, CLayer* layer, CMaterial* object);
    // One tick of the 100 ms timer: the preview when the change has rested (or was marked for this tick).
    void previewTick();
    bool previewPending() const { return m_dirty; }

    // Size text of the step buttons, as the rules give it; empty when nothing changes.
    static QString sizeStepText(double size, bool pixel, bool plus);
    // The text split as getTextObject splits it.
    static QStringList splitLines(const QString& text);

    // ---- Controls (tests) ----
    QComboBox* fontBox() const { return m_font; }
    QComboBox* sizeBox() const { return m_size; }
    QComboBox* unitBox() const { return m_unit; }
    QComboBox* alignBox() const { return m_align; }
    QComboBox* rotationBox() const { return m_rotBox; }
    QSlider* rotationSlider() const { return m_slider; }
    QSpinBox* charSpacingBox() const { return m_charSpacing; }
    QSpinBox* lineSpacingBox() const { return m_lineSpacing; }
    QSpinBox* edgeWidthBox(int i) const { return i == 0 ? m_edgeWidth1 : m_edgeWidth2; }
    QCheckBox* antiAliasBox() const { return m_aa; }
    QCheckBox* boldBox() const { return m_bold; }
    QCheckBox* italicBox() const { return m_italic; }
    QCheckBox* strikeBox() const { return m_strike; }
    QPlainTextEdit* textEdit() const { return m_text; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* swapButton() const { return m_swap; }
    QPushButton* clearButton() const { return m_clear; }
    QLabel* edgeColourLabel(int i) const { return i == 0 ? m_edgeLabel1 : m_edgeLabel2; }
    WidgetTextColor* textColourSwatch() const { return m_textSwatch; }
    WidgetTextColor* edgeSwatch(int i) const { return i == 0 ? m_edgeSwatch1 : m_edgeSwatch2; }
    QToolButton* minusButton() const { return m_minus; }
    QToolButton* plusButton() const { return m_plus; }

    // ---- Marks ----
    void markChanged();
    void markNextTick();

    QSize sizeHint() const override { return QSize(450, 1); }

public slots:
    void onFontSelect(int row);
    void onFontPreview(bool);
    void onCharSize();
    void onSizeMinus();
    void onSizePlus();
    void onCharSpacing(int value);
    void onLineSpacing(int value);
    void onEdge(int);
    void onClear(bool);
    void onSwap(bool);
    void onBoldItalicStrike();
    void onSliderRot(int value);
    void onSliderRotDone();
    void onComboRot(int);
    void onComboRot2(const QString&);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void stepSize(bool plus);
    void readSettings();
    void writeSettings() const;

    QComboBox* m_font = nullptr;
    QComboBox* m_size = nullptr;
    QToolButton* m_minus = nullptr;
    QToolButton* m_plus = nullptr;
    QComboBox* m_unit = nullptr;
    QCheckBox* m_aa = nullptr;
    QSpinBox* m_charSpacing = nullptr;
    QSpinBox* m_lineSpacing = nullptr;
    QComboBox* m_align = nullptr;
    QCheckBox* m_bold = nullptr;
    QCheckBox* m_italic = nullptr;
    QCheckBox* m_strike = nullptr;
    WidgetTextColor* m_textSwatch = nullptr;
    QSpinBox* m_edgeWidth1 = nullptr;
    QSpinBox* m_edgeWidth2 = nullptr;
    QLabel* m_edgeLabel1 = nullptr;
    QLabel* m_edgeLabel2 = nullptr;
    WidgetTextColor* m_edgeSwatch1 = nullptr;
    WidgetTextColor* m_edgeSwatch2 = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_swap = nullptr;
    QSlider* m_slider = nullptr;
    QComboBox* m_rotBox = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_ok = nullptr;

    uint64_t m_lastEdit = 0;
    bool m_dirty = false;
    bool m_nextTick = false;

    QPointer<WidgetCanvas> m_previewCanvas;
    CLayer* m_previewLayer = nullptr;
    TTextPageCache m_previewPages;  // the preview layer's page between ticks
    CMaterial* m_previewObject = nullptr;
};
