// Renders every registered scene into OUTDIR as <scene>-<palette>[@2x].png.
// Usage: nixora_screenshots OUTDIR light|dark [FILTER]
// The scale factor comes from QT_SCALE_FACTOR (scripts/screenshots runs both).

#include "Scene.h"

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
    static std::vector<Scene> all;
    return all;
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace screenshots

namespace {

QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x2b, 0x2b, 0x2e);
    const QColor base(0x1e, 0x1e, 0x20);
    const QColor text(0xe8, 0xe8, 0xea);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3e));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0x3d, 0x7e, 0xf0));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x6a, 0xa5, 0xff));
    p.setColor(QPalette::PlaceholderText, QColor(0x8a, 0x8a, 0x90));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x70, 0x70, 0x75));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x70, 0x70, 0x75));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x70, 0x70, 0x75));
    return p;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc < 3) {
        err << "usage: nixora_screenshots OUTDIR light|dark [FILTER]\n";
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    const QString paletteName = QString::fromLocal8Bit(argv[2]);
    const QString filter = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    QDir().mkpath(outDir);

    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(paletteName == QLatin1String("dark") ? darkPalette()
                                                                  : QApplication::style()->standardPalette());

    const qreal scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
        ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
        : 1.0;
    const QString suffix = scale > 1.0 ? QStringLiteral("@%1x").arg(scale) : QString();

    int failures = 0;
    for (const auto& scene : screenshots::scenes()) {
        if (!filter.isEmpty() && !scene.name.contains(filter))
            continue;
        std::unique_ptr<QWidget> widget(scene.show());
        if (!widget) {
            err << "scene " << scene.name << " made no widget\n";
            ++failures;
            continue;
        }
        screenshots::settle();
        const QString file = QDir(outDir).filePath(scene.name + QLatin1Char('-') + paletteName + suffix
                                                   + QStringLiteral(".png"));
        if (!widget->grab().save(file)) {
            err << "cannot write " << file << "\n";
            ++failures;
        }
        widget->close();
    }
    return failures == 0 ? 0 : 1;
}
