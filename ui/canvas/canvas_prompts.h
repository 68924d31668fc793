#pragma once
// The canvas window's modal questions, file choosers and option dialogs, run through one record that tests
// replace (the defaults are the platform's boxes and each dialog's own exec).

#include <QString>
#include <QStringList>

#include <functional>

class QMenu;
class QPoint;
class QUrl;

class QDialog;
class QWidget;

struct TCanvasPrompts {
    // The chosen path, empty when cancelled.
    std::function<QString(QWidget* parent, const QString& title, const QString& proposal, const QString& filter)>
        saveFile;
    // The chosen files, empty when cancelled.
    std::function<QStringList(QWidget* parent, const QString& title, const QString& folder, const QString& filter)>
        openFiles;
    // OK and Cancel with an empty title: true for OK.
    std::function<bool(QWidget* parent, const QString& text)> okCancel;
    // A warning with an empty title and OK.
    std::function<void(QWidget* parent, const QString& text)> warn;
    // Runs a modal dialog: its result (QDialog::Accepted or Rejected).
    std::function<int(QDialog* dialog)> exec;
    // Runs a pop-up menu at the global point.
    std::function<void(QMenu& menu, const QPoint& globalPos)> popup;
    // Opens an address in the system browser.
    std::function<void(const QUrl& url)> openUrl;
};

// The parent a box is given: the widget asked for while its window is shown, else the main window (a canvas
// being opened is a hidden window of its own at 0,0 until it goes into its tab), so the box is centred over
// the window the person sees.
QWidget* PromptParent(QWidget* parent);

// The record the canvas windows use (user-interface thread).
TCanvasPrompts& CanvasPrompts();
// The platform's forms of every member.
TCanvasPrompts DefaultCanvasPrompts();
