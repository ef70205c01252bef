/*
 * Loads translation catalogues from the ":/i18n" resource and from Qt's translations folder. Each
 * is created as a child of the application, which is how uninstall finds them again to remove and
 * delete them.
 */
#include "app/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

const QString catalogueFolder = QStringLiteral(":/i18n");

} // namespace

bool Translations::install(QCoreApplication& app, const QLocale& locale)
{
    auto* own = new QTranslator(&app);
    // Loading by locale tries the user's UI languages in turn. When no Nixora catalogue loads,
    // Qt's catalogue is not loaded either.
    if (!own->load(locale, QStringLiteral("nixora"), QStringLiteral("_"), catalogueFolder)) {
        delete own;
        return false;
    }
    QCoreApplication::installTranslator(own);
    // Qt's own texts (Cancel, OK, the file dialogs) when the system has them.
    auto* qt = new QTranslator(&app);
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    return true;
}

void Translations::uninstall(QCoreApplication& app)
{
    // Removes and deletes every QTranslator that is a direct child of app, which covers both
    // translators that install creates.
    for (QTranslator* translator : app.findChildren<QTranslator*>(Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

QStringList Translations::languages()
{
    QStringList result;
    const QStringList files = QDir(catalogueFolder).entryList({QStringLiteral("nixora_*.qm")}, QDir::Files, QDir::Name);
    for (const QString& file : files)
        result << file.mid(7, file.size() - 10);
    return result;
}
