/*
 * Helpers shared by the GUI tests. IsolatedHome makes a home, config, data, cache and runtime
 * folder under its own temporary root and points the matching environment variables at them. The
 * file helpers write and read whole files in one call and report failure through their return
 * value instead of throwing. dataPath and darkPalette give every test the same data folder and
 * colours.
 */
#include "GuiTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace guitest {

IsolatedHome::IsolatedHome()
{
    // Turned on before the variables are set, so that Qt's standard paths switch to their test
    // locations before anything asks for a folder.
    QStandardPaths::setTestModeEnabled(true);
    const struct
    {
        const char* variable;
        const char* folder;
    } folders[] = {{"HOME", "home"},
                   {"XDG_CONFIG_HOME", "config"},
                   {"XDG_DATA_HOME", "data"},
                   {"XDG_CACHE_HOME", "cache"},
                   {"XDG_RUNTIME_DIR", "runtime"}};
    // Each folder is created before its variable names it, so a variable never points at a missing
    // folder.
    for (const auto& f : folders) {
        const QString p = path(QString::fromLatin1(f.folder));
        QDir().mkpath(p);
        qputenv(f.variable, QFile::encodeName(p));
    }
    // The runtime folder is narrowed to owner-only access, because XDG runtime folders are
    // expected to be private to their user.
    QFile::setPermissions(path(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString IsolatedHome::path(const QString& relative) const
{
    // An empty argument yields the temporary root itself rather than a path that ends in a slash.
    return relative.isEmpty() ? m_root.path() : m_root.filePath(relative);
}

QString dataPath(const QString& relative)
{
    // The macro is a string literal joined at compile time, and nothing normalises the result:
    // "a/b.json" becomes "<data dir>/a/b.json".
    return QStringLiteral(NIXORA_TEST_DATA_DIR "/") + relative;
}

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
    // Only these three roles get a separate disabled colour. Every other disabled role keeps the
    // colour set for all groups above.
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x70, 0x70, 0x75));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x70, 0x70, 0x75));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x70, 0x70, 0x75));
    return p;
}

bool writeFile(const QString& path, const QByteArray& content, bool executable)
{
    // The result of mkpath is not checked here. If the folder cannot be made, open fails below and
    // the call returns false.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure, the same as a failed open.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    file.close();
    // A non-executable call returns true without touching the mode. An executable call adds the
    // owner's execute bit to the mode the file already has.
    return !executable || file.setPermissions(file.permissions() | QFile::ExeOwner);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A missing file, an unreadable file and an empty file all give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace guitest
