// Qt's own texts (the buttons and labels of its file dialog, its message
// boxes, the context menus of its edit boxes) in the user's language: Qt's
// translation catalogues as the system installs them (Debian:
// qt6-translations-l10n), for the system's locale.
#pragma once

class QLocale;
class QTranslator;

// Window thread, once the application object exists. Installs the catalogue
// "qt" for `locale` from Qt's translations folder and returns its translator,
// which the application owns (removing and deleting it undoes this). Null
// when there is none for that locale: Qt's texts then stay English.
QTranslator* InstallQtTranslations(const QLocale& locale);
