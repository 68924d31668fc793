/*
 * Drives the web dialogs against the loopback server of the fixture and checks what they send,
 * what they show and what they pass to the browser, the brush list and the log. A test puts its
 * canned replies in place first, then creates the dialog, turns the event loop until a page has
 * loaded or a request has been counted, and compares the recorded request with the expected text.
 * The form helpers split a body by hand, so that order and missing encoding stay visible. The
 * first test needs no server: it covers the parameter dialogs and what they keep in the settings
 * between two instances.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QApplication>
#include <QUrlQuery>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

#include "app/web_dialogs.h"
#include "app/web_request.h"
#include "web_fixture.h"

namespace {

// The value of a key of a form body, which is not percent-encoded ("+" and "/" stand as they are).
QByteArray FormValue(const QByteArray& body, const QByteArray& key)
{
    // The "=" belongs to the prefix, so looking for "s" does not stop at "service=TamrelGET".
    // Everything after that first "=" is kept, padding included: "base64=+/8=" gives "+/8=". The
    // first match wins.
    for (const QByteArray& pair : body.split('&'))
        if (pair.startsWith(key + '='))
            return pair.mid(key.size() + 1);
    // A missing key reads like a key with an empty value, since both compare equal to "".
    return QByteArray();
}

// Keeps the order of the body and any repeated key, so comparing the result with a list checks
// order, completeness and duplicates in one step.
QList<QByteArray> FormKeys(const QByteArray& body)
{
    QList<QByteArray> keys;
    for (const QByteArray& pair : body.split('&'))
        keys << pair.left(pair.indexOf('='));
    return keys;
}

// Sets done at the end of a load, failed or not, since the flag of the signal is dropped. The
// lambda holds done by reference and stays connected for the life of the view, so done must still
// exist whenever the view finishes a load. The return value is always true; callers watch done
// instead.
bool LoadFinished(QWebView* view, bool& done)
{
    QObject::connect(view, &QWebView::loadFinished, [&done](bool) { done = true; });
    return true;
}

using WebDialogs = WebTest;

// Checks the index to seconds mapping of the duration combo (3 minutes, 3 hours, 3 days, 33 days),
// then how the second dialog's boxes depend on each other and which of its values come back in a
// new instance.
TEST(WebParamDialogs, DurationsAndTheRememberedPixivSettings)
{
    DialogPostTamrelParam tamrel;
    const int seconds[] = {180, 10800, 259200, 2851200};
    for (int i = 0; i < 4; ++i) {
        tamrel.durationCombo()->setCurrentIndex(i);
        EXPECT_EQ(tamrel.durationSeconds(), seconds[i]);
    }
    EXPECT_FALSE(tamrel.isTransparent());

    // Starts empty, so the first dialog must show its defaults.
    CMemorySettings settings;
    SetAppSettings(&settings);
    QPoint where;
    {
        // The block ends the life of the first dialog before the second is made, so the second can
        // learn the values only from the settings.
        DialogPostPixivParam first;
        EXPECT_EQ(first.widthEdit()->text(), "800");
        EXPECT_EQ(first.heightEdit()->text(), "800");
        EXPECT_EQ(first.imageKind(), 0);
        EXPECT_FALSE(first.fitBox()->isChecked());
        // Canvas kind without fit: only the edits are off.
        EXPECT_TRUE(first.transparentBox()->isEnabled());
        EXPECT_TRUE(first.fitBox()->isEnabled());
        EXPECT_FALSE(first.widthEdit()->isEnabled());
        // Ticking fit is what makes the size edits usable; they were off just above.
        first.fitBox()->click();
        EXPECT_TRUE(first.widthEdit()->isEnabled());
        int w = 0, h = 0;
        // The accepted pair must stay last: the settings key, once written, remains, and the
        // refused cases check that it is still absent.
        struct Case {
            const char *width, *height;
            bool ok;
        } cases[] = {{"abc", "10", false}, {"0", "10", false}, {"10", "-3", false}, {"640", "480", true}};
        for (const Case& c : cases) {
            first.widthEdit()->setText(c.width);
            first.heightEdit()->setText(c.height);
            EXPECT_EQ(first.getLimit(w, h), c.ok) << c.width << " " << c.height;
            // A refused pair stores nothing, not even its valid half: "10" x "-3" leaves no width
            // behind.
            EXPECT_EQ(settings.Contains("pixivSketchDialog/width"), c.ok);
        }
        EXPECT_EQ(w, 640);
        EXPECT_EQ(settings.GetInt("pixivSketchDialog/height", 0), 480);
        // The workspace kind turns all four off.
        first.kindCombo()->setCurrentIndex(1);
        EXPECT_FALSE(first.transparentBox()->isEnabled());
        EXPECT_FALSE(first.fitBox()->isEnabled());
        EXPECT_FALSE(first.widthEdit()->isEnabled());
        first.show();
        // Moves the dialog off the place it was given, so that a second dialog at the default
        // place would not match.
        first.move(first.pos() + QPoint(13, 7));
        where = first.pos();
        first.hide();
    }
    DialogPostPixivParam second;
    // Kind and fit come back independently: the fit box is still ticked although kind 1 had
    // disabled it in the first dialog.
    EXPECT_EQ(second.imageKind(), 1);
    EXPECT_TRUE(second.fitBox()->isChecked());
    EXPECT_EQ(second.widthEdit()->text(), "640");
    EXPECT_EQ(second.heightEdit()->text(), "480");
    second.show();
    EXPECT_EQ(second.pos(), where);
    second.hide();
    // The kind goes back to 0 first, because kind 1 disables the fit box and click() does nothing
    // on a disabled button.
    second.kindCombo()->setCurrentIndex(0);
    second.fitBox()->click();
    // The settings object is a local, so the application must let go of it before the test
    // returns.
    SetAppSettings(nullptr);
}

// Each page writes "typeof dialogStore" into its title, so the title tells whether the script
// could see the bridge: "object" on the service's pages, "undefined" elsewhere. The call
// brush_dl(12) must then lead to a brush request with id 12 and to an installed brush.
TEST_F(WebDialogs, StoreScriptReachesTheBridgeOnlyOnTheServicesOrigin)
{
    TCannedReply page;
    page.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html")));
    page.body = "<html><head><title>store</title></head><body><script>"
                "document.title = typeof dialogStore; dialogStore.brush_dl(12);</script></body></html>";
    server->serve("/ik_material/", page);
    TCannedReply brush;
    brush.body = BrushFileBytes();
    brush.headers.append(qMakePair(QByteArray("Content-Disposition"), QByteArray("attachment; filename=\"Store Brush.kvb\"")));
    server->serve("/ik_request", brush);

    // The dialog loads its page without being shown, so both replies have to be served before it
    // is created.
    DialogStore store;
    EXPECT_EQ(store.windowTitle(), "Brush Store");
    ASSERT_TRUE(WaitUntil([&] { return installed.size() == 1; }));
    // The name comes from the Content-Disposition header, not from the brush file, which carries
    // the name "written".
    EXPECT_EQ(installed[0].name, "Store Brush");
    EXPECT_EQ(store.view()->title(), "object");
    const TRecordedRequest* pageRequest = server->lastFor("/ik_material/");
    ASSERT_NE(pageRequest, nullptr);
    // In a query the space of the country and the braces of the installation id are
    // percent-encoded; the form body of the post dialog carries the same braces unencoded.
    EXPECT_EQ(pageRequest->query, "mode=brush&lang=en&country=United%20States&os=win&osver=0&revision=1001"
                                  "&version=0.1.0&product_kind=ik&ui_color=light"
                                  "&uuid=%7B00000000-0000-0000-0000-0000000000a1%7D");
    EXPECT_TRUE(QUrlQuery(QString::fromLatin1(server->lastFor("/ik_request")->query)).queryItemValue("id") == "12");

    // A page that deletes the bridge gets a new one at the next page.
    bool gone = false;
    LoadFinished(store.view(), gone);
    store.view()->page()->mainFrame()->evaluateJavaScript("dialogStore.deleteLater();");
    // The condition is never true, so this merely turns the event loop for about 100 ms before the
    // next page is loaded.
    WaitUntil([] { return false; }, 100);
    store.view()->load(QUrl(DialogStore::storeUrl()));
    // The second page runs the same script, so a second brush can arrive only if that page was
    // given a working bridge again.
    ASSERT_TRUE(WaitUntil([&] { return installed.size() == 2; }));
    EXPECT_TRUE(gone);

    // A page of another origin sees no bridge (and makes no request).
    bool done = false;
    LoadFinished(store.view(), done);
    // The text is handed over directly; the base address alone gives the page its origin, another
    // host than the server's.
    store.view()->setHtml("<html><head><title>x</title></head><body><script>"
                          "document.title = typeof dialogStore;</script></body></html>",
                          QUrl("http://127.0.0.2:9/"));
    ASSERT_TRUE(WaitUntil([&] { return done; }));
    EXPECT_EQ(store.view()->title(), "undefined");
    // One request for each of the two store pages, none from the last one.
    EXPECT_EQ(server->countFor("/ik_request"), 2);
}

// Clicks three links by script: the https and the mailto address must reach the browser, the file
// address must not, and the view must stay on its page throughout.
TEST_F(WebDialogs, LinkClicksGoToTheBrowserAndThePageStays)
{
    TCannedReply page;
    page.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html")));
    page.body = "<html><head><title>staff</title></head><body>"
                "<a id='web' href='https://elsewhere.example/x'>w</a>"
                "<a id='file' href='file:///etc/passwd'>f</a>"
                "<a id='mail' href='mailto:staff@inkthistle.example'>m</a></body></html>";
    server->serve("/ik_page", page);
    DialogStaff staff;
    bool done = false;
    LoadFinished(staff.view(), done);
    ASSERT_TRUE(WaitUntil([&] { return done; }));
    EXPECT_EQ(server->lastFor("/ik_page")->query, "kind=staff_pc");
    // Taken before the clicks, as the address the view must still show afterwards.
    const QUrl shown = staff.view()->url();
    for (const char* id : {"web", "file", "mail"})
        staff.view()->page()->mainFrame()->evaluateJavaScript(QLatin1String("document.getElementById('") + id +
                                                              "').click();");
    // The result is not checked here because the count below reports a timeout too. The file link
    // is clicked before the mail link, so if it were passed on it would stand second in the list
    // and fail the scheme check.
    WaitUntil([&] { return browser.urls.size() >= 2; }, 2000);
    ASSERT_EQ(browser.urls.size(), 2u);
    EXPECT_EQ(browser.urls[0], QUrl("https://elsewhere.example/x"));
    EXPECT_EQ(browser.urls[1].scheme(), "mailto");
    EXPECT_EQ(staff.view()->url(), shown);
    EXPECT_EQ(staff.view()->title(), "staff");
}

// Opens the start page twice and checks both posts: the digest "h" must be the MD5, in hex, of the
// random text followed by the key, and the random text must differ from one dialog to the next.
TEST_F(WebDialogs, StartPageBodyCarriesAFreshRandomAndItsDigest)
{
    // A known key lets the test work out the digest itself.
    settings.SetString(kSettingStartPageKey, "Key-Of-Tests");
    TCannedReply page;
    page.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html")));
    page.body = "<html><head><title>ad</title></head><body>hello</body></html>";
    server->serve("/a2/", page);
    QByteArray randoms[2];
    for (QByteArray& random : randoms) {
        // The server's count goes on across both passes, so each pass waits for one more request
        // than it found.
        const int before = server->countFor("/a2/");
        DialogAd ad;
        EXPECT_EQ(ad.windowTitle(), "Inkthistle");
        ASSERT_TRUE(WaitUntil([&] { return server->countFor("/a2/") == before + 1; }));
        const TRecordedRequest& request = *server->lastFor("/a2/");
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.headers.value("content-type"), "application/x-www-form-urlencoded");
        // Compared as a whole list: an added, missing or moved field fails.
        EXPECT_EQ(FormKeys(request.body), (QList<QByteArray>{"language", "country", "revision", "version", "os",
                                                            "osver", "uuid", "random", "h"}));
        EXPECT_EQ(FormValue(request.body, "language"), "English");
        random = FormValue(request.body, "random");
        EXPECT_EQ(random.size(), 38);
        // Worked out again from the random text actually sent, so the test needs no control over
        // how it is drawn.
        EXPECT_EQ(FormValue(request.body, "h"),
                  QCryptographicHash::hash(random + "Key-Of-Tests", QCryptographicHash::Md5).toHex());
        EXPECT_EQ(ad.view()->page()->mainFrame()->scrollBarPolicy(Qt::Vertical), Qt::ScrollBarAlwaysOff);
        // Pressing on the "Ads by" label opens the service in the browser.
        browser.urls.clear();
        // sendEvent delivers the press before it returns, so the recorder can be read straight
        // away without turning the event loop.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ad.adsLabel(), &press);
        ASSERT_EQ(browser.urls.size(), 1u);
        EXPECT_EQ(browser.urls[0], QUrl(TamrelNet::baseUrl()));
    }
    EXPECT_NE(randoms[0], randoms[1]);
}

// Notes the first show of a start-up page: whether it was modal and the page's title then.
class StartPageShow : public QObject {
public:
    // Guards the other two fields: once set, later shows no longer overwrite what the first one
    // found.
    bool shown = false;
    bool modal = false;
    QString title;

protected:
    // Casts the watched object without a check, so the filter may be installed on a DialogAd only.
    // The title is read during the show itself, which proves that the page had loaded by then.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !shown) {
            auto* page = static_cast<DialogAd*>(watched);
            shown = true;
            modal = page->windowModality() == Qt::ApplicationModal;
            title = page->view()->title();
        }
        // Lets the event go on to the dialog; true would swallow it.
        return false;
    }
};

// The start-up page shows itself, modally, only once its page has loaded, and deletes itself when closed; an
// error page of the service is logged and nothing shows, the dialog gone.
TEST_F(WebDialogs, StartPageShowsOnlyOnceLoaded)
{
    TCannedReply page;
    page.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html")));
    page.body = "<html><head><title>ad</title></head><body>hello</body></html>";
    // Holds the page back long enough for the check that the dialog is still invisible.
    page.delayMs = 300;
    server->serve("/a2/", page);
    const auto gone = [](const QPointer<DialogAd>& dialog) {
        // WaitUntil turns the loop with processEvents, which does not carry out deferred deletions
        // when no event loop is running, so they are delivered here by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return dialog.isNull();
    };
    // Declared before the dialog is opened, so it outlives the dialog it watches.
    StartPageShow watch;
    // The dialog deletes itself, so the test holds it through a QPointer, which turns null at that
    // moment.
    QPointer<DialogAd> loaded = openStartPage();
    ASSERT_FALSE(loaded.isNull());
    // Early enough to see the first show, since the page can finish loading only once the event
    // loop turns.
    loaded->installEventFilter(&watch);
    EXPECT_FALSE(loaded->isVisible()) << "nothing shows while the page loads";
    ASSERT_TRUE(WaitUntil([&] { return watch.shown; }));
    EXPECT_TRUE(watch.modal);
    EXPECT_EQ(watch.title, "ad");
    // The test application answers a modal start-up page with OK at once.
    ASSERT_TRUE(WaitUntil([&] { return gone(loaded); })) << "deleted when closed";
    EXPECT_FALSE(LogContains("Start page"));

    // The same path now answers with status 500 and a readable page, so the refusal cannot come
    // from an empty body.
    TCannedReply failed;
    failed.status = 500;
    failed.headers = page.headers;
    failed.body = "<html><body>Internal error</body></html>";
    server->serve("/a2/", failed);
    StartPageShow refusedWatch;
    QPointer<DialogAd> refused = openStartPage();
    refused->installEventFilter(&refusedWatch);
    ASSERT_TRUE(WaitUntil([&] { return gone(refused); }));
    EXPECT_FALSE(refusedWatch.shown);
    EXPECT_TRUE(LogContains("Start page not shown: " + DialogAd::pageUrl())) << log.join('\n').toStdString();
}

// Follows one post from the memory check to the finished page, compares the body field by field,
// and makes sure that a second show does not send the picture again.
TEST_F(WebDialogs, PostBodyAndTitleAfterLoadingOnceOnly)
{
    TCannedReply page;
    page.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html")));
    page.body = "<html><head><title>posted</title></head><body>ok</body></html>";
    server->serve("/p/", page);
    EXPECT_FALSE(DialogPostTamrel::checkMemory(nullptr));  // no canvas
    // 20,000 x 10,000 x 16 bytes passes the 32-bit range: the test is made in 64 bits.
    MakeCanvas(20000, 10000);
    EXPECT_TRUE(DialogPostTamrel::checkMemory(nullptr));
    EXPECT_TRUE(warnings.isEmpty());
    // A small canvas with unequal sides, so that swapped width and height would show in the
    // decoded picture.
    MakeCanvas(24, 18);
    EXPECT_TRUE(DialogPostTamrel::checkMemory(nullptr));

    DialogPostTamrel post;
    post.setDuration(259200);
    EXPECT_EQ(post.windowTitle(), "Posting image to TamrelGET...");
    bool done = false;
    // Connected before show(), which starts the post, so the end of the load is not missed.
    LoadFinished(post.view(), done);
    post.show();
    ASSERT_TRUE(WaitUntil([&] { return done; }));
    EXPECT_EQ(post.windowTitle(), "Done");
    ASSERT_EQ(server->countFor("/p/"), 1);
    const TRecordedRequest& request = *server->lastFor("/p/");
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.query, "");
    EXPECT_EQ(FormKeys(request.body), (QList<QByteArray>{"base64", "s", "language", "country", "uuid", "service",
                                                        "app", "product_kind", "ui_color"}));
    // Base64 text contains no "&", so splitting the body there leaves the picture whole.
    const QByteArray base64 = FormValue(request.body, "base64");
    const QImage picture = QImage::fromData(QByteArray::fromBase64(base64), "PNG");
    EXPECT_EQ(picture.size(), QSize(24, 18));
    EXPECT_EQ(FormValue(request.body, "s"), "259200");
    EXPECT_EQ(FormValue(request.body, "service"), "TamrelGET");
    EXPECT_EQ(FormValue(request.body, "uuid"), "{00000000-0000-0000-0000-0000000000a1}");
    EXPECT_TRUE(request.body.endsWith("&app=Inkthistle&product_kind=ik&ui_color=light"));
    // Not percent-encoded: the Base64 text stands in the body as it is.
    EXPECT_TRUE(request.body.startsWith("base64=" + base64 + "&s="));
    // The bytes FB FF encode to "+/8=", which holds the three characters that percent-encoding
    // would change. The first 12 characters are "base64=" (7), those four and the "&".
    EXPECT_EQ(DialogPostTamrel::postBody("\xfb\xff", 180).left(12), QByteArray("base64=+/8=&"));

    // Showing the dialog again (restored from minimised) posts nothing.
    post.hide();
    post.show();
    // Gives an unwanted second post 300 ms to arrive before the count is read.
    WaitUntil([] { return false; }, 300);
    EXPECT_EQ(server->countFor("/p/"), 1);
    EXPECT_TRUE(warnings.isEmpty());
}

}  // namespace
