#pragma once
// The fixture of the web tests: a stand-in server on the loopback, the client's manager under a test
// parent, recorders for the browser, the brush list, the message boxes and the debug log, and a guard that
// fails any request to an address other than the stand-in's.

#include <gtest/gtest.h>

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "brush/base/brush_info.h"
#include "canvas/base/app_services.h"
#include "canvas/base/canvas_record.h"
#include "canvas/base/document_holder.h"
#include "document/document.h"
#include "loopback_http_server.h"

class QDialog;

// Stands in for the system browser: every address it is asked to open.
class CUrlRecorder : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};

class WebTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the event loop until done is true or the time is up; done's last answer.
    static bool WaitUntil(const std::function<bool()>& done, int ms = 10000);
    // The next modal dialog: prepare runs on it, then it is accepted (rejected when accept is false).
    static void AnswerNextDialog(const std::function<void(QDialog*)>& prepare, bool accept = true);
    // A brush file written by the brush writer.
    QByteArray BrushFileBytes();
    // The current canvas: a w x h document of one 32-bit layer with a few coloured pixels.
    void MakeCanvas(int w, int h);
    // Serves a token and waits until it is held.
    void HoldToken(const QByteArray& token);
    bool LogContains(const QString& text) const;

    QTemporaryDir dir;
    CMemorySettings settings;
    std::unique_ptr<CLoopbackHttpServer> server;
    std::unique_ptr<QObject> owner;
    CUrlRecorder browser;
    std::vector<CBrushInfo> installed;
    QStringList log, warnings, infos;
    std::unique_ptr<QWidget> workspace;
    TDocumentContext context;
    CDocument document{context};
    TDocumentHolder holder;
    TCanvasRecord canvas;
    bool haveCanvas = false;

private:
    QString m_savedData, m_savedTips, m_savedTextures, m_savedScripts;
};
