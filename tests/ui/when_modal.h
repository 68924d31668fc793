#pragma once
// Runs a body on the next modal dialog of type D once it is up, from inside its exec.

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

// kRequired fails the test when the dialog does not come; kOptional lets it pass.
enum class TModalNeed { kRequired, kOptional };

// Runs body on the next modal dialog of type D. seen (when given) tells whether it came; another modal
// dialog in its place is rejected.
template <typename D>
void WhenModal(std::function<void(D*)> body, TModalNeed need = TModalNeed::kRequired, bool* seen = nullptr)
{
    QTimer::singleShot(0, [body, need, seen] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = dynamic_cast<D*>(modal);
        if (seen)
            *seen = dialog != nullptr;
        if (need == TModalNeed::kRequired)
            ASSERT_NE(dialog, nullptr);
        if (!dialog) {
            if (auto* other = qobject_cast<QDialog*>(modal))
                other->reject();
            return;
        }
        body(dialog);
    });
}

// Runs action on the next modal dialog of type D once it is shown; then accepts or rejects it.
template <typename D>
void AnswerDialog(bool accept, std::function<void(D&)> action = nullptr, bool* seen = nullptr,
                  TModalNeed need = TModalNeed::kOptional)
{
    WhenModal<D>(
        [accept, action](D* dialog) {
            if (action)
                action(*dialog);
            accept ? dialog->accept() : dialog->reject();
        },
        need, seen);
}
