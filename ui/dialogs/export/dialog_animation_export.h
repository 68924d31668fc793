#pragma once
// The options of the animated GIF and APNG exports and of the APNG-to-GIF conversion. They only collect
// values; the canvas window writes. The GIF and APNG dialogs open with the choices of the last export of
// the run that wrote a file (the export calls rememberValues once its file is written).

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

class DialogAGIF : public QDialog {
public:
    explicit DialogAGIF(QWidget* parent = nullptr);
    // The combo box's text as a decimal number held within 1..120; 8 when it is none.
    int frameRate() const;
    void setFrameRate(int frameRate);
    bool isInfiniteLoop() const;
    void setInfiniteLoop(bool on);
    QComboBox* rateBox() const { return m_rate; }
    QCheckBox* loopBox() const { return m_loop; }

    // The loop choice becomes the one the next dialog opens with.
    void rememberValues() const;
    // Back to the start of a run: endless loop.
    static void resetRemembered();

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QComboBox* m_rate = nullptr;
    QCheckBox* m_loop = nullptr;
};

class DialogAPNG : public QDialog {
public:
    explicit DialogAPNG(QWidget* parent = nullptr);
    int frameRate() const;
    void setFrameRate(int frameRate);
    bool isTransparent() const;
    void setTransparent(bool on);
    bool isInfiniteLoop() const;
    void setInfiniteLoop(bool on);
    // 1..100; used while the loop is not endless.
    int loopCount() const;
    void setLoopCount(int count);
    QComboBox* rateBox() const { return m_rate; }
    QCheckBox* transparentBox() const { return m_transparent; }
    QCheckBox* loopBox() const { return m_loop; }
    QLabel* countLabel() const { return m_countLabel; }
    QSpinBox* countBox() const { return m_count; }

    // The transparency, loop and loop-count choices become the ones the next dialog opens with.
    void rememberValues() const;
    // Back to the start of a run: opaque, endless, one loop.
    static void resetRemembered();

    // The loop-count label and box are enabled exactly while the loop is not endless.
    void onInfinite(bool on);

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QComboBox* m_rate = nullptr;
    QCheckBox* m_transparent = nullptr;
    QCheckBox* m_loop = nullptr;
    QLabel* m_countLabel = nullptr;
    QSpinBox* m_count = nullptr;
};

// The APNG-to-GIF conversion's options: two labels the caller fills (the source and its length), whether
// to fit the GIF within a number of seconds (on when opened) and that number ("10" when opened).
class DialogConvertGif : public QDialog {
public:
    explicit DialogConvertGif(QWidget* parent = nullptr);
    void setTexts(const QString& source, const QString& length);
    QString sourceText() const;
    QString lengthText() const;
    bool isFitted() const;
    // The seconds typed or chosen; 0 (no limit) when the text is not a whole number above 0.
    int seconds() const;
    // The seconds while the fit box is checked, else 0.
    int limitSeconds() const;
    QCheckBox* fitBox() const { return m_fit; }
    QComboBox* secondsBox() const { return m_seconds; }

    // The seconds list is enabled exactly while the fit box is checked.
    void onCheckShort(bool checked);

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLabel* m_source = nullptr;
    QLabel* m_length = nullptr;
    QCheckBox* m_fit = nullptr;
    QComboBox* m_seconds = nullptr;
};
