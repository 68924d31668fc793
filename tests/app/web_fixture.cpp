/*
 * Builds and removes the surroundings of a web test: temporary folders, settings in memory, a
 * server on the loopback, the network manager and recorders in place of the host's callbacks.
 * SetUp starts the server first, because the settings, the request guard and the manager all
 * depend on its port. Much of what it changes is shared by the whole process, so TearDown puts
 * back the folders, the settings pointer, the hosts and the URL handlers for the next test. The
 * helpers turn the event loop by hand, since the tests run outside one.
 */
#include "web_fixture.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "app/web_request.h"
#include "canvas/base/app_context.h"
#include "canvas/base/main_window_host.h"
#include "document/layer.h"
#include "fileio/brush_file.h"
#include "render/compositor.h"
#include "tests/ui/ui_application.h"

namespace {
// Schemes that must not be opened are listed as well: an address wrongly handed to the desktop
// then lands in the recorder, where a test can see it, and starts no program.
const char* const kSchemes[] = {"http", "https", "file", "mailto", "javascript", "ftp", "custom"};
}

void WebTest::SetUp()
{
    UiTestApplication();
    InstallCompositor();
    ASSERT_TRUE(dir.isValid());
    CAppContext& context = AppContext();
    // The context is shared by the process; its folders are kept here for TearDown to put back.
    m_savedData = context.DataFolder();
    m_savedTips = context.BrushTipFolder();
    m_savedTextures = context.BrushTextureFolder();
    m_savedScripts = context.BrushScriptFolder();
    const QString root = dir.path() + QLatin1Char('/');
    for (const char* sub : {"tmp", "tips", "textures", "scripts", "writer_tips"})
        QDir().mkpath(root + QLatin1String(sub));
    // Ends in a slash, which the tests rely on when they append a bare file name to it.
    context.SetDataFolder(root);
    context.SetBrushTipFolder(root + "tips");
    context.SetBrushTextureFolder(root + "textures");
    context.SetBrushScriptFolder(root + "scripts");
    SetAppSettings(&settings);

    server = std::make_unique<CLoopbackHttpServer>();
    ASSERT_TRUE(server->start());
    settings.SetString(kSettingServiceBaseUrl, server->baseUrl().toStdString());
    settings.SetString(kSettingUploadOrigin, ("http://127.0.0.1:" + QString::number(server->port())).toStdString());
    const quint16 port = server->port();
    // The port is copied into the lambda, which is called long after SetUp has returned. A request
    // to another host or port is reported as a failure; the observer itself does not stop it.
    Http::SetRequestObserver([port](const QNetworkRequest& request) {
        const QUrl url = request.url();
        if (url.host() != QLatin1String("127.0.0.1") || url.port() != port)
            ADD_FAILURE() << "a request outside the stand-in: " << url.toString().toStdString();
    });
    // Parent of the manager: destroying it ends the manager and, as the context object, the
    // connection below.
    owner = std::make_unique<QObject>();
    ASSERT_TRUE(Http::Init(owner.get()));
    QObject::connect(Http::Manager(), &QNetworkAccessManager::finished, owner.get(),
                     [](QNetworkReply* reply) { TamrelNet::onReply(reply); });

    workspace = std::make_unique<QWidget>();
    workspace->resize(60, 40);
    TNetHost& net = NetHost();
    // Back to defaults before filling in, so no callback of an earlier test survives.
    net = TNetHost();
    net.owner = this;
    net.installationId = [] { return QStringLiteral("{00000000-0000-0000-0000-0000000000a1}"); };
    net.addBrushAfterCurrent = [this](const CBrushInfo& brush) { installed.push_back(brush); };
    net.mainWindow = [this]() -> QWidget* { return workspace.get(); };
    net.warn = [this](const QString& text) { warnings << text; };
    net.inform = [this](const QString& text) { infos << text; };
    TMainWindowHost& host = MainWindowHost();
    host = TMainWindowHost();
    host.addDebugLogLines = [this](const QStringList& lines) { log << lines; };
    // Null until MakeCanvas has run, so a test starts without a canvas.
    host.currentCanvas = [this]() -> TCanvasRecord* { return haveCanvas ? &canvas : nullptr; };
    for (const char* scheme : kSchemes)
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &browser, "open");
}

void WebTest::TearDown()
{
    for (const char* scheme : kSchemes)
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    // The manager goes first, while the server and the host callbacks its replies might use still
    // exist.
    owner.reset();
    // Replies released by deleteLater go now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Http::SetRequestObserver(nullptr);
    // A test may have shortened it, and the value outlives the fixture.
    Http::SetTransferTimeout(Http::kTransferTimeoutMs);
    ReleaseNetHost(this);
    MainWindowHost() = TMainWindowHost();
    // The settings are a member of the fixture, so the pointer must be cleared before it is
    // destroyed.
    SetAppSettings(nullptr);
    server.reset();
    CAppContext& context = AppContext();
    context.SetDataFolder(m_savedData);
    context.SetBrushTipFolder(m_savedTips);
    context.SetBrushTextureFolder(m_savedTextures);
    context.SetBrushScriptFolder(m_savedScripts);
}

// Asks done before the first turn of the loop, so a condition that already holds costs no time,
// and once more after the time is up, so the effect of the last turn still counts.
bool WebTest::WaitUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Must be called before the dialog is opened, because a modal dialog blocks its caller; the timer
// then fires inside the dialog's own event loop. It keeps polling until some modal dialog is
// active, so an unused answer would go to a later one.
void WebTest::AnswerNextDialog(const std::function<void(QDialog*)>& prepare, bool accept)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, prepare, accept] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before the dialog is touched, so one call answers one dialog.
        timer->stop();
        timer->deleteLater();
        if (prepare)
            prepare(dialog);
        accept ? dialog->accept() : dialog->reject();
    });
    timer->start();
}

QByteArray WebTest::BrushFileBytes()
{
    CBrushInfo brush;
    // Differs from the names in the served headers, so a test can tell which of the two was used.
    brush.name = QStringLiteral("written");
    const QString path = dir.path() + QLatin1String("/fixture.kvb");
    const QString tips = dir.path() + QLatin1String("/writer_tips/");
    EXPECT_TRUE(WriteBrushFile(path, brush, tips, tips));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

void WebTest::MakeCanvas(int w, int h)
{
    document.Reset(w, h);
    // Opaque and without the checkerboard, so a picture exported without transparency has this
    // colour where nothing is painted.
    document.SetBgColor(0xFF204060u);
    document.SetCheckerBg(false);
    holder.document = &document;
    canvas.holder = &holder;
    haveCanvas = true;
}

// For use once in a test: requestToken returns null while a token is held, which fails the check
// here. A failed ASSERT leaves this helper only, not the test that called it.
void WebTest::HoldToken(const QByteArray& token)
{
    TCannedReply reply;
    // The token is put into the JSON text unescaped, so it must hold no quote or backslash.
    reply.body = "{\"token\": \"" + token + "\"}";
    server->serve("/pixiv_sketch_token.php", reply);
    ASSERT_NE(TamrelNet::requestToken(), nullptr);
    ASSERT_TRUE(WaitUntil([] { return TamrelNet::hasToken(); }));
}

// Looks for the text, case-sensitively, inside each single line; a text that spans two lines is
// not found.
bool WebTest::LogContains(const QString& text) const
{
    for (const QString& line : log)
        if (line.contains(text))
            return true;
    return false;
}
