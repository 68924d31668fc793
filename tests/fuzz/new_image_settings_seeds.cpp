// Writes the new-image dialog's files with its own writers:  new_image_settings_seeds <corpus folder>
// fills <corpus folder>/new_image_settings with size histories and the Config.ini keys of each page's OK.
// fuzz-link: ui

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QTabWidget>

#include <cstdio>
#include <memory>

#include "app/interface_helpers.h"
#include "tests/fuzz/seed_files.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/newimage/dialog_new.h"
#include "ui/dialogs/newimage/widget_new_comic.h"
#include "ui/dialogs/newimage/widget_new_standard.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: new_image_settings_seeds <corpus folder>\n");
        return 1;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString harness = QStringLiteral("new_image_settings");
    const QString tmp = QDir::tempPath() + QStringLiteral("/new_image_settings_seeds.ini");

    QFile::remove(tmp);
    WidgetNewStandard page;
    page.templateCombo()->setCurrentIndex(3);
    page.addHistory();
    page.setWidthUnit(0);
    page.setHeightUnit(2);
    page.addHistory();
    page.saveHistory(tmp);
    CopySeed(root, tmp, harness, QStringLiteral("history.ini"));

    // The keys each page's OK writes (the canvas itself is dropped).
    for (int tab = 0; tab < 3; ++tab) {
        QFile::remove(tmp);
        std::unique_ptr<QSettings> config(newIniSettings(tmp));
        CanvasPrompts().exec = [tab](QDialog* dialog) {
            auto* d = static_cast<DialogNew*>(dialog);
            d->tabWidget()->setCurrentIndex(tab);
            if (tab == 1)
                d->comicTab()->setTemplateIndex(WidgetNewComic::kTemplateYonkomaTitle);
            return int(QDialog::Accepted);
        };
        delete runNewImageDialog(nullptr, config.get(), QString());
        config->sync();
        CopySeed(root, tmp, harness, QStringLiteral("config%1.ini").arg(tab));
    }
    QFile::remove(tmp);
    return 0;
}
