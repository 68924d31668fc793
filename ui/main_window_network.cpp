// The main window's side of the web request client: the network manager made on the first request, the
// replies handed to the client, and what the client reaches of the window.

#include <QElapsedTimer>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include "app/web_request.h"
#include "canvas/base/style_colors.h"
#include "ui/main_window.h"
#include "ui/brush/widget_brush_list.h"

bool MainWindow::isDarkStyle() const { return IsDarkStyle(); }

// Each request command below calls this first. The finished signal is connected only when
// Http::Init reports true; connecting on every call would run replyFinished several times for one
// reply.
void MainWindow::initNetwork()
{
    endFloating(true);
    QElapsedTimer timer;
    timer.start();
    if (Http::Init(this)) {
        connect(Http::Manager(), &QNetworkAccessManager::finished, this, &MainWindow::replyFinished);
        addDebugLog(QString::number(timer.elapsed()) + QLatin1String(" ms [Http::Init]"));
    }
}

void MainWindow::replyFinished(QNetworkReply* reply) { TamrelNet::onReply(reply); }

void MainWindow::requestPixivSketchToken()
{
    initNetwork();
    TamrelNet::requestToken();
}

void MainWindow::postToPixivSketch()
{
    initNetwork();
    TamrelNet::postToPixivSketch();
}

void MainWindow::brushDownload(int id)
{
    initNetwork();
    TamrelNet::brushDownload(id);
}

// The host record is reset before it is filled, so no callback set earlier survives beside the new
// ones. The callbacks capture this window and are valid only as long as it lives; owner records
// which window they belong to.
void MainWindow::fillNetHost()
{
    TNetHost& host = NetHost();
    host = TNetHost();
    host.owner = this;
    host.mainWindow = [this]() -> QWidget* { return this; };
    host.brushDownload = [this](int id) { brushDownload(id); };
    host.warn = [this](const QString& text) { QMessageBox::warning(this, QString(), text); };
    host.inform = [this](const QString& text) { QMessageBox::information(this, QString(), text); };
    host.installationId = [this] { return installationId(); };
    // The list is looked up when a brush arrives, not when the host is filled; without a list the
    // brush is dropped.
    host.addBrushAfterCurrent = [this](const CBrushInfo& brush) {
        if (WidgetBrushList* list = brushList())
            list->insertBrush(brush);
    };
}

void MainWindow::releaseNetwork()
{
    ReleaseNetHost(this);
    // The manager is deleted only when this window is its parent, so one that belongs to another
    // object stays.
    QNetworkAccessManager* manager = Http::Manager();
    if (manager && manager->parent() == this)
        delete manager;
}
