/*
 * Translates the name of a built-in gradient through Qt's translators, with the English text as
 * the key.
 */
#include "i18n/gradient_texts.h"

#include <QCoreApplication>

// The context "QObject" is part of the key, so a catalogue must hold the names under it.
QString trGradientName(const char* english) { return QCoreApplication::translate("QObject", english); }
