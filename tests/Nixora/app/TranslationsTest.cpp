/*
 * Checks that installing a translation catalogue switches the strings of the drag-and-drop view
 * and the settings window, and that a language without a catalogue leaves them in English.
 * initTestCase points Settings at the application domain once, and cleanup uninstalls after every
 * case, so a language installed by one case never carries into the next. The data-driven case
 * passes locales that carry a region, Austrian German and Canadian French, and still expects the
 * German and French texts.
 */
#include "GuiTestSupport.h"

#include "app/Translations.h"
#include "engine/Settings.h"
#include "mainwindow/DragDropView.h"
#include "settings/SettingsWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTabWidget>
#include <QTest>

// Each case installs one language on the application and takes it away again.
class TranslationsTest : public QObject
{
    Q_OBJECT

    guitest::IsolatedHome m_home;

private slots:
    void initTestCase() { Settings::setDomain(Settings::applicationDomain()); }
    void cleanup() { Translations::uninstall(*qApp); }

    void shippedLanguages()
    {
        // The shipped catalogues must be exactly these two, in this order, so adding or removing
        // one means updating this list.
        QCOMPARE(Translations::languages(), (QStringList{QStringLiteral("de"), QStringLiteral("fr")}));
    }

    void languageWithoutCatalogueStaysEnglish()
    {
        // install reports false when no catalogue matches, and the view title must then stay
        // English.
        QVERIFY(!Translations::install(*qApp, QLocale(QLocale::Japanese)));
        QCOMPARE(DragDropView::defaultTitle(), QStringLiteral("Drag and drop files"));
    }

    void windowsFollowTheLanguage_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("advancedTab");
        QTest::newRow("de") << QLocale(QLocale::German, QLocale::Austria) << QStringLiteral("Dateien hierher ziehen")
                            << QStringLiteral("Erweitert");
        QTest::newRow("fr") << QLocale(QLocale::French, QLocale::Canada)
                            << QStringLiteral("Glissez-déposez des fichiers") << QStringLiteral("Paramètres avancés");
    }
    void windowsFollowTheLanguage()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, title);
        QFETCH(QString, advancedTab);
        QVERIFY(Translations::install(*qApp, locale));
        QCOMPARE(DragDropView::defaultTitle(), title);
        SettingsWindow window;
        // findChild takes the first QTabWidget in the window, and the advanced settings tab is
        // expected at index 1.
        const QTabWidget* tabs = window.findChild<QTabWidget*>();
        QVERIFY(tabs);
        QCOMPARE(tabs->tabText(1), advancedTab);
    }

    // The idle text tells where the options are: it must name the menu and
    // the tab as the translated application shows them.
    void idleDirectionNamesTheTranslatedMenuPath()
    {
        // Looping over languages() means every shipped catalogue is checked, including any added
        // later.
        for (const QString& language : Translations::languages()) {
            QVERIFY(Translations::install(*qApp, QLocale(language)));
            const QString direction = DragDropView::defaultStatus();
            // The ampersand marks a mnemonic in menu text; the status line names the menu without
            // it, so it is removed before comparing.
            const QString edit = QCoreApplication::translate("AppDelegate", "&Edit").remove(QLatin1Char('&'));
            const QString preferences
                = QCoreApplication::translate("AppDelegate", "&Preferences…").remove(QLatin1Char('&'));
            const QString tab = QCoreApplication::translate("SettingsDetailViewController", "Advanced Settings");
            // The expected path is built from the same catalogue as the menu and the tab, so in
            // English it reads "Edit -> Preferences… -> Advanced Settings".
            QVERIFY2(direction.contains(edit + QStringLiteral(" -> ") + preferences + QStringLiteral(" -> ") + tab),
                     qPrintable(language + QStringLiteral(": ") + direction));
            // Uninstalled inside the loop, so each language is installed on its own; cleanup only
            // runs once the whole case ends.
            Translations::uninstall(*qApp);
        }
    }
};

QTEST_MAIN(TranslationsTest)
#include "TranslationsTest.moc"
