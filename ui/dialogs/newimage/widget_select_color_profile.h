#pragma once
// The RGB and CMYK profile choice of the new-image dialog, from the application's profile list (filled at
// start-up). Each combo offers a heading, "-----" for none, then the profiles; the bold label above it shows
// the description probed from the chosen file.

#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;

// A text longer than 29 characters: its first 30 characters and "..."; shorter texts stay.
QString elideProfileName(const QString& text);

class WidgetSelectColorProfile : public QWidget {
    Q_OBJECT
public:
    explicit WidgetSelectColorProfile(QWidget* parent = nullptr);

    QString rgbProfilePath() const { return m_rgbPath; }
    QString cmykProfilePath() const { return m_cmykPath; }
    // Set from the settings; updateProfileLabels shows them.
    void setRgbProfilePath(const QString& path) { m_rgbPath = path; }
    void setCmykProfilePath(const QString& path) { m_cmykPath = path; }

    // Fills both combos from the application's profile list, then updates the labels.
    void fillProfileLists();
    // Each label: the elided description of its file, the whole one as tool tip, when the file exists and
    // is a profile of the label's colour space; else "-----".
    void updateProfileLabels();

    QComboBox* rgbCombo() const { return m_rgbCombo; }
    QComboBox* cmykCombo() const { return m_cmykCombo; }
    QLabel* rgbLabel() const { return m_rgbLabel; }
    QLabel* cmykLabel() const { return m_cmykLabel; }

signals:
    void selectionChangedRGB();
    void selectionChangedCMYK();

public slots:
    // 1 clears the path; 2 + i takes profile i of the list; the heading and indices past the list change
    // nothing.
    void onComboProfileRGB(int index);
    void onComboProfileCMYK(int index);

private:
    QLabel* m_rgbLabel = nullptr;
    QComboBox* m_rgbCombo = nullptr;
    QLabel* m_cmykLabel = nullptr;
    QComboBox* m_cmykCombo = nullptr;
    QString m_rgbPath;
    QString m_cmykPath;
};
