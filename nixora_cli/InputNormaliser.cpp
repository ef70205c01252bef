/*
 * Expands a leading tilde, anchors relative inputs at the working folder, then resolves the path
 * components as plain text.
 */
#include "InputNormaliser.h"

#include <QDir>
#include <QStringList>

#include <pwd.h>

#include <vector>

namespace {

// Home folder of a named user; none when there is no such user.
std::optional<QString> homeOf(const QString& user)
{
    const QByteArray name = user.toLocal8Bit();
    struct passwd entry
    {
    };
    struct passwd* result = nullptr;
    std::vector<char> buffer(16384);
    // getpwnam_r fills the caller's buffer. A lookup error, a buffer too small for the entry or an
    // unknown user each give none.
    if (getpwnam_r(name.constData(), &entry, buffer.data(), buffer.size(), &result) != 0 || !result || !result->pw_dir)
        return std::nullopt;
    return QString::fromLocal8Bit(result->pw_dir);
}

} // namespace

QString InputNormaliser::expandTilde(const QString& input)
{
    if (!input.startsWith(QLatin1Char('~')))
        return input;
    qsizetype slash = input.indexOf(QLatin1Char('/'));
    if (slash < 0)
        slash = input.size();
    // For "~user/pics" the name is "user" and the rest is "/pics"; a bare "~" gives an empty name,
    // which means the current home.
    const QString user = input.mid(1, slash - 1);
    const std::optional<QString> home = user.isEmpty() ? std::optional<QString>(QDir::homePath()) : homeOf(user);
    // An unknown user leaves the text as it is, like the shell does.
    if (!home)
        return input;
    return *home + input.mid(slash);
}

QString InputNormaliser::standardise(const QString& absolutePath)
{
    QStringList kept;
    for (const QString& component : absolutePath.split(QLatin1Char('/'))) {
        if (component.isEmpty() || component == QLatin1String("."))
            continue;
        // A ".." at the root is dropped: "/a/./b/../c//" becomes "/a/c", "/../x" becomes "/x", and
        // a path with no components gives "/".
        if (component == QLatin1String("..")) {
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        kept.append(component);
    }
    return QLatin1Char('/') + kept.join(QLatin1Char('/'));
}

QString InputNormaliser::normalise(const QString& input, const QString& workingDirectory)
{
    QString path = expandTilde(input);
    if (!path.startsWith(QLatin1Char('/')))
        path = workingDirectory + QLatin1Char('/') + path;
    return standardise(path);
}
