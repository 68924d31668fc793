#pragma once
// The Animation page of the new-image dialog: the canvas size in a unit at a resolution (the Standard
// page's size rules), the background, the number of frames, a folder per frame and the frame rate.

#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class WidgetNewAnime : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxFrames = 180;

    explicit WidgetNewAnime(QWidget* parent = nullptr);

    // ---- Read after OK ----
    int widthPixels() const { return m_widthPixels; }
    int heightPixels() const { return m_heightPixels; }
    int widthUnit() const;
    int heightUnit() const;
    QString widthText() const;
    QString heightText() const;
    // The resolution text held within 1..2400.
    int resolution() const;
    // The frames text as a number within 1..180; a text that is not a positive number gives 1.
    int frameCount() const;
    bool folderPerFrame() const;
    // Frames per second of the rate combo's row.
    int frameRate() const;
    int backgroundIndex() const;

    // ---- Set before exec ----
    void setWidthPixels(int pixels);
    void setHeightPixels(int pixels);
    void setResolution(int dpi);
    void setWidthUnit(int unit);
    void setHeightUnit(int unit);
    void setWidthText(const QString& text);
    void setHeightText(const QString& text);
    void setFrameCount(int frames);
    // A rate of the table selects its row; any other rate leaves the combo.
    void setFrameRate(int fps);
    void setBackgroundIndex(int index);

    // ---- Controls ----
    QLineEdit* widthEdit() const { return m_widthEdit; }
    QLineEdit* heightEdit() const { return m_heightEdit; }
    QComboBox* resolutionCombo() const { return m_resolutionCombo; }
    QComboBox* widthUnitCombo() const { return m_widthUnitCombo; }
    QComboBox* heightUnitCombo() const { return m_heightUnitCombo; }
    QComboBox* framesCombo() const { return m_framesCombo; }
    QCheckBox* folderBox() const { return m_folderBox; }
    QComboBox* frameRateCombo() const { return m_fpsCombo; }
    QComboBox* backgroundCombo() const { return m_backgroundCombo; }

public slots:
    void onWidthKeyUp();
    void onHeightKeyUp();
    void onUnitXChanged(int unit);
    void onUnitYChanged(int unit);
    void onDpiChanged(const QString& text);
    void onDpiChanged2(int index);
    void onExchange();
    void onComboBG(int index);

private:
    QLineEdit* m_widthEdit = nullptr;
    QLineEdit* m_heightEdit = nullptr;
    QComboBox* m_resolutionCombo = nullptr;
    QComboBox* m_widthUnitCombo = nullptr;
    QComboBox* m_heightUnitCombo = nullptr;
    QPushButton* m_exchangeButton = nullptr;
    QComboBox* m_backgroundCombo = nullptr;
    QComboBox* m_framesCombo = nullptr;
    QCheckBox* m_folderBox = nullptr;
    QComboBox* m_fpsCombo = nullptr;
    int m_widthUnitKind = 0;
    int m_heightUnitKind = 0;
    int m_widthPixels = 1600;
    int m_heightPixels = 1200;
};
