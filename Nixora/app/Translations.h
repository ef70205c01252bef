#pragma once

#include <QLocale>

class QCoreApplication;

// The application's catalogue for the user's language, built into the
// program, and Qt's own one for its standard dialogs and buttons. English
// needs neither: it is the language of the source texts.
class Translations
{
public:
    // Installs the catalogues for `locale` on `app`; false when Nixora has none
    // for that language (the texts stay English).
    static bool install(QCoreApplication& app, const QLocale& locale = QLocale());
    // Takes installed catalogues away again: texts made afterwards are English.
    static void uninstall(QCoreApplication& app);
    // Languages with a catalogue of their own, as "de", "fr".
    static QStringList languages();
};
