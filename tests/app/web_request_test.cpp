/*
 * Tests the client's requests and the readers of its replies. The reader tests call the parsing
 * functions directly with tables of input. The client tests go through the loopback server: they
 * serve a reply, start a request, wait until it has arrived or nothing is pending, and then look
 * at the recorded request, the installed brushes, the opened addresses, the warnings and the log.
 * A token must be held before an upload, so those tests fetch one first.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QNetworkReply>

#include "app/web_dialogs.h"
#include "app/web_request.h"
#include "canvas/base/app_context.h"
#include "core/util/progress.h"
#include "web_fixture.h"

namespace {

const QByteArray kBoundary = TamrelNet::kUploadBoundary;

// The body has two parts with identical headers: the first is empty, the second carries the
// picture.
QByteArray ExpectedUploadBody(const QByteArray& png)
{
    const QByteArray headers = "Content-Disposition: form-data; name=\"medium\"; filename=\"IMG_0892.PNG\"\r\n"
                               "Content-Type: image/png; boundary=\"" + kBoundary + "\"\r\n\r\n";
    return "--" + kBoundary + "\r\n" + headers + "\r\n--" + kBoundary + "\r\n" + headers + png + "\r\n--" +
           kBoundary + "--\r\n";
}

// The PNG of the second part of an upload body.
QByteArray SecondPart(const QByteArray& body)
{
    // The body begins with the delimiter, so the search starts at 2 to pass over that one and find
    // the second.
    const int second = body.indexOf("--" + kBoundary, 2);
    // When no blank line is found, indexOf gives -1 and start becomes 3, which the test for start
    // < 4 catches below.
    const int start = body.indexOf("\r\n\r\n", second) + 4;
    // Searched from the end, so the closing delimiter is found without scanning the picture's
    // bytes.
    const int end = body.lastIndexOf("\r\n--" + kBoundary + "--");
    // If a marker is missing the result is empty, and the caller's comparison with the expected
    // body then fails.
    return second < 0 || start < 4 || end < start ? QByteArray() : body.mid(start, end - start);
}

// The name runs from the first double quote to the last one, less its last suffix, so "v1.2.kvb"
// gives "v1.2" and a quote in between stays in the name. With a single quote it runs to the end of
// the value. Without any quote it is NONAME.
TEST(WebReaders, BrushNamesFromContentDisposition)
{
    struct Case {
        const char* value;
        const char* name;
    } cases[] = {
        {"attachment; filename=\"Soft Pen.kvb\"", "Soft Pen"},
        {"attachment; filename=\"v1.2.kvb\"", "v1.2"},
        {"attachment; filename=\"noext\"", "noext"},
        {"attachment; filename=plain.kvb", "NONAME"},
        {"", "NONAME"},
        {"attachment; filename=\"one.quote.kvb", "one.quote"},
        {"a \"x\" b \"y.kvb\" c", "x\" b \"y"},
        {"attachment; filename=\"\xe7\xad\x86.kvb\"", "\xe7\xad\x86"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TamrelNet::brushNameFromDisposition(c.value), QString::fromUtf8(c.name)) << c.value;
}

// A reply counts only if the whole body is one JSON object with a string in the expected place. An
// empty token is refused, but an empty redirect address still reads as a post reply. A good token
// does not help when text follows the object or when another number, such as 1e999, is beyond the
// range of a double.
TEST(WebReaders, JsonRepliesOfOtherShapesAreIgnored)
{
    struct Case {
        QByteArray body;
        bool token;  // reads as a token reply
        bool post;   // reads as a post reply
    } cases[] = {
        {"{\"token\":\"abc\"}", true, false},
        {"  {\"token\":\"abc\", \"n\": 1.5e3}\n", true, false},
        {"{\"data\":{\"redirect_url\":\"https://x.example/\"}}", false, true},
        {"{\"data\":{\"redirect_url\":\"\"}}", false, true},
        {"not json", false, false},
        {"", false, false},
        {"[\"token\"]", false, false},
        {"{\"token\":5}", false, false},
        {"{\"token\":null}", false, false},
        {"{\"token\":\"\"}", false, false},
        {"{\"token\":\"abc\"} trailing", false, false},
        {"{\"token\":\"abc\",\"n\":1e999}", false, false},
        {"{\"data\":\"x\"}", false, false},
        {"{\"data\":null}", false, false},
        {"{\"data\":{\"redirect_url\":7}}", false, false},
        {"{\"data\":{\"redirect_url\":null}}", false, false},
        {QByteArray(100000, '[') + QByteArray(100000, ']'), false, false},
        {[] {
             // 200,000 objects opened and none closed: the reader has to give up on the depth
             // instead of following it down.
             QByteArray deep;
             for (int i = 0; i < 200000; ++i)
                 deep += "{\"a\":";
             return deep;
         }(),
         false, false},
    };
    // Each body goes through both readers, so a token reply must also be refused as a post reply
    // and the other way round.
    for (const Case& c : cases) {
        QByteArray token;
        QString url;
        EXPECT_EQ(TamrelNet::readTokenReply(c.body, token), c.token) << c.body.left(40).constData();
        EXPECT_EQ(TamrelNet::readPostReply(c.body, url), c.post) << c.body.left(40).constData();
    }
    // Nesting within the limit still reads.
    QByteArray nested = "{\"token\":\"t\",\"x\":";
    // 90 objects inside the outer one. The innermost value is 1, and 90 braces plus a last one
    // close them all.
    for (int i = 0; i < 90; ++i)
        nested += "{\"a\":";
    nested += "1" + QByteArray(90, '}') + "}";
    QByteArray token;
    EXPECT_TRUE(TamrelNet::readTokenReply(nested, token));
    EXPECT_EQ(token, "t");
}

// The picture is shrunk to fit with its proportions kept and is never enlarged: 4000 x 3000 within
// 800 x 800 is scaled by 0.2 to 800 x 600, while 500 x 400 stays. A side does not fall to zero: 1
// x 5000 would give a width of 0.16 and is held at 1.
TEST(WebReaders, FitToLimit)
{
    struct Case {
        QSize canvas, limit, fitted;
    } cases[] = {
        {{4000, 3000}, {800, 800}, {800, 600}}, {{500, 400}, {800, 800}, {500, 400}},
        {{3000, 4000}, {800, 800}, {600, 800}}, {{801, 1}, {800, 800}, {800, 1}},
        {{1, 5000}, {800, 800}, {1, 800}},      {{800, 800}, {800, 800}, {800, 800}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TamrelNet::fitToLimit(c.canvas, c.limit), c.fitted) << c.canvas.width() << "x" << c.canvas.height();
}

// With nothing in the settings, the addresses lie under ".example", a domain reserved so that it
// belongs to no real host. An address with an unsuitable scheme is treated like a missing one.
TEST(WebReaders, SettingsAddressesFallBackToTheReservedDomain)
{
    CMemorySettings settings;
    SetAppSettings(&settings);
    EXPECT_EQ(TamrelNet::baseUrl(), QString::fromLatin1(kDefaultServiceBaseUrl));
    EXPECT_TRUE(QUrl(TamrelNet::baseUrl()).host().endsWith(".example"));
    EXPECT_TRUE(QUrl(TamrelNet::uploadUrl()).host().endsWith(".example"));
    EXPECT_TRUE(QUrl(TamrelNet::officialWebsite()).host().endsWith(".example"));
    EXPECT_EQ(TamrelNet::startPageKey().size(), 12);
    settings.SetString(kSettingServiceBaseUrl, "javascript:alert(1)");
    EXPECT_EQ(TamrelNet::baseUrl(), QString::fromLatin1(kDefaultServiceBaseUrl));
    settings.SetString(kSettingServiceBaseUrl, "http://10.1.2.3:81/svc");
    // The missing slash at the end is added, so that paths can be appended directly.
    EXPECT_EQ(TamrelNet::baseUrl(), QStringLiteral("http://10.1.2.3:81/svc/"));
    settings.SetString(kSettingUploadOrigin, "https://up.example:8443/");
    // The origin was given with a slash at its end, which must not be doubled before the path.
    EXPECT_EQ(TamrelNet::uploadUrl(), QStringLiteral("https://up.example:8443/api/temporary_media/?"));
    // Read only: nothing was written by the readers.
    settings.SetString(kSettingStartPageKey, "abc");
    EXPECT_EQ(TamrelNet::startPageKey(), QByteArray("abc"));
    // Clears the application's pointer to the local settings object.
    SetAppSettings(nullptr);
}

using WebClient = WebTest;

// Downloads the same brush file under different headers. The installed name must follow the
// header, or be NONAME without a usable one, and the file the download passes through must be gone
// afterwards.
TEST_F(WebClient, BrushDownloadInstallsAfterTheCurrentBrushUnderTheHeaderName)
{
    const QByteArray file = BrushFileBytes();
    struct Case {
        QByteArray disposition;  // empty: no header
        const char* name;
    } cases[] = {
        {"attachment; filename=\"Soft Pen.kvb\"", "Soft Pen"},
        {"attachment; filename=plain.kvb", "NONAME"},
        {"attachment; filename=\"half.quoted.kvb", "half.quoted"},
        {QByteArray(), "NONAME"},
    };
    // Raised before each use, so the four cases ask for 41 to 44; the query checked at the end
    // therefore has id=44.
    int id = 40;
    for (const Case& c : cases) {
        TCannedReply reply;
        reply.body = file;
        if (!c.disposition.isEmpty())
            reply.headers.append(qMakePair(QByteArray("Content-Disposition"), c.disposition));
        server->serve("/ik_request", reply);
        installed.clear();
        ASSERT_NE(TamrelNet::brushDownload(++id), nullptr);
        // The request is entered as pending at once and leaves the list only when its reply has
        // been handled, which is what the wait below relies on.
        EXPECT_EQ(TamrelNet::pendingCount(), 1);
        ASSERT_TRUE(WaitUntil([&] { return TamrelNet::pendingCount() == 0; })) << c.name;
        ASSERT_EQ(installed.size(), 1u) << c.name;
        EXPECT_EQ(installed[0].name, QString::fromUtf8(c.name));
        EXPECT_FALSE(QFile::exists(AppContext().DataFolder() + "download.kvb"));
    }
    const TRecordedRequest* request = server->lastFor("/ik_request");
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->method, "GET");
    EXPECT_EQ(request->headers.value("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request->query, "lang=en&kind=brush&id=44&country=United%20States&os=win&osver=0&revision=1001"
                              "&version=0.1.0&uuid=%7B00000000-0000-0000-0000-0000000000a1%7D");
    // The log gives the size of the served file, which shows that it arrived whole.
    EXPECT_TRUE(LogContains("Finished (0) : " + QString::number(file.size()) + " bytes -> "));
    EXPECT_TRUE(LogContains("0 items remained [store]"));
    EXPECT_TRUE(LogContains("fileName: Soft Pen"));
    EXPECT_EQ(Http::InFlightCount(), 0);
}

// Every call sends a request as long as no token is held. Once one is, the call returns null and
// the server's count stays at 2.
TEST_F(WebClient, TheTokenIsAskedForUntilHeldThenNeverAndNeverLogged)
{
    TCannedReply reply;
    reply.body = "{\"token\":\"secret-token-77\"}";
    // Holds the first reply back, so the second call is made while no token is held yet.
    reply.delayMs = 100;
    server->serve("/pixiv_sketch_token.php", reply);
    EXPECT_NE(TamrelNet::requestToken(), nullptr);
    EXPECT_NE(TamrelNet::requestToken(), nullptr);  // the menu opened twice before the reply
    EXPECT_TRUE(LogContains("2 items pushed [token]"));
    ASSERT_TRUE(WaitUntil([] { return TamrelNet::pendingCount() == 0; }));
    EXPECT_TRUE(TamrelNet::hasToken());
    EXPECT_EQ(TamrelNet::requestToken(), nullptr);
    EXPECT_EQ(server->countFor("/pixiv_sketch_token.php"), 2);
    EXPECT_FALSE(LogContains("secret-token-77"));
    // The log gives the size only: 10 characters before the token, 15 of the token and 2 after it
    // make 27.
    EXPECT_TRUE(LogContains("Pixiv Sketch Token: 27 bytes received"));
}

// Sends the canvas (kind 0) and the workspace window (kind 1) and compares the request with one
// built here. The 40 x 30 canvas within 20 x 20 is halved to 20 x 15, and within 100 x 100 it
// keeps its size. The window goes out at its full 60 x 40 despite a limit of 10 x 10.
TEST_F(WebClient, UploadBodyByteForByteWithTheFitLimitAndTheWorkspaceKind)
{
    // The upload sends this token in its x-access-token header, so it must be held first.
    HoldToken("tok-123");
    MakeCanvas(40, 30);
    server->serve("/api/temporary_media/", TCannedReply());
    struct Case {
        int kind;
        bool transparent;
        QSize limit;  // empty: none
        QSize sent;
        QImage::Format format;
    } cases[] = {
        {0, false, QSize(20, 20), QSize(20, 15), QImage::Format_RGB888},
        {0, true, QSize(), QSize(40, 30), QImage::Format_ARGB32},
        {0, false, QSize(100, 100), QSize(40, 30), QImage::Format_RGB888},
        {1, true, QSize(10, 10), QSize(60, 40), QImage::Format_Invalid},  // the window, not fitted
    };
    int sent = 0;
    for (const Case& c : cases) {
        // An empty size in the table stands for no limit, which the call takes as a null pointer.
        const QSize* limit = c.limit.isEmpty() ? nullptr : &c.limit;
        ASSERT_NE(TamrelNet::uploadImage(c.kind, c.transparent, limit), nullptr) << c.kind;
        // Waits for the request to reach the server, not for its reply to be handled, since only
        // the request is examined.
        ASSERT_TRUE(WaitUntil([&] { return server->countFor("/api/temporary_media/") == sent + 1; }));
        ++sent;
        const TRecordedRequest& request = *server->lastFor("/api/temporary_media/");
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.query, "");
        EXPECT_EQ(request.headers.value("x-access-token"), "tok-123");
        EXPECT_EQ(request.headers.value("content-type"), "multipart/form-data; boundary=\"" + kBoundary + "\"");
        const QByteArray png = SecondPart(request.body);
        // The picture is cut out of the body and put into the expected text, so this compares the
        // framing byte by byte; the picture itself is judged by decoding it below.
        EXPECT_EQ(request.body, ExpectedUploadBody(png));
        const QImage picture = QImage::fromData(png, "PNG");
        EXPECT_EQ(picture.size(), c.sent);
        if (c.kind == 0) {
            EXPECT_EQ(picture.hasAlphaChannel(), c.transparent);
        }
        if (c.kind == 0 && !c.transparent) {
            // The background colour set by MakeCanvas, which must fill the picture when
            // transparency is off.
            EXPECT_EQ(picture.pixel(3, 3), 0xFF204060u);
        }
    }
    // No upload left a file behind in the temporary folder.
    EXPECT_TRUE(QDir(AppContext().tmpFolder()).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(LogContains("tok-123"));

    // The picture is encoded in memory: without a temporary folder it is still sent, with no warning.
    ASSERT_TRUE(QDir(AppContext().tmpFolder()).removeRecursively());
    EXPECT_NE(TamrelNet::uploadImage(0, false, nullptr), nullptr);
    EXPECT_TRUE(WaitUntil([&] { return server->countFor("/api/temporary_media/") == sent + 1; }));
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(WebClient, PostCommandAsksTheDialogAndOpensOnlyWebRedirects)
{
    MakeCanvas(16, 16);
    // Without a token nothing is uploaded and the not-ready box names the service's built-in host, whatever
    // address the settings give.
    AnswerNextDialog(nullptr);
    EXPECT_EQ(TamrelNet::postToPixivSketch(), nullptr);
    ASSERT_EQ(infos.size(), 1);
    EXPECT_TRUE(infos[0].contains("[" + QUrl(QString::fromLatin1(kDefaultServiceBaseUrl)).host() + "]"));
    // The settings point at the loopback server here, so the two addresses differ and the box can
    // be told to name the built-in one.
    EXPECT_FALSE(infos[0].contains(TamrelNet::baseUrl()));

    HoldToken("tok");
    struct Case {
        const char* redirect;
        bool opened;
    } cases[] = {
        {"https://sketch.example/posted/1", true}, {"http://sketch.example/p?x=1", true},
        {"javascript:alert(1)", false},            {"file:///etc/passwd", false},
        {"custom:thing", false},                   {"", false},
        {"https://", false},
    };
    for (const Case& c : cases) {
        TCannedReply reply;
        reply.body = QByteArray("{\"data\":{\"redirect_url\":\"") + c.redirect + "\"}}";
        server->serve("/api/temporary_media/", reply);
        // Emptied for each case, so the count below belongs to this redirect alone.
        browser.urls.clear();
        AnswerNextDialog(nullptr);
        // The start is read off the clock, which a fresh process may still show at 0 ms.
        SetClockSourceForTest([]() -> int64_t { return 987654; });
        // The result is kept and checked only after the clock is back, since a failed ASSERT would
        // leave the test with the fixed clock still in place.
        const bool posted = TamrelNet::postToPixivSketch() != nullptr;
        SetClockSourceForTest(nullptr);
        ASSERT_TRUE(posted) << c.redirect;
        EXPECT_EQ(TamrelNet::lastUploadStart(), 987654);
        ASSERT_TRUE(WaitUntil([] { return TamrelNet::pendingCount() == 0; })) << c.redirect;
        ASSERT_EQ(browser.urls.size(), c.opened ? 1u : 0u) << c.redirect;
        if (c.opened) {
            EXPECT_EQ(browser.urls[0].toString(), QString::fromLatin1(c.redirect));
        }
    }
    // A redirect that is not opened is dropped without a message to the user.
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_TRUE(LogContains("0 items remained [post]"));

    // A cancelled dialog uploads nothing; a failed upload warns.
    AnswerNextDialog(nullptr, false);
    EXPECT_EQ(TamrelNet::postToPixivSketch(), nullptr);
    TCannedReply failure;
    failure.status = 500;
    server->serve("/api/temporary_media/", failure);
    AnswerNextDialog(nullptr);
    ASSERT_NE(TamrelNet::postToPixivSketch(), nullptr);
    ASSERT_TRUE(WaitUntil([] { return TamrelNet::pendingCount() == 0; }));
    // The list was still empty before this upload, so the failure gives exactly one warning and
    // the cancelled dialog gave none.
    EXPECT_EQ(warnings, QStringList{"Failed to post to pixiv Sketch"});
}

// Each reply is unusable in one way. Whatever the reason, the request must end and leave the
// pending list, with no token held, no brush installed, no address opened, no warning shown and no
// download file left.
TEST_F(WebClient, HostileRepliesInstallOpenAndKeepNothing)
{
    // Well below the 3000 ms of the delayed replies, so those requests time out; TearDown restores
    // the usual value.
    Http::SetTransferTimeout(300);
    const QByteArray deep = [] {
        QByteArray d;
        for (int i = 0; i < 100000; ++i)
            d += "{\"a\":";
        return d;
    }();
    // Kind 1 asks for a token, any other for a brush.
    struct Case {
        const char* what;
        int kind;
        TCannedReply reply;
    };
    auto body = [](const QByteArray& b, int status = 200) {
        TCannedReply r;
        r.body = b;
        r.status = status;
        return r;
    };
    auto delayed = [](const QByteArray& b) {
        TCannedReply r;
        r.body = b;
        r.delayMs = 3000;
        return r;
    };
    // Announces a length of its own, so a reply can claim to exceed the cap without that much data
    // being sent.
    auto announced = [](const QByteArray& b, qint64 n) {
        TCannedReply r;
        r.body = b;
        r.announcedLength = n;
        return r;
    };
    // Acceptable by itself, so in the timeout and error cases only the delay or the status can be
    // the reason for refusing it. The brush below serves the same purpose.
    const QByteArray goodToken = "{\"token\":\"t\"}";
    const QByteArray brush = BrushFileBytes();
    // The padding of the oversized reply alone is as long as the cap, so the rest of its otherwise
    // valid JSON takes it past the limit.
    const Case cases[] = {
        {"no JSON", 1, body("<html>busy</html>")},
        {"other shape", 1, body("[{\"token\":\"t\"}]")},
        {"wrong type", 1, body("{\"token\":[\"t\"]}")},
        {"deep nesting", 1, body(deep)},
        {"oversized", 1, body("{\"token\":\"t\",\"pad\":\"" + QByteArray(int(TamrelNet::kSmallReplyCap), 'x') + "\"}")},
        {"timeout", 1, delayed(goodToken)},
        {"HTTP error", 1, body(goodToken, 500)},
        {"broken brush file", 3, body("garbage that is no brush file")},
        {"error page", 3, body(brush, 404)},
        {"announced too large", 3, announced(brush, TamrelNet::kBrushReplyCap + 1)},
        {"brush timeout", 3, delayed(brush)},
    };
    for (const Case& c : cases) {
        // Emptied so that the "Finished" line looked for below comes from this case.
        log.clear();
        server->serve(c.kind == 1 ? "/pixiv_sketch_token.php" : "/ik_request", c.reply);
        QNetworkReply* reply = c.kind == 1 ? TamrelNet::requestToken() : TamrelNet::brushDownload(1);
        ASSERT_NE(reply, nullptr) << c.what;
        ASSERT_TRUE(WaitUntil([] { return TamrelNet::pendingCount() == 0; })) << c.what;
        // Must hold after every case for the next one as well, because requestToken returns null
        // once a token is held.
        EXPECT_FALSE(TamrelNet::hasToken()) << c.what;
        EXPECT_TRUE(installed.empty()) << c.what;
        EXPECT_TRUE(LogContains("Finished (0) : ")) << c.what;
        EXPECT_FALSE(QFile::exists(AppContext().DataFolder() + "download.kvb")) << c.what;
    }
    EXPECT_TRUE(browser.urls.empty());
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_EQ(Http::InFlightCount(), 0);
}

// The server speaks plain HTTP, so the TLS handshake fails and the brush it would serve is not
// delivered.
TEST_F(WebClient, HttpsToThePlainLoopbackServerFailsAndInstallsNothing)
{
    // Host and port stay the same and only the scheme changes, so the fixture's guard does not
    // object.
    settings.SetString(kSettingServiceBaseUrl, server->baseUrl("https").toStdString());
    TCannedReply reply;
    reply.body = BrushFileBytes();
    server->serve("/ik_request", reply);
    ASSERT_NE(TamrelNet::brushDownload(3), nullptr);
    ASSERT_TRUE(WaitUntil([] { return TamrelNet::pendingCount() == 0; }));
    EXPECT_TRUE(installed.empty());
    EXPECT_FALSE(LogContains(QString::number(reply.body.size()) + " bytes -> "));
    // The failed request is still logged with its address.
    EXPECT_TRUE(LogContains("-> https://127.0.0.1:"));
}

// Http::Get is called directly, so no entry is made in the pending list. The fixture passes each
// finished reply to onReply, which must log this one and do nothing more.
TEST_F(WebClient, AReplyNoPendingEntryKnowsIsOnlyLogged)
{
    ASSERT_NE(Http::Get(server->baseUrl() + "elsewhere"), nullptr);
    ASSERT_TRUE(WaitUntil([this] { return LogContains("Finished (0) : "); }));
    EXPECT_TRUE(installed.empty());
    EXPECT_FALSE(LogContains("items remained"));
}

// The manager lives as long as its parent, and the token goes with it. Afterwards requests return
// null and nothing is entered as pending.
TEST_F(WebClient, TheSessionGoesWithTheManagersParent)
{
    HoldToken("t1");
    // A second Init is refused while a manager exists.
    EXPECT_FALSE(Http::Init(owner.get()));
    // TearDown resets the same pointer again, which does nothing once it is empty.
    owner.reset();
    EXPECT_EQ(Http::Manager(), nullptr);
    EXPECT_FALSE(TamrelNet::hasToken());
    EXPECT_EQ(Http::Get("http://127.0.0.1:1/"), nullptr);
    EXPECT_EQ(TamrelNet::brushDownload(1), nullptr);
    EXPECT_EQ(TamrelNet::pendingCount(), 0);
}

}  // namespace
