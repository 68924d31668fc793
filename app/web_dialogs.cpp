/*
 * Shows the service's web pages in QWebView dialogs, and collects the options for sharing a
 * picture and posts it. NewWebView prepares each view so that clicked links come back to the
 * dialog's onLink and leave through OpenLink for the system browser. Posting runs from the
 * parameter dialog through a memory check to a second dialog, which renders and sends when first
 * shown. The start page loads while hidden and is shown only if its request succeeded. Callbacks
 * in NetHost(), where set, replace the built-in warning box and brush download.
 */
#include "app/web_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>
#include <QVBoxLayout>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include "app/web_request.h"
#include "brush/editor/dialog_helpers.h"
#include "canvas/base/app_services.h"
#include "canvas/base/canvas_record.h"
#include "canvas/base/document_holder.h"
#include "canvas/base/main_window_host.h"
#include "core/util/display_scale.h"
#include "document/document.h"
#include "i18n/common_texts.h"
#include "i18n/panel_texts.h"

namespace {

void WebViewLog(const QString& line) { MainWindowHost().AddDebugLogLines(QStringList{line}); }

// The host's callback has precedence; parent matters only for the message box used without one.
void ShareWarning(QWidget* parent, const QString& text)
{
    if (NetHost().warn)
        NetHost().warn(text);
    else
        QMessageBox::warning(parent, QString(), text);
}

// Opens the address in the system browser under the wait cursor when its scheme allows it.
void OpenLink(const QUrl& url)
{
    // Addresses come from page content too, and openUrl would pass any scheme to whatever program
    // the system has registered for it. A refused address is only logged.
    if (!TamrelNet::isBrowsableUrl(url, true)) {
        WebViewLog(QLatin1String("Ignored link: ") + url.toString());
        return;
    }
    BeginWaitCursor();
    QDesktopServices::openUrl(url);
    EndWaitCursor();
}

// The common web-view set-up; pages zoomed to the UI scale with zero dialog margins when padded is false.
QWebView* NewWebView(QDialog* dialog, bool padded)
{
    removeHelpButton(dialog);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new QWebView(dialog);
    // Set before the caller's first load, so that request already goes through this manager.
    view->page()->setNetworkAccessManager(NewWebAccessManager(view->page()));
    // Without delegation the view would follow links itself and linkClicked, on which every onLink
    // here depends, would not be emitted.
    view->page()->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    layout->addWidget(view);
    if (!padded) {
        dialog->setContentsMargins(0, 0, 0, 0);
        view->setZoomFactor(GetDpiScale());
    }
    return view;
}

QNetworkRequest FormRequest(const QString& url)
{
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    return request;
}

// Null when there is no current canvas, when it has no holder or when the holder has no document,
// so callers must test the result.
CDocument* CurrentDocument()
{
    TCanvasRecord* canvas = MainWindowHost().CurrentCanvas();
    return canvas && canvas->holder ? canvas->holder->document : nullptr;
}

// Scheme, host and port of an address (ports defaulted by scheme).
bool SameOrigin(const QUrl& a, const QUrl& b)
{
    // With the defaults filled in, an https address without a port equals the same one with :443.
    // Other schemes without a port give -1.
    const auto port = [](const QUrl& u) {
        return u.port(u.scheme() == QLatin1String("https") ? 443 : u.scheme() == QLatin1String("http") ? 80 : -1);
    };
    // Schemes can be compared directly because QUrl stores them in lower case. The test for an
    // empty host keeps out addresses such as local files, which would otherwise match each other.
    return a.isValid() && b.isValid() && !a.host().isEmpty() && a.scheme() == b.scheme() &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

}  // namespace

// ---- Entry points ----

void openBrushStore()
{
    auto dialog = std::make_unique<DialogStore>(nullptr);
    dialog->exec();
}

void runStaffDialog(QWidget* parent)
{
    auto dialog = std::make_unique<DialogStaff>(parent);
    dialog->exec();
}

// The constructor has already started the load, but its results arrive through the event loop, so
// the connections made here are in time. The dialog deletes itself, on close once shown or by
// deleteLater after a failed load, so a caller must not rely on the returned pointer staying
// valid.
DialogAd* openStartPage()
{
    auto* dialog = new DialogAd(nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    // The page's own request: a failed one (no host, no answer, an HTTP error) is the reason logged.
    auto error = std::make_shared<QString>();
    QNetworkAccessManager* manager = dialog->view()->page()->networkAccessManager();
    QObject::connect(manager, &QNetworkAccessManager::finished, dialog, [error](QNetworkReply* reply) {
        // Queries are dropped on both sides before comparing, and failures of other replies, such
        // as a picture within the page, do not count.
        const auto plain = [](const QUrl& url) { return url.adjusted(QUrl::RemoveQuery); };
        if (plain(reply->url()) == plain(QUrl(DialogAd::pageUrl())) && reply->error() != QNetworkReply::NoError)
            *error = reply->errorString();
    });
    // The connection sits in shared storage so that the handler can cut it from inside. Only the
    // first loadFinished decides; a later load in the same view neither shows the dialog again nor
    // deletes it.
    auto first = std::make_shared<QMetaObject::Connection>();
    *first = QObject::connect(dialog->view(), &QWebView::loadFinished, dialog, [dialog, error, first](bool ok) {
        QObject::disconnect(*first);
        // An error noted by the finished handler keeps the page hidden even when ok is true.
        if (ok && error->isEmpty()) {
            dialog->show();
            return;
        }
        WebViewLog(QLatin1String("Start page not shown: ") + DialogAd::pageUrl() +
                   (error->isEmpty() ? QString() : QLatin1String(" (") + *error + QLatin1Char(')')));
        // Deferred, because this runs inside a signal of the dialog's own view.
        dialog->deleteLater();
    });
    return dialog;
}

// A given run function replaces exec() for both dialogs and must return QDialog::Accepted for the
// first one to continue. Duration and transparency have to be set before the second dialog runs,
// because its first show already posts with them. If the memory check fails, that dialog is never
// shown and so nothing is sent.
void postToTamrelGet(const std::function<int(QDialog*)>& run)
{
    const auto exec = [&run](QDialog* dialog) { return run ? run(dialog) : dialog->exec(); };
    auto param = std::make_unique<DialogPostTamrelParam>(nullptr);
    if (exec(param.get()) != QDialog::Accepted)
        return;
    auto post = std::make_unique<DialogPostTamrel>(nullptr);
    post->setDuration(param->durationSeconds());
    post->setTransparent(param->isTransparent());
    if (DialogPostTamrel::checkMemory(post.get()))
        exec(post.get());
}

// ---- DialogPostTamrelParam ----

DialogPostTamrelParam::DialogPostTamrelParam(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(trCommon(10));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(trCommon(11), this), 1);
    m_duration = new QComboBox(this);
    // The item order is tied to durationSeconds(), which picks by index: texts 12 to 15 become
    // indices 0 to 3.
    for (int id = 12; id <= 15; ++id)
        m_duration->addItem(trCommon(id));
    m_duration->setCurrentIndex(0);
    row->addWidget(m_duration, 2);
    layout->addLayout(row);
    m_transparent = new QCheckBox(trCommon(17), this);
    layout->addWidget(m_transparent);
    addOkCancelButtons(this, layout);
}

// In seconds: index 1 is 3 hours, 2 is 3 days (3 * 86400 = 259200) and 3 is 33 days. Index 0, and
// -1 for no selection, give 3 minutes.
int DialogPostTamrelParam::durationSeconds() const
{
    switch (m_duration->currentIndex()) {
    case 1:
        return 10800;
    case 2:
        return 259200;
    case 3:
        return 2851200;
    default:
        return 180;
    }
}

bool DialogPostTamrelParam::isTransparent() const { return m_transparent->isChecked(); }

// ---- DialogPostTamrel ----

DialogPostTamrel::DialogPostTamrel(QWidget* parent) : QDialog(parent)
{
    m_view = NewWebView(this, true);
    setWindowTitle(trCommon(20));
    setCursor(Qt::WaitCursor);
    connect(m_view, &QWebView::loadFinished, this, &DialogPostTamrel::onPostDone);
    connect(m_view, &QWebView::linkClicked, this, &DialogPostTamrel::onLink);
}

// A trial allocation of 16 bytes per pixel, freed at once, so it tests for room but reserves none.
// A 4000 x 3000 document asks for 192,000,000 bytes. Without a document the answer is false and no
// warning appears.
bool DialogPostTamrel::checkMemory(QWidget* parent)
{
    CDocument* document = CurrentDocument();
    if (!document)
        return false;
    const uint64_t bytes = uint64_t(std::max(0, document->GetWidth())) * uint64_t(std::max(0, document->GetHeight())) * 16u;
    // The size is computed in 64 bits and compared first, since a 32-bit size_t would cut it
    // short: 20000 x 20000 needs 6.4 billion bytes. An empty document asks for one byte, because
    // malloc(0) may return null without any shortage.
    void* block = bytes <= uint64_t(SIZE_MAX) ? std::malloc(size_t(bytes ? bytes : 1)) : nullptr;
    if (!block) {
        ShareWarning(parent, trCommon(16));
        return false;
    }
    std::free(block);
    return true;
}

QByteArray DialogPostTamrel::postBody(const QByteArray& png, int durationSeconds)
{
    const QLocale locale = LanguageManager::locale();
    QString fields = QLatin1String("&s=") + QString::number(durationSeconds);
    fields += QLatin1String("&language=") + QLocale::languageToString(locale.language());
    fields += QLatin1String("&country=") + QLocale::countryToString(locale.country());
    fields += QLatin1String("&uuid=") + TamrelNet::uuid();
    fields += QLatin1String("&service=TamrelGET");
    fields += QLatin1String("&app=Inkthistle");
    fields += QLatin1Char('&') + TamrelNet::productKindField();
    fields += QLatin1Char('&') + TamrelNet::uiColorField();
    // The Base64 text is ASCII already: it goes in as bytes, never through a wide string.
    const QByteArray tail = fields.toLatin1();
    QByteArray body;
    // Reserves the exact length: 7 for "base64=", then 4 characters for every 3 bytes begun. A PNG
    // of 10 bytes gives 12 / 3 * 4 = 16 characters.
    body.reserve(7 + (png.size() + 2) / 3 * 4 + tail.size());
    body += "base64=";
    body += png.toBase64();
    body += tail;
    return body;
}

QSize DialogPostTamrel::sizeHint() const { return QSize(ScaleByDpiCeil(490), ScaleByDpiCeil(510)); }

void DialogPostTamrel::onLink(const QUrl& url) { OpenLink(url); }

// The success flag is ignored, so the busy title and cursor end after a failed load as well.
void DialogPostTamrel::onPostDone(bool)
{
    setWindowTitle(trCommon(21));
    setCursor(Qt::ArrowCursor);
}

void DialogPostTamrel::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Posted on the first show only: showing the dialog again (restored from minimised) sends nothing.
    if (!m_posted) {
        // Set before post(), which may open a message box with its own event loop; a show event
        // arriving meanwhile must not send a second time.
        m_posted = true;
        post();
    }
}

void DialogPostTamrel::post()
{
    CDocument* document = CurrentDocument();
    if (!document)
        return;
    QImage picture;
    bool made = false;
    BeginWaitCursor();
    made = TamrelNet::makeSharePicture(*document, m_transparent, nullptr, picture);
    // The wait cursor ends before the result is examined, so the warning box does not appear under
    // it.
    EndWaitCursor();
    if (!made) {
        ShareWarning(this, trCommon(16));
        return;
    }
    const QByteArray png = TamrelNet::encodePng(picture);
    // An empty array means that encoding failed; this is logged without a warning box, and nothing
    // is loaded.
    if (png.isEmpty()) {
        WebViewLog(QLatin1String("The post image could not be encoded"));
        return;
    }
    m_view->load(FormRequest(TamrelNet::baseUrl() + QLatin1String("p/?")), QNetworkAccessManager::PostOperation,
                 postBody(png, m_duration));
}

// ---- DialogPostPixivParam ----

bool DialogPostPixivParam::s_hasPosition = false;
// These statics carry the position, check mark and kind from one opening to the next within a run;
// the size limits go through AppSettings() instead. The position has meaning only once
// s_hasPosition is set.
QPoint DialogPostPixivParam::s_position;
bool DialogPostPixivParam::s_lastFit = false;
int DialogPostPixivParam::s_lastKind = 0;

DialogPostPixivParam::DialogPostPixivParam(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(trCommon(36));
    const int width = AppSettings().GetInt("pixivSketchDialog/width", 800);
    const int height = AppSettings().GetInt("pixivSketchDialog/height", 800);
    auto* layout = new QVBoxLayout(this);
    m_kind = new QComboBox(this);
    m_kind->addItem(trCommon(39));
    m_kind->addItem(trCommon(40));
    // The combo box can report -1 when nothing is selected, and onComboType stores that as it is,
    // so the remembered index is checked against the two items.
    m_kind->setCurrentIndex(s_lastKind >= 0 && s_lastKind < 2 ? s_lastKind : 0);
    layout->addWidget(m_kind);
    m_transparent = new QCheckBox(trCommon(17), this);
    layout->addWidget(m_transparent);
    m_fit = new QCheckBox(trCommon(37), this);
    m_fit->setChecked(s_lastFit);
    layout->addWidget(m_fit);
    // Adds one labelled row to the layout and returns its edit field, which the dialog owns as
    // parent.
    const auto sizeRow = [&](const QString& label, int value) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(label, this));
        auto* edit = new QLineEdit(QString::number(value), this);
        row->addWidget(edit);
        row->addWidget(new QLabel(QStringLiteral("px"), this));
        layout->addLayout(row);
        return edit;
    };
    m_width = sizeRow(trNewImage(0), width);
    m_height = sizeRow(trNewImage(1), height);
    addOkCancelButtons(this, layout);
    // Connected after the initial values are set, so filling in the dialog does not run the slots;
    // updateEnables() is called once by hand instead.
    connect(m_fit, &QCheckBox::clicked, this, &DialogPostPixivParam::onCheckLimit);
    connect(m_kind, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DialogPostPixivParam::onComboType);
    updateEnables();
}

// False means that no limit applies: the box is unchecked, or a field does not hold a whole number
// of at least 1. " 800 " passes after trimming, "800 px" does not. The outputs and the stored
// settings change only when both numbers are valid, so one bad field never leaves half a pair.
bool DialogPostPixivParam::getLimit(int& width, int& height) const
{
    if (!m_fit->isChecked())
        return false;
    bool okW = false, okH = false;
    const int w = m_width->text().trimmed().toInt(&okW);
    const int h = m_height->text().trimmed().toInt(&okH);
    if (!okW || !okH || w < 1 || h < 1)
        return false;
    width = w;
    height = h;
    AppSettings().SetInt("pixivSketchDialog/width", w);
    AppSettings().SetInt("pixivSketchDialog/height", h);
    return true;
}

int DialogPostPixivParam::imageKind() const { return m_kind->currentIndex(); }
bool DialogPostPixivParam::isTransparent() const { return m_transparent->isChecked(); }

// Index 1 disables transparency, fitting and both sizes; the size fields also need the fit box
// checked. Disabling does not uncheck anything, so the earlier choices are back when the first
// kind is selected again.
void DialogPostPixivParam::updateEnables()
{
    const bool canvasKind = m_kind->currentIndex() != 1;
    m_transparent->setEnabled(canvasKind);
    m_fit->setEnabled(canvasKind);
    const bool edits = canvasKind && m_fit->isChecked();
    m_width->setEnabled(edits);
    m_height->setEnabled(edits);
}

void DialogPostPixivParam::onCheckLimit(bool checked)
{
    s_lastFit = checked;
    updateEnables();
}

void DialogPostPixivParam::onComboType(int index)
{
    s_lastKind = index;
    updateEnables();
}

void DialogPostPixivParam::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!s_hasPosition) {
        moveToCenterOf(this, NetHost().mainWindow ? NetHost().mainWindow() : nullptr);
        // Only the flag is set here; hideEvent fills in s_position before this dialog can be shown
        // again.
        s_hasPosition = true;
    } else {
        move(s_position);
    }
}

void DialogPostPixivParam::hideEvent(QHideEvent* event)
{
    s_position = pos();
    QDialog::hideEvent(event);
}

// ---- DialogStaff ----

DialogStaff::DialogStaff(QWidget* parent) : QDialog(parent)
{
    m_view = NewWebView(this, false);
    connect(m_view, &QWebView::linkClicked, this, &DialogStaff::onLink);
    setWindowTitle(QStringLiteral("Inkthistle Development Staff"));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_view->load(QUrl(TamrelNet::baseUrl() + QLatin1String("ik_page?kind=staff_pc")));
}

QSize DialogStaff::sizeHint() const { return QSize(ScaleByDpiCeil(500), ScaleByDpiCeil(500)); }
void DialogStaff::onLink(const QUrl& url) { OpenLink(url); }

// ---- DialogStore ----

namespace {
// Both the page's bridge object and the dialog's own brush_dl end here, so the host's callback
// applies to either route.
void StoreBrushDownload(int id)
{
    if (NetHost().brushDownload)
        NetHost().brushDownload(id);
    else
        TamrelNet::brushDownload(id);
}
}  // namespace

void CStoreBridge::brush_dl(int id) { StoreBrushDownload(id); }

DialogStore::DialogStore(QWidget* parent) : QDialog(parent)
{
    m_view = NewWebView(this, false);
    connect(m_view, &QWebView::linkClicked, this, &DialogStore::onLink);
    // Qt WebKit clears the window object on every page load and removes added objects with it, so
    // the bridge has to be added anew each time. Connecting before load() covers the first page.
    connect(m_view->page()->mainFrame(), &QWebFrame::javaScriptWindowObjectCleared, this,
            &DialogStore::onWindowObjectCleared);
    setWindowTitle(trCommon(2800));
    m_view->load(QUrl(storeUrl()));
}

QString DialogStore::storeUrl()
{
    using namespace TamrelNet;
    return baseUrl() + QLatin1String("ik_material/?") +
           joinFields({QStringLiteral("mode=brush"), langField(), countryField(), osField(), osVersionField(),
                       revisionField(), versionField(), productKindField(), uiColorField(),
                       QLatin1String("uuid=") + uuid()});
}

QSize DialogStore::sizeHint() const { return QSize(ScaleByDpiCeil(720), ScaleByDpiCeil(500)); }
void DialogStore::onLink(const QUrl& url) { OpenLink(url); }
void DialogStore::brush_dl(int id) { StoreBrushDownload(id); }

void DialogStore::onWindowObjectCleared()
{
    QWebFrame* frame = m_view->page()->mainFrame();
    // Tested at each clearing, so a page from another scheme, host or port gets no bridge even if
    // the store led there.
    if (SameOrigin(frame->url(), QUrl(TamrelNet::baseUrl()))) {
        // Made once and reused for later loads. Page script sees it as dialogStore; adding the
        // dialog itself would also expose the dialog's slots and children to the page.
        if (!m_bridge)
            m_bridge = new CStoreBridge(this);
        frame->addToJavaScriptWindowObject(QStringLiteral("dialogStore"), m_bridge.data());
    }
    else
        WebViewLog(QLatin1String("The store bridge is not given to ") + frame->url().toString());
}

// ---- DialogAd ----

DialogAd::DialogAd(QWidget* parent) : QDialog(parent)
{
    m_view = NewWebView(this, false);
    connect(m_view, &QWebView::linkClicked, this, &DialogAd::onLink);
    setWindowTitle(QStringLiteral("Inkthistle"));
    QWebFrame* frame = m_view->page()->mainFrame();
    frame->setScrollBarPolicy(Qt::Vertical, Qt::ScrollBarAlwaysOff);
    frame->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);

    auto* row = new QHBoxLayout;
    m_label = new QLabel(QLatin1String("Ads by ") + TamrelNet::baseUrl(), this);
    m_label->setMargin(3);
    m_label->setCursor(Qt::PointingHandCursor);
    // QLabel has no signal for a plain click, so eventFilter() watches for the press.
    m_label->installEventFilter(this);
    row->addWidget(m_label);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    row->addWidget(buttons);
    // The cast relies on NewWebView having installed a QVBoxLayout, so this must come after that
    // call.
    static_cast<QVBoxLayout*>(layout())->addLayout(row);

    // One value serves the whole request: startBody sends it as a field and also hashes it.
    const QString random = QUuid::createUuid().toString();
    m_view->load(FormRequest(pageUrl()), QNetworkAccessManager::PostOperation, startBody(random));
}

// Used for the request and again in openStartPage to recognise its reply, so both must keep using
// this one address.
QString DialogAd::pageUrl() { return TamrelNet::baseUrl() + QLatin1String("a2/?"); }

// Hashes the random text followed by the key, in that order, and returns the 16-byte MD5 as 32
// lowercase hex digits.
QByteArray DialogAd::digest(const QString& random)
{
    return QCryptographicHash::hash(random.toLatin1() + TamrelNet::startPageKey(), QCryptographicHash::Md5).toHex();
}

QByteArray DialogAd::startBody(const QString& random)
{
    using namespace TamrelNet;
    QString body = QLatin1String("language=") + QLocale::languageToString(LanguageManager::locale().language());
    for (const QString& field : {countryField(), revisionField(), versionField(), osField(), osVersionField()})
        body += QLatin1Char('&') + field;
    body += QLatin1String("&uuid=") + uuid();
    body += QLatin1String("&random=") + random;
    // The digest is appended last, after the text fields have become Latin-1 bytes, because it is
    // a byte array already.
    return body.toLatin1() + "&h=" + digest(random);
}

void DialogAd::onLink(const QUrl& url) { OpenLink(url); }

bool DialogAd::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_label && event->type() == QEvent::MouseButtonPress)
        OpenLink(QUrl(TamrelNet::baseUrl()));
    // The press is not consumed, so the label still receives it.
    return QDialog::eventFilter(watched, event);
}
