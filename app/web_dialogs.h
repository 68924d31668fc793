#pragma once

#include <functional>
// The dialogs around the web service: the posting parameter dialogs and the four web-view dialogs (image
// post, staff page, brush store, start-up page). The web views load through a network manager without a
// proxy and with the transfer timeout; links open in the system browser only for http, https and mailto.

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QUrl>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QWebView;

// The entry points of the commands: each builds its dialog, runs it modally and deletes it.
// The brush store (the Brush menu's store command and the brush panel's store button).
void openBrushStore();
// The staff page over the parent (the Help menu's staff command).
void runStaffDialog(QWidget* parent);
class DialogAd;
// The start-up page (the start tick): loaded without being shown, then shown modally once its page has
// loaded; a page that fails to load is logged and the dialog deletes itself. It deletes itself when closed.
DialogAd* openStartPage();
// The canvas's image-sharing post: the parameter dialog, then the post dialog when memory allows; both run
// through run (exec when empty).
void postToTamrelGet(const std::function<int(QDialog*)>& run = {});

class DialogPostTamrelParam : public QDialog {
    Q_OBJECT
public:
    explicit DialogPostTamrelParam(QWidget* parent = nullptr);
    // Combo index 1: 10800, 2: 259200, 3: 2851200, else 180.
    int durationSeconds() const;
    bool isTransparent() const;
    QComboBox* durationCombo() const { return m_duration; }
    QCheckBox* transparentBox() const { return m_transparent; }

private:
    QComboBox* m_duration = nullptr;
    QCheckBox* m_transparent = nullptr;
};

class DialogPostTamrel : public QDialog {
    Q_OBJECT
public:
    explicit DialogPostTamrel(QWidget* parent = nullptr);
    void setDuration(int seconds) { m_duration = seconds; }
    void setTransparent(bool on) { m_transparent = on; }
    // True with a current canvas for which width x height x 16 bytes can be allocated (freed at once); a
    // warning over parent when they cannot.
    static bool checkMemory(QWidget* parent);
    // The form body of a post (Latin-1, not percent-encoded) of the PNG bytes for the duration.
    static QByteArray postBody(const QByteArray& png, int durationSeconds);
    QWebView* view() const { return m_view; }
    QSize sizeHint() const override;

public slots:
    void onLink(const QUrl& url);
    void onPostDone(bool ok);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void post();

    QWebView* m_view = nullptr;
    int m_duration = 180;
    bool m_transparent = false;
    bool m_posted = false;
};

class DialogPostPixivParam : public QDialog {
    Q_OBJECT
public:
    explicit DialogPostPixivParam(QWidget* parent = nullptr);
    // False when the fit box is off or a size does not parse or is below 1; else both sizes, also stored as
    // "pixivSketchDialog/width" and "pixivSketchDialog/height".
    bool getLimit(int& width, int& height) const;
    int imageKind() const;
    bool isTransparent() const;
    void updateEnables();

    QComboBox* kindCombo() const { return m_kind; }
    QCheckBox* transparentBox() const { return m_transparent; }
    QCheckBox* fitBox() const { return m_fit; }
    QLineEdit* widthEdit() const { return m_width; }
    QLineEdit* heightEdit() const { return m_height; }

public slots:
    void onCheckLimit(bool checked);
    void onComboType(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QComboBox* m_kind = nullptr;
    QCheckBox* m_transparent = nullptr;
    QCheckBox* m_fit = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;

    // Kept for the run.
    static bool s_hasPosition;
    static QPoint s_position;
    static bool s_lastFit;
    static int s_lastKind;
};

class DialogStaff : public QDialog {
    Q_OBJECT
public:
    explicit DialogStaff(QWidget* parent = nullptr);
    QWebView* view() const { return m_view; }
    QSize sizeHint() const override;

public slots:
    void onLink(const QUrl& url);

private:
    QWebView* m_view = nullptr;
};

// What the store page's script reaches as "dialogStore": the download request and nothing of the dialog.
class CStoreBridge : public QObject {
    Q_OBJECT
public:
    explicit CStoreBridge(QObject* parent) : QObject(parent) {}

public slots:
    void brush_dl(int id);
};

class DialogStore : public QDialog {
    Q_OBJECT
public:
    explicit DialogStore(QWidget* parent = nullptr);
    // The store page's address.
    static QString storeUrl();
    QWebView* view() const { return m_view; }
    QSize sizeHint() const override;

public slots:
    void onLink(const QUrl& url);
    void brush_dl(int id);

private:
    // Adds the bridge to a page of the service's own origin.
    void onWindowObjectCleared();

    QWebView* m_view = nullptr;
    // The page's script can reach QObject's own slots too (deleteLater among them): a bridge it deleted is
    // made anew at the next page.
    QPointer<CStoreBridge> m_bridge;
};

class DialogAd : public QDialog {
    Q_OBJECT
public:
    explicit DialogAd(QWidget* parent = nullptr);
    // The form body for a random value (braced QUuid text) and its digest.
    static QByteArray startBody(const QString& random);
    // The 32 lowercase hex digits of MD5 over the random text and the digest key.
    static QByteArray digest(const QString& random);
    QWebView* view() const { return m_view; }
    QLabel* adsLabel() const { return m_label; }
    // The page's address.
    static QString pageUrl();

public slots:
    void onLink(const QUrl& url);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWebView* m_view = nullptr;
    QLabel* m_label = nullptr;
};
