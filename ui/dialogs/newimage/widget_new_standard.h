#pragma once
// The Standard page of the new-image dialog: the canvas size in a unit at a resolution, paper and card
// templates, the first layer's kind, the background and the size history of NewHistory.ini. The size is
// held in pixels at all times, converted from the edits as the user types.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <vector>

class QComboBox;
class QLineEdit;
class QListView;
class QModelIndex;
class QPushButton;
class QStringListModel;
class WidgetBG;

// One size of the history: lengths in their units (0 pixel, 1 cm, 2 inch).
struct TSizeHistoryEntry {
    double width = 10.0;
    double height = 10.0;
    int widthUnit = 0;
    int heightUnit = 0;
    int resolution = 600;

    bool operator==(const TSizeHistoryEntry& o) const
    {
        return width == o.width && height == o.height && widthUnit == o.widthUnit && heightUnit == o.heightUnit &&
               resolution == o.resolution;
    }
};

class WidgetNewStandard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxHistory = 20;
    static constexpr int kTemplateCount = 21;

    explicit WidgetNewStandard(QWidget* parent = nullptr);

    // ---- Read after OK ----
    int widthPixels() const { return m_widthPixels; }
    int heightPixels() const { return m_heightPixels; }
    int widthUnit() const;
    int heightUnit() const;
    QString widthText() const;
    QString heightText() const;
    // The resolution text held within 1..2400.
    int resolution() const;
    int initialLayerIndex() const;
    int backgroundIndex() const;
    uint32_t backgroundColor() const;

    // ---- Set before exec ----
    void setWidthPixels(int pixels);
    void setHeightPixels(int pixels);
    void setResolution(int dpi);
    void setInitialLayerIndex(int index);
    // Converts the edit's value into the unit, then selects it.
    void setWidthUnit(int unit);
    void setHeightUnit(int unit);
    void setWidthText(const QString& text);
    void setHeightText(const QString& text);
    // Selects a background entry (0 transparent, 1 colour).
    void setStandardBackgroundIndex(int index);

    // ---- History ----
    const std::vector<TSizeHistoryEntry>& history() const { return m_history; }
    // The current edits, units and resolution first in the history (an equal entry moves up; at most 20).
    void addHistory();
    // The file's entries; values out of range are held in it, at most 20 entries are read.
    void loadHistory(const QString& path);
    // Nothing for an empty history; else the file holds exactly the history. False when it was not written.
    bool saveHistory(const QString& path) const;
    void refreshHistoryList();
    void updateDeleteButton();
    const QStringList& historyTexts() const { return m_historyTexts; }

    // ---- Controls ----
    QLineEdit* widthEdit() const { return m_widthEdit; }
    QLineEdit* heightEdit() const { return m_heightEdit; }
    QComboBox* templateCombo() const { return m_templateCombo; }
    QComboBox* resolutionCombo() const { return m_resolutionCombo; }
    QComboBox* widthUnitCombo() const { return m_widthUnitCombo; }
    QComboBox* heightUnitCombo() const { return m_heightUnitCombo; }
    QComboBox* backgroundCombo() const { return m_backgroundCombo; }
    WidgetBG* swatch() const { return m_swatch; }
    QListView* historyView() const { return m_historyView; }
    QPushButton* deleteButton() const { return m_deleteButton; }

public slots:
    void onWidthKeyUp();
    void onHeightKeyUp();
    void onUnitXChanged(int unit);
    void onUnitYChanged(int unit);
    void onDpiChanged(const QString& text);
    void onDpiChanged2(int index);
    void onTemplateSelect(int index);
    void onExchange();
    void onComboBG(int index);
    void onHistoryClick(const QModelIndex& index);
    void onHistoryDelete();

private:
    QLineEdit* m_widthEdit = nullptr;
    QLineEdit* m_heightEdit = nullptr;
    QComboBox* m_templateCombo = nullptr;
    QComboBox* m_resolutionCombo = nullptr;
    QComboBox* m_layerCombo = nullptr;
    QComboBox* m_widthUnitCombo = nullptr;
    QComboBox* m_heightUnitCombo = nullptr;
    QPushButton* m_exchangeButton = nullptr;
    QComboBox* m_backgroundCombo = nullptr;
    WidgetBG* m_swatch = nullptr;
    QListView* m_historyView = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QStringList m_historyTexts;
    QStringListModel* m_historyModel = nullptr;
    std::vector<TSizeHistoryEntry> m_history;
    int m_widthUnitKind = 0;
    int m_heightUnitKind = 0;
    int m_widthPixels = 1600;
    int m_heightPixels = 1200;
};
