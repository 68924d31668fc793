/*
 * Sends the program's own web requests and handles their replies: a brush download, an access
 * token and an image upload. A sending function puts its reply in the session's in-flight list
 * and, together with its kind, in the pending list. Once the reply has finished, onReply reads it,
 * finds its kind, runs the matching handler and schedules the reply for deletion. The token must
 * have arrived before an upload can start, since the upload sends it as a header. Http::Init has
 * to come first, because without a manager the senders return null. The remaining functions build
 * addresses and request fields, check JSON, and turn the canvas into a PNG.
 */
#include "app/web_request.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QHttpMultiPart>
#include <QList>
#include <QLocale>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <picojson.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "app/interface_helpers.h"
#include "app/web_dialogs.h"
#include "brush/base/brush_info.h"
#include "canvas/base/app_context.h"
#include "canvas/base/app_services.h"
#include "canvas/base/canvas_record.h"
#include "canvas/base/document_holder.h"
#include "canvas/base/main_window_host.h"
#include "canvas/base/style_colors.h"
#include "core/util/progress.h"
#include "document/document.h"
#include "fileio/brush_file.h"
#include "fileio/pac_chunk.h"
#include "i18n/common_texts.h"
#include "i18n/tool_texts.h"
#include "platform/system_info.h"
#include "render/band_composition.h"

namespace {

// Set on a reply that CapReply aborts, so that ReadReply can tell an oversized reply from other
// failures and log it as such.
constexpr const char* kTooLargeProperty = "inkthistleReplyTooLarge";

// ---- The manager and the session ----

class CWebAccessManager : public QNetworkAccessManager {
public:
    explicit CWebAccessManager(QObject* parent) : QNetworkAccessManager(parent)
    {
        // An explicit NoProxy on the manager takes precedence over a proxy set for the whole
        // application.
        setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    }

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& original, QIODevice* data) override;
};

// State of the one set of requests sent through g_manager. The reply pointers are not owned here:
// the manager is the replies' parent, so the lists have to be emptied when it goes.
struct TSession {
    QList<QNetworkReply*> inFlight;
    std::vector<std::pair<int, QNetworkReply*>> pending;  // {kind, reply} in the order of sending
    QByteArray token;                                     // memory only; never logged or stored
    int64_t uploadStart = 0;
};

// Turns null by itself when the parent given to Init destroys the manager, which is what the null
// tests in Get and PostMultipart rely on.
QPointer<QNetworkAccessManager> g_manager;
TSession g_session;
int g_transferTimeout = Http::kTransferTimeoutMs;
std::function<void(const QNetworkRequest&)> g_observer;
TNetHost g_netHost;

// Each request of such a manager passes here, including those a web view makes through one from
// NewWebAccessManager. The timeout is read per request, so a changed setting applies from the next
// request on.
QNetworkReply* CWebAccessManager::createRequest(Operation op, const QNetworkRequest& original, QIODevice* data)
{
    QNetworkRequest request(original);
    // A request that brings its own positive timeout keeps it.
    if (request.transferTimeout() <= 0)
        request.setTransferTimeout(g_transferTimeout);
    // Called after the timeout is set, so the observer sees the request as it goes out.
    if (g_observer)
        g_observer(request);
    return QNetworkAccessManager::createRequest(op, request, data);
}

void Log(const QString& line) { MainWindowHost().AddDebugLogLines(QStringList{line}); }

// Ties the wait cursor to a scope, so each early return restores it. Copying is disabled because a
// copy would end the same cursor twice.
class CWaitCursor {
public:
    CWaitCursor() { BeginWaitCursor(); }
    ~CWaitCursor() { EndWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

// The host's own function takes the text when one is set; otherwise a modal box appears, which
// runs an event loop, so other replies may be handled before this returns.
void Warn(const QString& text)
{
    if (g_netHost.warn)
        g_netHost.warn(text);
    else
        QMessageBox::warning(g_netHost.mainWindow ? g_netHost.mainWindow() : nullptr, QString(), text);
}

void Inform(const QString& text)
{
    if (g_netHost.inform)
        g_netHost.inform(text);
    else
        QMessageBox::information(g_netHost.mainWindow ? g_netHost.mainWindow() : nullptr, QString(), text);
}

// Aborts the reply once it announces or delivers more than cap bytes; it then counts as failed.
void CapReply(QNetworkReply* reply, int64_t cap)
{
    // With the reply as context object, the connection ends with the reply. The total is -1 when
    // the server announces no length; the limit then works through the received count alone.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, cap](qint64 received, qint64 total) {
        if ((received > cap || total > cap) && !reply->property(kTooLargeProperty).toBool()) {
            // The mark must precede abort(), which can signal the end of the reply before it
            // returns: ReadReply would otherwise miss it. It also keeps a further progress signal
            // from aborting again.
            reply->setProperty(kTooLargeProperty, true);
            reply->abort();
        }
    });
}

// Makes a sent reply known to onReply under its kind. A reply that is not entered here is still
// read and deleted there, but no handler runs for it.
void Push(int kind, QNetworkReply* reply, int64_t cap)
{
    CapReply(reply, cap);
    g_session.pending.emplace_back(kind, reply);
}

// ---- JSON with type checks, a nesting limit for arrays and objects alike, and finite numbers only ----

class CJsonContext {
public:
    // The parse context that picojson calls back, writing into one value. Nested values get a
    // context of their own with the depth that is left, while the invalid flag is shared, so a bad
    // number deep inside reaches ParseJson.
    CJsonContext(picojson::value* out, size_t depth, bool* invalid) : m_out(out), m_depth(depth), m_invalid(invalid) {}
    CJsonContext(const CJsonContext&) = delete;
    CJsonContext& operator=(const CJsonContext&) = delete;

    bool set_null()
    {
        *m_out = picojson::value();
        return true;
    }
    bool set_bool(bool b)
    {
        *m_out = picojson::value(b);
        return true;
    }
    bool set_number(double f)
    {
        // The parser does not look at the answer: a number out of range marks the whole body invalid.
        if (!std::isfinite(f)) {
            *m_invalid = true;
            *m_out = picojson::value();
            return false;
        }
        *m_out = picojson::value(f);
        return true;
    }
    template <typename Iter>
    bool parse_string(picojson::input<Iter>& in)
    {
        *m_out = picojson::value(picojson::string_type, false);
        return picojson::_parse_string(m_out->get<std::string>(), in);
    }
    bool parse_array_start() { return Enter(picojson::array_type); }
    template <typename Iter>
    bool parse_array_item(picojson::input<Iter>& in, size_t)
    {
        picojson::array& a = m_out->get<picojson::array>();
        a.push_back(picojson::value());
        // The pointer into the array stays good while the item is parsed, since the next element
        // is appended only after this one is complete.
        CJsonContext item(&a.back(), m_depth, m_invalid);
        return picojson::_parse(item, in);
    }
    bool parse_array_stop(size_t)
    {
        ++m_depth;
        return true;
    }
    bool parse_object_start() { return Enter(picojson::object_type); }
    template <typename Iter>
    bool parse_object_item(picojson::input<Iter>& in, const std::string& key)
    {
        picojson::object& o = m_out->get<picojson::object>();
        // A repeated key yields the same slot again, and its value is replaced: {"a":1,"a":2} ends
        // with 2.
        CJsonContext item(&o[key], m_depth, m_invalid);
        return picojson::_parse(item, in);
    }
    bool parse_object_stop()
    {
        ++m_depth;
        return true;
    }

private:
    // Takes one level from the depth, which the matching stop function gives back, so siblings
    // don't add up. With a depth of 2, [[1],[2]] passes, but [[[1]]] fails at the third bracket.
    bool Enter(int type)
    {
        if (m_depth == 0)
            return false;
        --m_depth;
        *m_out = picojson::value(type, false);
        return true;
    }

    picojson::value* m_out;
    size_t m_depth;
    bool* m_invalid;
};

// The whole body as one JSON value (white space around it allowed).
bool ParseJson(const QByteArray& body, picojson::value& value)
{
    picojson::input<const char*> in(body.constData(), body.constData() + body.size());
    bool invalid = false;
    CJsonContext context(&value, picojson::DEFAULT_MAX_DEPTHS, &invalid);
    // Both tests are needed: the parser goes on after a number that is out of range, so its
    // success alone doesn't rule one out.
    if (!picojson::_parse(context, in) || invalid)
        return false;
    in.skip_ws();
    // Anything but white space after the value makes the body invalid, such as a second value in
    // {} {}.
    return in.getc() == -1;
}

// The member of an object, or null when absent.
const picojson::value* Member(const picojson::value& object, const char* name)
{
    if (!object.is<picojson::object>())
        return nullptr;
    const picojson::object& o = object.get<picojson::object>();
    const auto it = o.find(name);
    return it == o.end() ? nullptr : &it->second;
}

// Reads an address from the settings and uses the fallback when it is blank, malformed, relative,
// without a host or neither http nor https. With withSlash the result ends in a slash, so that a
// file name can be appended directly.
QString AddressSetting(const char* key, const char* fallback, bool withSlash)
{
    QString text = QString::fromStdString(AppSettings().GetString(key, std::string())).trimmed();
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid() || url.isRelative() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        text = QString::fromLatin1(fallback);
    if (withSlash && !text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    return text;
}

// A download is installed only when it carries the brush file's format mark: the reader also takes a file
// without one (and without any brush chunk) as a default brush.
bool HasBrushFormatMark(const QString& path)
{
    // Opens the file separately from ReadBrushFile and answers false for a file that can't be
    // opened, has no format chunk, has one under 4 bytes or holds another format number.
    CPacReader reader;
    if (!reader.Open(path))
        return false;
    TPacChunkHeader header;
    void* data = nullptr;
    if (!ReadPacChunk(reader, "_BrushFormat_", header, data))
        return false;
    uint32_t format = 0;
    // The size is checked before the copy, so a short chunk is not read past its end.
    const bool sized = data && header.unpackedSize >= 4;
    if (sized)
        std::memcpy(&format, data, 4);
    std::free(data);
    return sized && format == uint32_t(kBrushFileFormat);
}

void RemovePending(QNetworkReply* reply, const char* label)
{
    for (auto it = g_session.pending.begin(); it != g_session.pending.end(); ++it)
        if (it->second == reply) {
            // Erasing invalidates the loop's iterator, so the loop has to stop here.
            g_session.pending.erase(it);
            break;
        }
    Log(QString::number(g_session.pending.size()) + QLatin1String(" items remained [") + QLatin1String(label) +
        QLatin1Char(']'));
}

// Reads the reply: logged, false when it failed.
bool ReadReply(QNetworkReply* reply, QByteArray& body)
{
    // Taken off the in-flight list first, so the count in the log line no longer includes this
    // reply.
    const bool found = Http::Remove(reply);
    QString line = found ? QLatin1String("Finished (") + QString::number(Http::InFlightCount()) +
                               QLatin1String(") : ")
                         : QStringLiteral("Reply not found : ");
    // An aborted reply is already closed and can't be read; it yields an empty body.
    body = reply->isOpen() ? reply->readAll() : QByteArray();
    bool ok = true;
    if (reply->property(kTooLargeProperty).toBool()) {
        line += QStringLiteral("Reply too large -> ");
        ok = false;
    } else if (reply->error() != QNetworkReply::NoError) {
        line += reply->errorString() + QLatin1String(" -> ");
        ok = false;
    } else {
        line += QString::number(body.size()) + QLatin1String(" bytes -> ");
    }
    line += reply->url().toString();
    Log(line);
    return ok;
}

// Only the size of the body is logged, because the body contains the token. A failed or unreadable
// reply leaves a token that is already held in place.
void OnTokenReply(QNetworkReply* reply, const QByteArray& body, bool ok)
{
    Log(QLatin1String("Pixiv Sketch Token: ") + QString::number(body.size()) + QLatin1String(" bytes received"));
    QByteArray token;
    if (ok && TamrelNet::readTokenReply(body, token))
        g_session.token = token;
    RemovePending(reply, "token");
}

void OnPostReply(QNetworkReply* reply, const QByteArray& body, bool ok)
{
    Log(QLatin1String("Pixiv Sketch Post: ") + QString::number(body.size()) + QLatin1String(" bytes received"));
    QString address;
    if (ok && TamrelNet::readPostReply(body, address) && !address.isEmpty()) {
        const QUrl url(address, QUrl::StrictMode);
        // The address comes from the server's answer, so it is handed to the system only as an
        // http or https address with a host; mailto is refused here.
        if (TamrelNet::isBrowsableUrl(url, false))
            QDesktopServices::openUrl(url);
        else
            Log(QLatin1String("Ignored redirect address: ") + address);
    }
    // The entry is removed before the warning, since the box's event loop may deliver other
    // replies that change the pending list.
    RemovePending(reply, "post");
    if (!ok)
        Warn(trTool(135));
}

// Installs the downloaded brush under the name from the reply's Content-Disposition header. A
// failed transfer is only logged and taken off the list.
void OnStoreReply(QNetworkReply* reply, const QByteArray& body, bool ok)
{
    Log(QLatin1String("Brush Store: ") + QString::number(body.size()) + QLatin1String(" bytes received"));
    if (ok) {
        const QByteArray value = reply->rawHeader("Content-Disposition");
        Log(QLatin1String("Content-Disposition: ") + QString::fromUtf8(value));
        const QString name = TamrelNet::brushNameFromDisposition(value);
        Log(QString::fromUtf8(value));
        CWaitCursor wait;
        TamrelNet::onBrushStoreReply(body, name);
    }
    RemovePending(reply, "store");
}

}  // namespace

TNetHost& NetHost() { return g_netHost; }

// Clears the host functions only for the owner that is registered now, so a late release by an
// earlier owner doesn't remove those of its successor.
void ReleaseNetHost(const void* owner)
{
    if (g_netHost.owner == owner)
        g_netHost = TNetHost();
}

// ---- Http ----

bool Http::Init(QObject* parent)
{
    // A second call while the manager lives changes nothing and returns false. After the manager
    // is destroyed, Init can be called again.
    if (g_manager)
        return false;
    g_manager = new CWebAccessManager(parent);
    // The replies die with their manager, so the session is reset with it; the stored pointers
    // would dangle otherwise. The token is dropped too and must be requested again.
    QObject::connect(g_manager.data(), &QObject::destroyed, [] { g_session = TSession(); });
    return true;
}

QNetworkAccessManager* Http::Manager() { return g_manager.data(); }

QNetworkReply* Http::Get(const QString& url)
{
    if (!g_manager)
        return nullptr;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    QNetworkReply* reply = g_manager->get(request);
    if (reply)
        g_session.inFlight.append(reply);
    return reply;
}

// Takes over the multipart in all cases: it is deleted when nothing can be sent, and otherwise
// belongs to the reply. The caller must not delete it.
QNetworkReply* Http::PostMultipart(const QString& url, const QByteArray& headerName, const QByteArray& headerValue,
                                   QHttpMultiPart* multipart)
{
    if (!g_manager) {
        delete multipart;
        return nullptr;
    }
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader(headerName, headerValue);
    QNetworkReply* reply = g_manager->post(request, multipart);
    if (!reply) {
        delete multipart;
        return nullptr;
    }
    // The body is read while the upload runs, so it has to live as long as the reply.
    multipart->setParent(reply);
    g_session.inFlight.append(reply);
    return reply;
}

bool Http::Remove(QNetworkReply* reply) { return g_session.inFlight.removeOne(reply); }
int Http::InFlightCount() { return g_session.inFlight.size(); }
// Zero or a negative value restores the default instead of switching the timeout off.
void Http::SetTransferTimeout(int milliseconds) { g_transferTimeout = milliseconds > 0 ? milliseconds : kTransferTimeoutMs; }
int Http::TransferTimeout() { return g_transferTimeout; }
void Http::SetRequestObserver(std::function<void(const QNetworkRequest&)> observer) { g_observer = std::move(observer); }

// A manager with the same proxy and timeout rules but outside the session: its replies appear in
// neither list, and its destruction doesn't reset the session.
QNetworkAccessManager* NewWebAccessManager(QObject* parent) { return new CWebAccessManager(parent); }

// ---- TamrelNet ----

namespace TamrelNet {

QString baseUrl() { return AddressSetting(kSettingServiceBaseUrl, kDefaultServiceBaseUrl, true); }

QString uploadUrl()
{
    QString origin = AddressSetting(kSettingUploadOrigin, kDefaultUploadOrigin, false);
    // Removes however many slashes end the origin, so the path appended below starts with exactly
    // one.
    while (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    return origin + QLatin1String("/api/temporary_media/?");
}

QString officialWebsite() { return AddressSetting(kSettingOfficialWebsite, kDefaultOfficialWebsite, false); }

QByteArray startPageKey()
{
    const std::string key = AppSettings().GetString(kSettingStartPageKey, std::string());
    return key.empty() ? QByteArray(kDefaultStartPageKey) : QByteArray::fromStdString(key);
}

// The field functions return bare name=value pairs, and joinFields puts the & between them.
QString langField() { return QLatin1String("lang=") + LanguageManager::localeName(); }
QString countryField()
{
    // The country name may contain a space; it isn't encoded here but when Http::Get turns the
    // text into a QUrl.
    return QLatin1String("country=") + QLocale::countryToString(LanguageManager::locale().country());
}
QString osField() { return QStringLiteral("os=win"); }
QString osVersionField() { return QLatin1String("osver=") + QString::number(OsVersionRequestField()); }
QString revisionField() { return QLatin1String("revision=") + QString::number(kProgramRevision); }
QString versionField() { return QLatin1String("version=") + QLatin1String(kProgramVersion); }
QString productKindField() { return QStringLiteral("product_kind=ik"); }
QString uiColorField() { return IsDarkStyle() ? QStringLiteral("ui_color=dark") : QStringLiteral("ui_color=light"); }

// The host's function decides when it is set; the stored setting is read only without one.
QString uuid()
{
    if (g_netHost.installationId)
        return g_netHost.installationId();
    return QString::fromStdString(AppSettings().GetString("uuid", std::string()));
}

QString joinFields(const QStringList& fields) { return fields.join(QLatin1Char('&')); }

// Failure is reported as an empty array, which the callers test for.
QByteArray encodePng(const QImage& picture)
{
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG"))
        return QByteArray();
    return png;
}

QNetworkReply* brushDownload(int id)
{
    const QString url = baseUrl() + QLatin1String("ik_request?") +
                        joinFields({langField(), QStringLiteral("kind=brush"), QLatin1String("id=") + QString::number(id),
                                    countryField(), osField(), osVersionField(), revisionField(), versionField(),
                                    QLatin1String("uuid=") + uuid()});
    QNetworkReply* reply = Http::Get(url);
    Log(url);
    Log(QStringLiteral("TamrelNet::brushDownload"));
    Log(url);
    if (reply)
        Push(kKindStore, reply, kBrushReplyCap);
    return reply;
}

// Null has two meanings: a token is already held, or the request could not be sent. hasToken tells
// them apart.
QNetworkReply* requestToken()
{
    if (!g_session.token.isEmpty())
        return nullptr;
    QNetworkReply* reply = Http::Get(baseUrl() + QLatin1String("pixiv_sketch_token.php"));
    if (reply) {
        Push(kKindToken, reply, kSmallReplyCap);
        Log(QString::number(g_session.pending.size()) + QLatin1String(" items pushed [token]"));
    }
    return reply;
}

QNetworkReply* postToPixivSketch()
{
    QNetworkReply* reply = nullptr;
    {
        // The inner block destroys the dialog before the message below can appear.
        DialogPostPixivParam dialog(nullptr);
        const int result = dialog.exec();
        // The token is tested after exec() because a token reply can arrive while the dialog runs
        // its event loop.
        if (result == QDialog::Accepted && !g_session.token.isEmpty()) {
            int w = 0, h = 0;
            const bool limited = dialog.getLimit(w, h);
            const QSize limit(w, h);
            reply = uploadImage(dialog.imageKind(), dialog.isTransparent(), limited ? &limit : nullptr);
        }
    }
    if (g_session.token.isEmpty())
        Inform(trCommon(38));
    if (reply) {
        g_session.uploadStart = GetElapsedMs();
        Push(kKindPost, reply, kSmallReplyCap);
        Log(QString::number(g_session.pending.size()) + QLatin1String(" items pushed [post]"));
    }
    return reply;
}

// Encodes the current canvas as PNG. A lack of memory is reported to the user here; a missing
// canvas or a failed encoding is left to the caller through the returned state.
TCanvasImage canvasImagePng(bool transparent, const QSize* limit, QByteArray& png)
{
    TCanvasRecord* canvas = MainWindowHost().CurrentCanvas();
    CDocument* document = canvas && canvas->holder ? canvas->holder->document : nullptr;
    if (!document)
        return TCanvasImage::kNoCanvas;
    QImage picture;
    bool made = false;
    {
        // The block ends the wait cursor before the warning box can open.
        CWaitCursor wait;
        made = makeSharePicture(*document, transparent, limit, picture);
    }
    if (!made) {
        Warn(trCommon(16));
        return TCanvasImage::kNoMemory;
    }
    CWaitCursor wait;
    png = encodePng(picture);
    return png.isEmpty() ? TCanvasImage::kNotWritten : TCanvasImage::kSaved;
}

// Kind 1 sends a grab of the main window and ignores transparent and limit; other kinds send the
// canvas. The caller must already hold a token, as it is not checked here.
QNetworkReply* uploadImage(int kind, bool transparent, const QSize* limit)
{
    QByteArray png;
    if (kind == 1) {
        QWidget* window = g_netHost.mainWindow ? g_netHost.mainWindow() : nullptr;
        if (!window)
            return nullptr;
        CWaitCursor wait;
        png = encodePng(window->grab().toImage());
    } else {
        const TCanvasImage state = canvasImagePng(transparent, limit, png);
        // No message here: canvasImagePng has already warned about memory. A picture that could
        // not be encoded passes on to the empty test below.
        if (state == TCanvasImage::kNoCanvas || state == TCanvasImage::kNoMemory)
            return nullptr;
    }
    if (png.isEmpty()) {
        Log(QLatin1String("The upload image could not be encoded"));
        Warn(trTool(135));
        return nullptr;
    }
    const QString url = uploadUrl();
    QNetworkReply* reply = Http::PostMultipart(url, "X-Access-Token", g_session.token, newUploadMultipart(png));
    Log(url);
    return reply;
}

// Expects a finished reply. One that is null is ignored.
void onReply(QNetworkReply* reply)
{
    if (!reply)
        return;
    QByteArray body;
    const bool ok = ReadReply(reply, body);
    for (const auto& entry : g_session.pending) {
        if (entry.second != reply)
            continue;
        if (entry.first == kKindToken) {
            // The handler erases this entry from the list being looped over, so entry and the
            // loop's position are invalid afterwards; the break must follow at once. The same
            // holds for the other two kinds.
            OnTokenReply(reply, body, ok);
            break;
        }
        if (entry.first == kKindPost) {
            OnPostReply(reply, body, ok);
            break;
        }
        if (entry.first == kKindStore) {
            OnStoreReply(reply, body, ok);
            break;
        }
    }
    // Deletion is deferred, since the reply may still be in the middle of sending the signal that
    // led here.
    reply->deleteLater();
}

// Writes the bytes to a temporary file because the brush reader works on a path. True means the
// host was given the brush; a brush that was read but has no host function to take it gives false.
bool onBrushStoreReply(const QByteArray& bytes, const QString& name)
{
    const QString path = AppContext().DataFolder() + QLatin1String("download.kvb");
    bool written = false;
    {
        // The block closes the file, so its buffered bytes are on disk before it is opened for
        // reading.
        QFile file(path);
        written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }
    CBrushInfo brush;
    QString error;
    if (written && !HasBrushFormatMark(path))
        error = QStringLiteral("not a brush file");
    const bool read = written && error.isEmpty() &&
                      ReadBrushFile(path, brush, AppContext().BrushTipFolder(), AppContext().BrushTextureFolder(), &error);
    bool installed = false;
    if (read) {
        // The name from the download replaces whatever name the reader set.
        brush.name = name;
        if (g_netHost.addBrushAfterCurrent) {
            g_netHost.addBrushAfterCurrent(brush);
            installed = true;
        }
    }
    // Removed whether or not the brush was read, so no download stays in the data folder.
    QFile::remove(path);
    Log(QLatin1String("TamrelNet::onBrushStoreReply ") + path);
    Log(QLatin1String("fileName: ") + name);
    if (!read)
        Log(QLatin1String("Brush Store: no brush installed: ") +
            (written ? error : QStringLiteral("the download could not be written")));
    return installed;
}

bool hasToken() { return !g_session.token.isEmpty(); }
int pendingCount() { return int(g_session.pending.size()); }
int64_t lastUploadStart() { return g_session.uploadStart; }

// Expects an object such as {"token":"abc"}. A missing, empty or non-string token gives false and
// leaves the output as it was.
bool readTokenReply(const QByteArray& body, QByteArray& token)
{
    picojson::value value;
    if (!ParseJson(body, value))
        return false;
    const picojson::value* member = Member(value, "token");
    if (!member || !member->is<std::string>() || member->get<std::string>().empty())
        return false;
    token = QByteArray::fromStdString(member->get<std::string>());
    return true;
}

// Expects the form {"data":{"redirect_url":"..."}}. An empty address still counts as read, so the
// caller tests for it.
bool readPostReply(const QByteArray& body, QString& redirectUrl)
{
    picojson::value value;
    if (!ParseJson(body, value))
        return false;
    const picojson::value* data = Member(value, "data");
    if (!data || !data->is<picojson::object>())
        return false;
    const picojson::value* url = Member(*data, "redirect_url");
    if (!url || !url->is<std::string>())
        return false;
    redirectUrl = QString::fromStdString(url->get<std::string>());
    return true;
}

// Takes the text between the first and last quote and cuts it at its last dot:
// filename="soft.round.kvb" gives soft.round. With a single quote the rest of the text is used;
// without quotes the name is NONAME.
QString brushNameFromDisposition(const QByteArray& value)
{
    const QString text = QString::fromUtf8(value);
    const int first = text.indexOf(QLatin1Char('"'));
    if (first < 0)
        return QStringLiteral("NONAME");
    const int last = text.lastIndexOf(QLatin1Char('"'));
    QString name = last > first ? text.mid(first + 1, last - first - 1) : text.mid(first + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name;
}

bool isBrowsableUrl(const QUrl& url, bool allowMailto)
{
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    return allowMailto && scheme == QLatin1String("mailto") && !url.path().isEmpty();
}

// Keeps the aspect ratio and doesn't enlarge. Both canvas sides must be above 0, as they are
// divisors.
QSize fitToLimit(const QSize& canvas, const QSize& limit)
{
    if (canvas.width() <= limit.width() && canvas.height() <= limit.height())
        return canvas;
    // The smaller ratio wins, so both sides fit: 4000 x 3000 into 1000 x 1000 gives min(0.25,
    // 0.333) = 0.25, hence 1000 x 750.
    const double scale = std::min(double(limit.width()) / canvas.width(), double(limit.height()) / canvas.height());
    // The clamps catch rounding at both ends. For 5000 x 2 into 100 x 100 the scale is 0.02 and
    // the height rounds to 0, which is raised to 1.
    return QSize(std::max(1, std::min(limit.width(), int(std::lround(canvas.width() * scale)))),
                 std::max(1, std::min(limit.height(), int(std::lround(canvas.height() * scale)))));
}

// Composites the document and converts it to a QImage, scaled down when a limit asks for it. False
// means an empty document, a failed allocation or a failed copy; picture is then unchanged.
bool makeSharePicture(CDocument& document, bool transparent, const QSize* limit, QImage& picture)
{
    const int w = document.GetWidth(), h = document.GetHeight();
    if (w < 1 || h < 1)
        return false;
    TCompositeOptions options;
    // The opaque format has no alpha to show a checker background, so such a document is
    // composited over white.
    options.background = transparent ? 0u : document.IsCheckerBg() ? 0xFFFFFFFFu : document.GetBgColor();
    koru::CImageTile32 tiles;
    if (!tiles.Resize(w, h))
        return false;
    CompositeBandsParallel(&tiles, nullptr, document, options, nullptr);
    // Fitted into the limit from the tiles themselves; otherwise the tiles' rows are the picture's.
    koru::CImage32 fitted;
    bool useFitted = false;
    if (limit) {
        const QSize size = fitToLimit(QSize(w, h), *limit);
        // One smaller side is enough: 5000 x 1 into 100 x 100 becomes 100 x 1, with the height
        // unchanged.
        if (size.width() < w || size.height() < h) {
            if (!fitted.Resize(size.width(), size.height()) || fitted.Width() != size.width())
                return false;
            fitted.StretchFromTiled(tiles, 0, 0, size.width(), size.height(), 3, nullptr);
            useFitted = true;
        }
    }
    const int pw = useFitted ? fitted.Width() : w, ph = useFitted ? fitted.Height() : h;
    QImage image(pw, ph, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    if (image.isNull())
        return false;
    if (transparent) {
        if (!(useFitted ? copyImage32ToQImage(fitted, image, document.GetDpi())
                        : copyTile32ToQImage(tiles, image, document.GetDpi())))
            return false;
    } else {
        // 0xAARRGGBB rows straight into R, G, B bytes.
        std::vector<uint32_t> row(useFitted ? 0 : size_t(tiles.TilesX()) * 128);
        for (int y = 0; y < ph; ++y) {
            const uint32_t* from = nullptr;
            if (useFitted) {
                from = fitted.RowAddress(y);
            } else {
                tiles.GetRow(row.data(), 0, y, pw);
                from = row.data();
            }
            // Each row's address is asked for anew because QImage pads rows to 4 bytes: 5 pixels
            // take 15 bytes, but the next row starts at 16.
            uint8_t* to = image.scanLine(y);
            for (int x = 0; x < pw; ++x) {
                const uint32_t c = from[x];
                // The alpha byte is dropped: 0xFF336699 is stored as 33, 66, 99.
                to[3 * x] = uint8_t(c >> 16);
                to[3 * x + 1] = uint8_t(c >> 8);
                to[3 * x + 2] = uint8_t(c);
            }
        }
        setPictureResolution(image, document.GetDpi());
    }
    picture = image;
    return true;
}

// Builds two parts with the same headers, the first without a body and the second with the PNG.
// The caller owns the result until it passes it to Http::PostMultipart.
QHttpMultiPart* newUploadMultipart(const QByteArray& png)
{
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    // Set by hand because each part's Content-Type repeats the boundary; a generated one would not
    // match it.
    multipart->setBoundary(kUploadBoundary);
    for (int i = 0; i < 2; ++i) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition", "form-data; name=\"medium\"; filename=\"IMG_0892.PNG\"");
        part.setRawHeader("Content-Type", QByteArray("image/png; boundary=\"") + kUploadBoundary + '"');
        if (i == 1)
            part.setBody(png);
        multipart->append(part);
    }
    return multipart;
}

}  // namespace TamrelNet
