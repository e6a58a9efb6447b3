// The tool's own messages in the user's language: Chinese for a Chinese
// locale, English (the texts in the code) otherwise. The translations are
// built into the program, so a build and an installed copy find them alike.
// Texts a site sends are never translated.
#pragma once

#include <QLocale>
#include <QTranslator>

class CliTranslation {
public:
    // Installs the translation for `locale` (and Qt's own, for its parser's
    // messages) on the application while this object lives. Needs a
    // QCoreApplication.
    explicit CliTranslation(const QLocale& locale);
    ~CliTranslation();
    CliTranslation(const CliTranslation&) = delete;
    CliTranslation& operator=(const CliTranslation&) = delete;

    // Whether a translation for `locale` was found (false for English).
    bool translated() const { return translated_; }

private:
    QTranslator tool_;
    QTranslator qt_;
    bool translated_ = false;
};
