#pragma once
// Runs a body once the next modal dialog of type T is up, from inside its exec.

#include <QApplication>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

template <typename T>
void WhenModal(std::function<void(T*)> body)
{
    QTimer::singleShot(0, [body] {
        auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        body(dialog);
    });
}
