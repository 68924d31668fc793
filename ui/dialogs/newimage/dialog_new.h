#pragma once
// The new-image dialog: the Standard, Comic and Animation pages above the colour-profile picker, and the
// runner that fills it from the "newDialog" keys, runs it and, after OK, makes the canvas window with its
// document and writes the keys and the size history back.

#include <QDialog>
#include <QString>

class CColorManager;
class QSettings;
class QTabWidget;
class WidgetCanvas;
class WidgetNewAnime;
class WidgetNewComic;
class WidgetNewStandard;
class WidgetSelectColorProfile;

class DialogNew : public QDialog {
    Q_OBJECT
public:
    enum : int { kTabStandard = 0, kTabComic = 1, kTabAnime = 2 };

    explicit DialogNew(QWidget* parent = nullptr);

    // The picker's chosen paths.
    QString rgbProfilePath() const;
    QString cmykProfilePath() const;
    // The tab shown at opening (an index the tab widget lacks shows the first).
    int tabIndex() const { return m_tabIndex; }
    void setTabIndex(int index) { m_tabIndex = index; }
    int currentTab() const;

    QTabWidget* tabWidget() const { return m_tabs; }
    WidgetNewStandard* standardTab() const { return m_standard; }
    WidgetNewComic* comicTab() const { return m_comic; }
    WidgetNewAnime* animeTab() const { return m_anime; }
    WidgetSelectColorProfile* profilePicker() const { return m_picker; }

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_tabIndex = 0;
    QTabWidget* m_tabs = nullptr;
    WidgetNewStandard* m_standard = nullptr;
    WidgetNewComic* m_comic = nullptr;
    WidgetNewAnime* m_anime = nullptr;
    WidgetSelectColorProfile* m_picker = nullptr;
};

// Hands the chosen profile files to the manager; an empty path, a missing, empty or oversized file and a
// profile the manager rejects leave that slot as it was.
void applyColorProfiles(const WidgetSelectColorProfile& picker, CColorManager& manager);

// The "newDialog" keys of settings into the dialog's pages and picker (each only when present and
// readable, held within its range; a list index outside its list is not applied), and the size history
// of historyPath (when not empty). settings may be null.
void loadNewImageSettings(DialogNew& dialog, QSettings* settings, const QString& historyPath);

// Runs DialogNew through the canvas prompts. With every document slot in use it returns at once. After OK:
// the new canvas window (parent given, not yet in the document area) with the current page's document, the
// keys written and the history saved; null and nothing written when cancelled. settings may be null.
WidgetCanvas* runNewImageDialog(QWidget* parent, QSettings* settings, const QString& historyPath);
