// Qt's own texts in the user's language: the save dialog of the downloads
// speaks Chinese under a Chinese locale, and English again once the
// translation is removed.
#include "app/startup/QtTranslations.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

// The two texts read from the dialog; either stays empty when its widget is not found, so a
// comparison fails instead of crashing.
struct DialogTexts {
    QString typeLabel;
    QString saveButton;
};

// Builds a fresh dialog on each call, so each call shows the translators installed at that moment;
// children are looked up by object name.
DialogTexts SaveDialogTexts()
{
    QFileDialog dialog;
    // A native dialog has no Qt child widgets to find, and its texts are not Qt's own, so Qt's
    // dialog is forced.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const auto* label = dialog.findChild<QLabel*>(QStringLiteral("fileTypeLabel"));
    const auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    return {label ? label->text() : QString(), buttons && buttons->button(QDialogButtonBox::Save)
                                                   ? buttons->button(QDialogButtonBox::Save)->text()
                                                   : QString()};
}

TEST(QtTranslations, TheSaveDialogSpeaksTheLocalesLanguage)
{
    const DialogTexts english = SaveDialogTexts();
    ASSERT_EQ(english.typeLabel, QStringLiteral("Files of type:"));

    // Returns the installed translator, or nullptr when no catalogue is found for the locale.
    QTranslator* chinese = InstallQtTranslations(QLocale(QLocale::Chinese, QLocale::China));
    ASSERT_NE(chinese, nullptr) << "qt6-translations-l10n is not installed";
    const DialogTexts translated = SaveDialogTexts();
    EXPECT_EQ(translated.typeLabel, QStringLiteral("文件类型："));
    // Only containment is checked; the streamed text shows the actual button text on failure.
    EXPECT_TRUE(translated.saveButton.contains(QStringLiteral("保存"))) << translated.saveButton.toStdString();

    // Removed and freed here so that Qt's English texts come back, as the next line checks.
    QCoreApplication::removeTranslator(chinese);
    delete chinese;
    EXPECT_EQ(SaveDialogTexts().typeLabel, english.typeLabel);
}

TEST(QtTranslations, ALocaleWithoutACatalogueKeepsQtsEnglish)
{
    // No catalogue is found for this locale, so nothing is installed and the label stays English.
    EXPECT_EQ(InstallQtTranslations(QLocale(QLocale::Swahili, QLocale::Kenya)), nullptr);
    EXPECT_EQ(SaveDialogTexts().typeLabel, QStringLiteral("Files of type:"));
}

}  // namespace
