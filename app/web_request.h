#pragma once
// The web request client: one network manager made on the first request, the replies in flight, and the
// three requests the program handles itself (the brush download, the pixiv Sketch token and the image
// upload) with the dispatch of their replies by kind. Everything runs on the user-interface thread.
//
// Replies are outside data: each is capped in size (aborted past its cap), JSON is read with type checks and
// a nesting limit, addresses from replies and pages open in the browser only for http and https (and mailto
// for links), the access token stays in memory and is never logged, and TLS keeps Qt's verification.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <functional>

class CBrushInfo;
class CDocument;
class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QObject;
class QWidget;

// Settings of Config.ini read with these defaults and never written. The built-in addresses lie under the
// reserved ".example" domain, so a default build reaches nothing.
inline constexpr const char* kSettingServiceBaseUrl = "net/serviceBaseUrl";
inline constexpr const char* kSettingUploadOrigin = "net/pixivSketchOrigin";
inline constexpr const char* kSettingOfficialWebsite = "net/officialWebsite";
inline constexpr const char* kSettingStartPageKey = "net/startPageKey";
inline constexpr const char* kDefaultServiceBaseUrl = "https://service.inkthistle.example/";
inline constexpr const char* kDefaultUploadOrigin = "https://sketch.pixiv.example";
inline constexpr const char* kDefaultOfficialWebsite = "https://www.inkthistle.example/";
inline constexpr const char* kDefaultStartPageKey = "q7Rm4Kx9Tz2W";
// The web pages the canvas's share menus open: the image service's Japanese and English pages, the sketch
// service's top page.
inline constexpr const char* kSettingSharePageJa = "net/sharePageJa";
inline constexpr const char* kSettingSharePageEn = "net/sharePageEn";
inline constexpr const char* kSettingSketchPage = "net/sketchPage";
inline constexpr const char* kDefaultSharePageJa = "https://share.inkthistle.example/ja/";
inline constexpr const char* kDefaultSharePageEn = "https://share.inkthistle.example/en/";
inline constexpr const char* kDefaultSketchPage = "https://sketch.pixiv.example/";

// The program's build constants sent with the requests.
inline constexpr int kProgramRevision = 1001;
inline constexpr const char* kProgramVersion = "0.1.0";

// What the client needs of the main window; the newest window fills it in and clears it when destroyed.
// An empty member does its default (noted).
struct TNetHost {
    const void* owner = nullptr;
    // The installation identifier; empty: Config.ini's "uuid" as it stands.
    std::function<QString()> installationId;
    // Inserts the brush after the current one of the brush list and makes it current; empty: not installed.
    std::function<void(const CBrushInfo& brush)> addBrushAfterCurrent;
    // The window the workspace image grabs; empty: none (that upload fails).
    std::function<QWidget*()> mainWindow;
    // The store page's download request (the main window's brushDownload); empty: TamrelNet::brushDownload.
    std::function<void(int id)> brushDownload;
    // A warning and an information box with an empty title; empty: a message box over the given parent.
    std::function<void(const QString& text)> warn;
    std::function<void(const QString& text)> inform;
};
TNetHost& NetHost();
// Clears the record when owner filled it.
void ReleaseNetHost(const void* owner);

class Http {
public:
    // Qt's transfer timeout of every request: a reply with no progress for this long is aborted (failed).
    static constexpr int kTransferTimeoutMs = 60000;

    // Creates the manager with parent when there is none yet: true; false when it exists. The manager and
    // the session (replies in flight, pending requests, the token) go with the parent.
    static bool Init(QObject* parent);
    static QNetworkAccessManager* Manager();
    // GET with Content-Type "application/x-www-form-urlencoded"; the reply joins the list in flight. Null
    // without a manager.
    static QNetworkReply* Get(const QString& url);
    // POST of the multipart with the raw header; the reply joins the list in flight and owns the multipart.
    // Null (the multipart deleted) without a manager.
    static QNetworkReply* PostMultipart(const QString& url, const QByteArray& headerName,
                                        const QByteArray& headerValue, QHttpMultiPart* multipart);
    // Takes the reply off the list in flight: true when it was there.
    static bool Remove(QNetworkReply* reply);
    static int InFlightCount();

    // The timeout given to requests from now on (the default above; tests shorten it).
    static void SetTransferTimeout(int milliseconds);
    static int TransferTimeout();
    // Called with every request the program's network managers (the client's and the web pages') create.
    static void SetRequestObserver(std::function<void(const QNetworkRequest& request)> observer);
};

// A network manager for a web page: no proxy, the transfer timeout and the request observer.
QNetworkAccessManager* NewWebAccessManager(QObject* parent);

namespace TamrelNet {

enum : int { kKindToken = 1, kKindPost = 2, kKindStore = 3 };
// Reply size caps.
inline constexpr int64_t kSmallReplyCap = int64_t(1) << 20;   // token and post replies
inline constexpr int64_t kBrushReplyCap = int64_t(64) << 20;  // a brush download
inline constexpr const char* kUploadBoundary = "xxx000xxx000aaa000aaa0123456789";

// Addresses from the settings: the base address ends with "/"; a value that is no absolute http or https
// address gives the default.
QString baseUrl();
QString uploadUrl();
QString officialWebsite();
QByteArray startPageKey();

// Request fields ("key=value", never percent-encoded).
QString langField();
QString countryField();
QString osField();
QString osVersionField();
QString revisionField();
QString versionField();
QString productKindField();
QString uiColorField();
QString uuid();
QString joinFields(const QStringList& fields);
// The picture encoded as PNG; empty when it cannot be encoded.
QByteArray encodePng(const QImage& picture);

QNetworkReply* brushDownload(int id);
// Null while a token is held.
QNetworkReply* requestToken();
QNetworkReply* postToPixivSketch();
// kind 0 canvas, 1 workspace; limit null for none.
QNetworkReply* uploadImage(int kind, bool transparent, const QSize* limit);
// The current canvas's share picture encoded as PNG into png; a picture that cannot be allocated is warned of.
enum class TCanvasImage { kSaved, kNoCanvas, kNoMemory, kNotWritten };
TCanvasImage canvasImagePng(bool transparent, const QSize* limit, QByteArray& png);
void onReply(QNetworkReply* reply);
// True when the bytes read as a brush file and the brush went to the list.
bool onBrushStoreReply(const QByteArray& bytes, const QString& name);

// The session: whether a token is held (its value is never given out), the pending requests, the time
// (elapsed-time clock, ms) of the last upload start, 0 before any.
bool hasToken();
int pendingCount();
int64_t lastUploadStart();

// ---- Readers of replies (outside data) ----
// An object whose "token" is a non-empty string.
bool readTokenReply(const QByteArray& body, QByteArray& token);
// An object whose "data" is an object whose "redirect_url" is a string (possibly empty).
bool readPostReply(const QByteArray& body, QString& redirectUrl);
// The brush name of a Content-Disposition value: "NONAME" without a double quote; else the text between
// the first and the last one (all after it when there is one), cut before its last ".".
QString brushNameFromDisposition(const QByteArray& value);
// A valid http or https address (and mailto when allowMailto), which may go to the system browser.
bool isBrowsableUrl(const QUrl& url, bool allowMailto);

// ---- The share image ----
// The size the canvas is fitted into the limit at, keeping its aspect ratio; never larger than the canvas.
QSize fitToLimit(const QSize& canvas, const QSize& limit);
// The document composited (background: its colour, opaque white when it shows the transparent background,
// 0 when transparent), area-resampled down into the limit when given, as ARGB32 (transparent) or RGB888 with
// the document's resolution. False when the image cannot be allocated.
bool makeSharePicture(CDocument& document, bool transparent, const QSize* limit, QImage& picture);
// The upload body exactly as the service takes it: two "medium" parts, the first empty, the second the PNG.
QHttpMultiPart* newUploadMultipart(const QByteArray& png);

}  // namespace TamrelNet
