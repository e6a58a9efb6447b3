#include "cli/CliTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>

CliTranslation::CliTranslation(const QLocale& locale)
{
    // English needs nothing: the texts in the code are English.
    if (locale.language() == QLocale::English || locale.language() == QLocale::C)
        return;
    // Built into the program (":/i18n/velmora-cli_zh.qm"); "zh" serves every
    // Chinese locale.
    translated_ = tool_.load(locale, QStringLiteral("velmora-cli"), QStringLiteral("_"), QStringLiteral(":/i18n"));
    if (translated_) {
        QCoreApplication::installTranslator(&tool_);
        if (qt_.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&qt_);
    }
}

CliTranslation::~CliTranslation()
{
    QCoreApplication::removeTranslator(&qt_);
    QCoreApplication::removeTranslator(&tool_);
}
