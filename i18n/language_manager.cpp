/*
 * Keeps the interface language, the translation switch and the message argument in one
 * LanguageManager, and derives locale names and QLocale values from the language id.
 * ChooseLanguage turns the stored index and the system locale into a TLanguageChoice; it only
 * computes, so its caller has to apply the result through setLanguage and setTranslationEnabled.
 * InstallQtCatalogue separately loads Qt's own texts for a locale. The language and the switch are
 * atomics that other threads may read, while the message argument is bound to the user-interface
 * thread.
 */
#include "i18n/language_manager.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QThread>

#include "core/util/numeric.h"
#include "core/util/text_helpers.h"

namespace {

const char* const kLocaleNames[LanguageManager::kLanguageCount] = {
    "en", "ja", "zh_Hans", "zh_Hant", "ko", "pt", "es", "de", "fr", "ru", "hi", "bn", "pl", "ja",
};

// Passes while no application object exists, since there is then no thread to compare with.
// Q_ASSERT does nothing in a default release build, so the rule is enforced in debug builds only.
void AssertUiThread()
{
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
}

}  // namespace

LanguageManager& LanguageManager::instance()
{
    // C++ runs the initialisation of a local static once, even when several threads make the first
    // call together.
    static LanguageManager manager;
    return manager;
}

int LanguageManager::language() { return instance().m_language.load(std::memory_order_relaxed); }

void LanguageManager::setLanguage(int id) { instance().m_language.store(id, std::memory_order_relaxed); }

void LanguageManager::setTranslationEnabled(bool on)
{
    instance().m_translationEnabled.store(on, std::memory_order_relaxed);
}

bool LanguageManager::isTranslationEnabled()
{
    return instance().m_translationEnabled.load(std::memory_order_relaxed);
}

// These are two separate loads, so a change made between them could pair the old switch with the
// new id; settings belong at start, before other threads run.
bool LanguageManager::isLanguage(int id) { return isTranslationEnabled() && language() == id; }

QString LanguageManager::localeName() { return localeName(language()); }

QString LanguageManager::localeName(int id)
{
    if (id < 0 || id >= kLanguageCount)
        return QString();
    return QString::fromLatin1(kLocaleNames[id]);
}

QLocale LanguageManager::locale() { return localeForLanguage(language()); }

QLocale LanguageManager::localeForLanguage(int id) { return QLocale(localeName(id)); }

QLocale localeForLanguage(int id) { return LanguageManager::localeForLanguage(id); }

QString LanguageManager::percentText(int value)
{
    return ConcatUtf8(QString::number(ByteToPercent(value), 10), " %");
}

void LanguageManager::setMessageArg(const QString& arg)
{
    AssertUiThread();
    instance().m_messageArg = arg;
}

QString LanguageManager::messageArg()
{
    AssertUiThread();
    return instance().m_messageArg;
}

TLanguageChoice ChooseLanguage(int index, const QLocale& system)
{
    TLanguageChoice choice;
    // Tested before the switch on the system language, which therefore has no English case. No id
    // is set: it stays 0, and turning translation off is enough.
    if (index == 1 || (index == 0 && system.language() == QLocale::English)) {
        choice.translate = false;
        return choice;
    }
    // The index is one above the language id, because 1 already stands for English: 2 gives id 1,
    // Japanese, and 14 gives id 13, hiragana. That is why the upper bound includes kLanguageCount
    // itself.
    if (index >= 2 && index <= LanguageManager::kLanguageCount) {
        choice.setLanguage = true;
        choice.id = index - 1;
        return choice;
    }
    if (index != 0)
        return choice;  // out of range: English with translation on
    // -1 marks a system language without a case below; 0 would not do, being the id of English.
    int id = -1;
    switch (system.language()) {
    case QLocale::Japanese: id = LanguageManager::kJapanese; break;
    case QLocale::Chinese:
        // The country decides between the scripts: Hong Kong and Taiwan give id 3, any other
        // country, Singapore for one, gives 2.
        id = system.country() == QLocale::HongKong || system.country() == QLocale::Taiwan
                 ? LanguageManager::kChineseTraditional
                 : LanguageManager::kChineseSimplified;
        break;
    case QLocale::Korean: id = LanguageManager::kKorean; break;
    case QLocale::Portuguese: id = LanguageManager::kPortuguese; break;
    case QLocale::Spanish: id = LanguageManager::kSpanish; break;
    case QLocale::German: id = LanguageManager::kGerman; break;
    case QLocale::French: id = LanguageManager::kFrench; break;
    case QLocale::Russian: id = LanguageManager::kRussian; break;
    case QLocale::Hindi: id = LanguageManager::kHindi; break;
    case QLocale::Bengali: id = LanguageManager::kBengali; break;
    case QLocale::Polish: id = LanguageManager::kPolish; break;
    default: break;
    }
    if (id >= 0) {
        choice.setLanguage = true;
        choice.id = id;
    }
    return choice;
}

QTranslator* InstallQtCatalogue(const QLocale& locale, QObject* parent)
{
    // The parent owns the translator, as installing it does not hand it to the application, so the
    // parent must live as long as Qt's texts are needed.
    auto* translator = new QTranslator(parent);
    // A null suffix: Qt's default ".qm" (an empty one would look for "qt_ja" without it).
    if (translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                         QLibraryInfo::location(QLibraryInfo::TranslationsPath), QString()) &&
        QCoreApplication::installTranslator(translator))
        return translator;
    // Deleted at once, since the parent would otherwise keep an unused translator until its own
    // end.
    delete translator;
    return nullptr;
}
