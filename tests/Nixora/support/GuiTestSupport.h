#pragma once

#include <QByteArray>
#include <QPalette>
#include <QString>
#include <QTemporaryDir>

namespace guitest {

// Points HOME and every XDG folder into a temporary folder for the life of
// the object and turns on Qt's test mode for standard paths, so that a GUI
// test never reads or writes the real user's settings and logs. Make it
// first in initTestCase().
class IsolatedHome
{
public:
    IsolatedHome();
    QString path(const QString& relative = QString()) const;

private:
    QTemporaryDir m_root;
};

// The dark palette the screenshots and the contrast checks use.
QPalette darkPalette();

// Path of a file in tests/data.
QString dataPath(const QString& relative);

// Writes `content` to `path`, making its folders; false when it cannot.
bool writeFile(const QString& path, const QByteArray& content, bool executable = false);
// The file's bytes; empty when it cannot be read.
QByteArray readFile(const QString& path);

} // namespace guitest
