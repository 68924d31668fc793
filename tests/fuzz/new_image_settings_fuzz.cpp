// Reads arbitrary bytes as the new-image dialog's size history and as a Config.ini with its keys: the
// history keeps at most its maximum of entries with values in range and reads back the same after a save,
// and the dialog's pages hold their values in range.
// fuzz-link: ui

#include <QApplication>
#include <QFile>
#include <QSettings>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/interface_helpers.h"
#include "canvas/base/ini_guard.h"
#include "core/util/file_system.h"
#include "tests/fuzz/packed_input.h"
#include "ui/dialogs/newimage/dialog_new.h"
#include "ui/dialogs/newimage/widget_new_anime.h"
#include "ui/dialogs/newimage/widget_new_comic.h"
#include "ui/dialogs/newimage/widget_new_standard.h"

namespace {

bool EntryInRange(const TSizeHistoryEntry& e)
{
    const auto length = [](double v) { return std::isfinite(v) && v >= 0.01 && v <= 30000.0; };
    return length(e.width) && length(e.height) && e.widthUnit >= 0 && e.widthUnit <= 2 && e.heightUnit >= 0 &&
           e.heightUnit <= 2 && e.resolution >= 1 && e.resolution <= 2400;
}

}  // namespace

// fontconfig keeps its caches under the widgets' fonts for the process's life.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "new_image_settings_fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    (void)app;
    const QString path = WriteFuzzInput("NewHistory.ini", data, size);
    if (path.isEmpty())
        return 0;

    WidgetNewStandard page;
    page.loadHistory(path);
    if (page.history().size() > size_t(WidgetNewStandard::kMaxHistory))
        __builtin_trap();
    for (const TSizeHistoryEntry& entry : page.history())
        if (!EntryInRange(entry))
            __builtin_trap();
    page.refreshHistoryList();
    if (!page.history().empty()) {
        const QString out = GetPrivateTempFolder() + QStringLiteral("NewHistory.out.ini");
        QFile::remove(out);
        if (page.saveHistory(out)) {
            WidgetNewStandard again;
            again.loadHistory(out);
            if (!(again.history() == page.history()))
                __builtin_trap();
        }
    }

    // Config.ini is read only after the settings store's guard, as the application reads it.
    if (!IniFileHasOnlyPlainVariants(path))
        return 0;
    std::unique_ptr<QSettings> config(newIniSettings(path));
    DialogNew dialog;
    loadNewImageSettings(dialog, config.get(), QString());
    const WidgetNewStandard& standard = *dialog.standardTab();
    const WidgetNewComic& comic = *dialog.comicTab();
    const WidgetNewAnime& anime = *dialog.animeTab();
    if (standard.widthPixels() < 1 || standard.widthPixels() > 20000 || standard.resolution() < 1 ||
        standard.resolution() > 2400 || standard.widthUnit() < 0 || standard.widthUnit() > 2)
        __builtin_trap();
    if (comic.canvasWidth() < 1 || comic.canvasWidth() > 20000 || comic.canvasHeight() < 1 ||
        comic.canvasHeight() > 20000 || comic.templateIndex() < 0)
        __builtin_trap();
    if (anime.widthPixels() < 1 || anime.widthPixels() > 20000 || anime.frameCount() < 1 ||
        anime.frameCount() > 180 || anime.frameRate() < 1)
        __builtin_trap();
    return 0;
}
