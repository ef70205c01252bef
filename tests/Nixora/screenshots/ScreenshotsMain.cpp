// Renders every registered scene into OUTDIR as <scene>-<palette>[@2x].png.
// Usage: nixora_screenshots OUTDIR light|dark [FILTER]
// The scale factor comes from QT_SCALE_FACTOR (scripts/screenshots runs both).

#include "Scene.h"

#include "GuiTestSupport.h"
#include "app/Translations.h"
#include "controls/ContrastStyle.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPalette>
#include <QPixmap>
#include <QStyle>
#include <QStyleFactory>
#include <QTextStream>
#include <QTimer>

#include <memory>

namespace screenshots {

std::vector<Scene>& scenes()
{
    // A function-local static lets registrars in every file append during static initialisation,
    // whatever order those files are initialised in.
    static std::vector<Scene> all;
    return all;
}

void settle(int ms)
{
    QEventLoop loop;
    // A nested event loop quit by a one-shot timer keeps processing events during the wait, unlike
    // a sleep.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace screenshots

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The system language, as the application takes it (LANGUAGE=de renders German).
    Translations::install(app);
    QTextStream err(stderr);
    // Fewer than two arguments after the program name ends with exit code 2 before anything is
    // drawn.
    if (argc < 3) {
        err << "usage: nixora_screenshots OUTDIR light|dark [FILTER]\n";
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    const QString paletteName = QString::fromLocal8Bit(argv[2]);
    const QString filter = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    QDir().mkpath(outDir);

    // Fusion wrapped in ContrastStyle makes captures independent of the desktop's style.
    QApplication::setStyle(new ContrastStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    // Any palette name other than dark uses the standard palette, but the given name still goes
    // into each file name.
    QApplication::setPalette(paletteName == QLatin1String("dark") ? guitest::darkPalette()
                                                                  : QApplication::style()->standardPalette());

    const qreal scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
        ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
        : 1.0;
    // Only scales above 1 add a suffix: 2 gives @2x, 1.5 gives @1.5x, and an unset or unparsable
    // value gives none.
    const QString suffix = scale > 1.0 ? QStringLiteral("@%1x").arg(scale) : QString();

    int failures = 0;
    for (const auto& scene : screenshots::scenes()) {
        // The filter is a substring match, so updater selects every updater scene.
        if (!filter.isEmpty() && !scene.name.contains(filter))
            continue;
        // The unique_ptr takes the ownership the scene hands over and deletes the widget at the
        // end of each pass.
        std::unique_ptr<QWidget> widget(scene.show());
        if (!widget) {
            err << "scene " << scene.name << " made no widget\n";
            ++failures;
            continue;
        }
        // Waits the default 400 ms before grabbing, so animations and timers have settled.
        screenshots::settle();
        const QString file = QDir(outDir).filePath(scene.name + QLatin1Char('-') + paletteName + suffix
                                                   + QStringLiteral(".png"));
        if (!widget->grab().save(file)) {
            err << "cannot write " << file << "\n";
            ++failures;
        }
        widget->close();
    }
    // Failed scenes are counted rather than stopping the loop, so the others still render; any
    // failure gives exit code 1.
    return failures == 0 ? 0 : 1;
}
