// The gradient editor as a user meets it: the built-in set in the list, the third gradient selected and
// its second stop chosen. The grab is written when INKTHISTLE_SHOT_DIR names a folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>

#include "core/util/display_scale.h"
#include "ui/dialogs/gradient/dialog_grad_edit.h"
#include "ui/dialogs/gradient/gradient_widgets.h"
#include "ui/dialogs/gradient/widget_grad_prop.h"
#include "ui/main_window.h"
#include "ui_application.h"

namespace {

void GradShotSettle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace

TEST(GradientEditorScreenshot, EditorWithAGradientAndAStopSelected)
{
    TestDataHome home;
    SetDisplayScale(1);
    MainWindow window;
    ASSERT_GE(window.gradientList().size(), 3u);
    window.setGradIndex(2);
    showGradientEditor();
    DialogGradEdit* editor = gradientEditor();
    ASSERT_NE(editor, nullptr);
    editor->resize(520, 560);
    editor->list()->setSelectedRow(2);
    GradShotSettle(200);
    // Choose the second stop with a click on its marker.
    WidgetGradEdit* strip = editor->prop()->stopEditor();
    const CGradient* g = editor->selectedGradient();
    ASSERT_NE(g, nullptr);
    ASSERT_GE(g->GetStopCount(), 2);
    const int x = int((strip->width() - 20) * g->GetStop(1)->position) + 10;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, strip->height() / 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(strip, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(x, strip->height() / 2), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(strip, &release);
    EXPECT_EQ(strip->selectedStop(), 1);
    GradShotSettle(200);
    const QImage shot = editor->grab().toImage();
    EXPECT_EQ(editor->prop()->nameEdit->text(), g->GetName());
    // The selected row's accent frame shows in the list.
    const QImage list = editor->list()->grab().toImage();
    EXPECT_EQ(list.pixel(0, 2 * 30 + 1) & 0xFFFFFFu, 0x3399FFu);
    const QByteArray folder = qgetenv("INKTHISTLE_SHOT_DIR");
    if (!folder.isEmpty()) {
        shot.save(QDir(QString::fromLocal8Bit(folder)).filePath("gradient_editor.png"), "PNG");
        if (qEnvironmentVariableIsSet("INKTHISTLE_SHOT_WAIT"))
            GradShotSettle(qEnvironmentVariableIntValue("INKTHISTLE_SHOT_WAIT"));
    }
    hideGradientEditor();
}
