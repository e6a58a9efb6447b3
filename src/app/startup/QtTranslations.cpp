/*
 * Loads Qt's "qt" catalogue for a locale from Qt's translations path and installs it, with the
 * translator owned by the application object.
 */
#include "app/startup/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QTranslator* InstallQtTranslations(const QLocale& locale)
{
    // "qt_<locale>.qm" gathers the catalogues of Qt's modules (qtbase, …).
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        // If the load or the install fails, the translator is deleted and nothing stays installed.
        delete translator;
        return nullptr;
    }
    return translator;
}
