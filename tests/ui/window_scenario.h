#pragma once
// A shown main window's fixtures: a fresh data folder whose service answers nowhere, and the answers given
// to the modal dialogs that open while a command runs.

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

#include "app/web_dialogs.h"
#include "ui/dialog_tablet_api.h"
#include "qstring_print.h"
#include "ui_application.h"

// A fresh per-user data folder (XDG_DATA_HOME) and no browser launched.
struct FreshData : TestDataHome {
    explicit FreshData(bool penChosen = true)
    {
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), QApplication::instance(), "quit");
        // The service at a closed loopback port, so the start-up page fails at once; the pen input chosen
        // unless the first start's question is wanted.
        const QString data = dir.path() + "/Inkthistle/Inkthistle";
        QDir().mkpath(data);
        QFile config(data + "/Config.ini");
        if (config.open(QIODevice::WriteOnly))
            config.write(QByteArray("[net]\nserviceBaseUrl=http://127.0.0.1:9/\n") +
                         (penChosen ? "[env]\ntabletAPI3=1\n" : ""));
    }
    ~FreshData()
    {
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
};

// Answers the modal dialogs that open while it lives: each answer in turn gets the dialog; message boxes
// are recorded by their text (and informative text). A modal with no answer left is rejected.
class ModalAnswers {
public:
    using TAnswer = std::function<void(QWidget*)>;
    std::deque<TAnswer> answers;
    QStringList texts;

    ModalAnswers()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }
    static TAnswer Button(QMessageBox::StandardButton button)
    {
        return [button](QWidget* w) {
            if (auto* box = qobject_cast<QMessageBox*>(w))
                box->button(button)->click();
        };
    }
    static TAnswer Accept(std::function<void(QDialog*)> set = nullptr)
    {
        return [set](QWidget* w) {
            auto* dialog = qobject_cast<QDialog*>(w);
            if (set)
                set(dialog);
            dialog->accept();
        };
    }

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        // The start-up dialogs are the test application's to answer.
        if (!modal || modal == m_last || qobject_cast<DialogAd*>(modal) || dynamic_cast<DialogTabletAPI*>(modal))
            return;
        m_last = modal;
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            texts << box->text() + (box->informativeText().isEmpty() ? QString() : "|" + box->informativeText());
        else
            texts << QStringLiteral("<%1>").arg(modal->windowTitle());
        TAnswer answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        QPointer<QWidget> guard(modal);
        QTimer::singleShot(0, [guard, answer] {
            if (!guard)
                return;
            if (answer)
                answer(guard);
            else if (auto* dialog = qobject_cast<QDialog*>(guard.data()))
                dialog->reject();
        });
    }
    QTimer m_timer;
    QPointer<QWidget> m_last;
};

