// The text tables: one lookup per route (the language's own text, the English fallback, an id no section
// holds), with and without Qt's catalogue installed, beside a QHash<int, QString> lookup and a bare
// QString::fromUtf8 of the same literal in the same run; then the start-up language steps of the main
// window: the start choice (ns), the menu-text pass and the catalogue load (ms).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QTranslator>

#include <memory>

#include "bench/bench_qt_main.h"
#include "i18n/language_manager.h"
#include "i18n/menu_texts.h"
#include "ui/main_window.h"

namespace {

// Japanese File 6 has its own text; German File 20 falls back to English; id 30 is in no section.
struct TLookupCase {
    int language;
    int id;
};
const TLookupCase kRoutes[] = {
    {LanguageManager::kJapanese, 6},
    {LanguageManager::kGerman, 20},
    {LanguageManager::kJapanese, 30},
};

const char* RouteLabel(int route, bool catalogue)
{
    static const char* const labels[2][3] = {{"hit", "fallback", "missing"},
                                             {"hit, Qt catalogue", "fallback, Qt catalogue", "missing, Qt catalogue"}};
    return labels[catalogue ? 1 : 0][route];
}

void BM_TableLookup(benchmark::State& state)
{
    const int route = int(state.range(0));
    const bool catalogue = state.range(1) != 0;
    const TLookupCase c = kRoutes[route];
    LanguageManager::setLanguage(c.language);
    LanguageManager::setTranslationEnabled(true);
    QObject owner;
    QTranslator* translator = catalogue ? InstallQtCatalogue(localeForLanguage(c.language), &owner) : nullptr;
    if (catalogue && !translator) {
        state.SkipWithError("Qt's catalogue is not installed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(trMenuFile(c.id));
    state.SetLabel(RouteLabel(route, catalogue));
    LanguageManager::setLanguage(LanguageManager::kEnglish);
}
BENCHMARK(BM_TableLookup)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kNanosecond);

void BM_QHashLookupReference(benchmark::State& state)
{
    QHash<int, QString> hash;
    for (int id = 0; id < 30; ++id)
        hash.insert(id, QString::fromUtf8("名前をつけて保存(&A)..."));
    for (auto _ : state)
        benchmark::DoNotOptimize(hash.value(6));
}
BENCHMARK(BM_QHashLookupReference)->Unit(benchmark::kNanosecond);

void BM_FromUtf8Reference(benchmark::State& state)
{
    const char* literal = "名前をつけて保存(&A)...";
    benchmark::DoNotOptimize(literal);
    for (auto _ : state)
        benchmark::DoNotOptimize(QString::fromUtf8(literal));
}
BENCHMARK(BM_FromUtf8Reference)->Unit(benchmark::kNanosecond);

void BM_StartChoice(benchmark::State& state)
{
    const QLocale system(QLocale::Chinese, QLocale::Taiwan);
    int index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ChooseLanguage(index, system));
        index = index == 14 ? 0 : index + 1;
    }
}
BENCHMARK(BM_StartChoice)->Unit(benchmark::kNanosecond);

void BM_MenuTextPass(benchmark::State& state)
{
    MainWindow window;
    LanguageManager::setLanguage(LanguageManager::kJapanese);
    LanguageManager::setTranslationEnabled(true);
    for (auto _ : state)
        window.translateMenus();
    LanguageManager::setLanguage(LanguageManager::kEnglish);
    // Left behind without the start tick: the next window would take it for a crash.
    QFile::remove(window.abortMarkerPath());
}
BENCHMARK(BM_MenuTextPass)->Unit(benchmark::kMillisecond);

void BM_QtCatalogueLoad(benchmark::State& state)
{
    const QLocale locale = localeForLanguage(LanguageManager::kJapanese);
    for (auto _ : state) {
        QObject owner;
        QTranslator* translator = InstallQtCatalogue(locale, &owner);
        if (!translator) {
            state.SkipWithError("Qt's catalogue is not installed");
            return;
        }
        QCoreApplication::removeTranslator(translator);
    }
}
BENCHMARK(BM_QtCatalogueLoad)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunQtBenchmarks(argc, argv);
}
