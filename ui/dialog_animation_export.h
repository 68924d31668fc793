#pragma once
// The options of the animated GIF and APNG exports: the frame rate (the MP4 dialog's editable list), the
// endless loop and, for APNG, the transparent background and the loop count. They only collect values; the
// canvas window writes.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QSpinBox;

class DialogAGIF : public QDialog {
public:
    explicit DialogAGIF(QWidget* parent = nullptr);
    // The combo box's text as a number cut to 1..120; 8 when it is not a number.
    int frameRate() const;
    void setFrameRate(int frameRate);
    bool isInfiniteLoop() const;
    void setInfiniteLoop(bool on);
    QComboBox* rateBox() const { return m_rate; }
    QCheckBox* loopBox() const { return m_loop; }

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
    // The loop-count box (1..100) is enabled while the loop is not endless.
    void setInfiniteLoop(bool on);
    int loopCount() const;
    void setLoopCount(int count);
    QComboBox* rateBox() const { return m_rate; }
    QCheckBox* transparentBox() const { return m_transparent; }
    QCheckBox* loopBox() const { return m_loop; }
    QSpinBox* countBox() const { return m_count; }

private:
    QComboBox* m_rate = nullptr;
    QCheckBox* m_transparent = nullptr;
    QCheckBox* m_loop = nullptr;
    QSpinBox* m_count = nullptr;
};

class QLabel;

// The APNG-to-GIF conversion's options: two labels the caller fills (the source and its length), whether
// to fit the GIF within a number of seconds (on when opened) and that number ("10" when opened).
class DialogConvertGif : public QDialog {
public:
    explicit DialogConvertGif(QWidget* parent = nullptr);
    void setTexts(const QString& source, const QString& length);
    QString sourceText() const;
    QString lengthText() const;
    bool isFitted() const;
    // The seconds typed or chosen; 0 when the text is not a whole number.
    int seconds() const;
    QCheckBox* fitBox() const { return m_fit; }
    QComboBox* secondsBox() const { return m_seconds; }

private:
    QLabel* m_source = nullptr;
    QLabel* m_length = nullptr;
    QCheckBox* m_fit = nullptr;
    QComboBox* m_seconds = nullptr;
};
