/*
 * Installs an unpacked release for one user and removes it again. install() copies the release
 * into base/versions/<version> through a staging folder and points the base/current link at it. It
 * then links the programs into ~/.local/bin and places desktop integration files under the data
 * folder, each either a link through current or a copy rewritten to run current/bin/nixora. Every
 * placed file and every folder the installer created is kept in install-record.json under base.
 * Later installs use that record to tell their own files from the user's, and uninstall() removes
 * only what it lists.
 */
#include "updates/UserInstaller.h"

#include "diagnostics/Logger.h"
#include "platform/VersionInfo.h"
#include "updates/UpdateManifest.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUuid>

#include <cstdio>
#include <unistd.h>

namespace {

// Its presence under base is what isInstalled() tests.
const QString kRecordName = QStringLiteral("install-record.json");

Logger& logger()
{
    static Logger instance(QStringLiteral("UserInstaller"));
    return instance;
}

void setReason(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
}

// What goes under the data folder: a file of the release (relative to its
// share/) and how it gets there.
struct Integration
{
    QString path;
    bool rewrite; // a copy whose program name points into the install; otherwise a link
};

// Only files the release actually holds are returned. The four fixed files start the program, so
// they are copied with the program name rewritten; the metainfo and every matching icon at any
// depth under share/icons are linked instead. Each path is relative to share.
QList<Integration> integrationsOf(const QString& share)
{
    QList<Integration> found;
    for (const QString& path :
         {QStringLiteral("applications/app.nixora.Nixora.desktop"), QStringLiteral("nemo/actions/nixora.nemo_action"),
          QStringLiteral("kio/servicemenus/nixora-clean-metadata.desktop"),
          QStringLiteral("nautilus-python/extensions/nixora-nautilus.py")}) {
        if (QFileInfo::exists(share + QLatin1Char('/') + path))
            found.append({path, true});
    }
    if (QFileInfo::exists(share + QStringLiteral("/metainfo/app.nixora.Nixora.metainfo.xml")))
        found.append({QStringLiteral("metainfo/app.nixora.Nixora.metainfo.xml"), false});
    QDirIterator icons(share + QStringLiteral("/icons"), {QStringLiteral("app.nixora.Nixora.*")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (icons.hasNext())
        found.append({QDir(share).relativeFilePath(icons.next()), false});
    return found;
}

struct Record
{
    QStringList files;
    // Outermost first, so that removing walks them backwards.
    QStringList folders;
};

// Only an unreadable file gives none. A file that does not parse as a JSON object gives an empty
// record, and entries that are not strings become empty strings.
std::optional<Record> readRecord(const QString& base)
{
    QFile file(base + QLatin1Char('/') + kRecordName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    Record record;
    for (const QJsonValue& value : object.value(QStringLiteral("files")).toArray())
        record.files.append(value.toString());
    for (const QJsonValue& value : object.value(QStringLiteral("folders")).toArray())
        record.folders.append(value.toString());
    return record;
}

bool writeRecord(const QString& base, const Record& record)
{
    // QSaveFile writes to a temporary file and replaces the record only on commit, so a failed
    // write leaves the previous record whole.
    QSaveFile file(base + QLatin1Char('/') + kRecordName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QJsonObject object{{QStringLiteral("files"), QJsonArray::fromStringList(record.files)},
                             {QStringLiteral("folders"), QJsonArray::fromStringList(record.folders)}};
    file.write(QJsonDocument(object).toJson());
    return file.commit();
}

bool exists(const QString& path)
{
    const QFileInfo info(path);
    // QFileInfo::exists follows links, so a link whose target is gone counts only through
    // isSymLink; such a link still occupies the name.
    return info.exists() || info.isSymLink();
}

// Makes `folder` with its missing parents and notes each one it made.
bool makeFolder(const QString& folder, Record& record)
{
    QStringList missing;
    // The loop walks up to the first existing ancestor and prepends, so the list runs outermost
    // first. With /h/.local present, /h/.local/opt/nixora/versions gives /h/.local/opt, then
    // /h/.local/opt/nixora, then the versions folder.
    for (QString at = QDir::cleanPath(folder); !exists(at); at = QFileInfo(at).absolutePath())
        missing.prepend(at);
    for (const QString& made : missing) {
        if (!QDir().mkdir(made))
            return false;
        // A folder already in the record is not added twice, so uninstall's backward walk visits
        // it only once.
        if (!record.folders.contains(made))
            record.folders.append(made);
    }
    return true;
}

bool copyTree(const QString& from, const QString& to, QString* reason)
{
    if (!QDir().mkpath(to))
        return false;
    QDirIterator entries(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(entry.filePath());
        // Links and special files stop the copy, so the installed tree holds only regular files
        // and folders.
        if (entry.isSymLink() || !(entry.isDir() || entry.isFile())) {
            setReason(reason,
                      QCoreApplication::translate("UserInstaller",
                                                  "The release holds something that is neither a file nor a folder: %1")
                          .arg(entry.filePath()));
            return false;
        }
        // The staging folder has a fresh random name, so a failed mkpath or copy here means the
        // target could not be written.
        if (entry.isDir() ? !QDir().mkpath(target) : !QFile::copy(entry.filePath(), target)) {
            setReason(reason, QCoreApplication::translate("UserInstaller", "%1 cannot be written.").arg(target));
            return false;
        }
    }
    return true;
}

// Points `link` at `target`, replacing what is there through a rename.
bool placeLink(const QString& target, const QString& link)
{
    // The temporary name sits in the link's own folder with a random suffix. rename therefore
    // stays on one file system and replaces whatever holds `link` in one step, so the name always
    // refers either to the old entry or to the new link.
    const QString temporary = QFileInfo(link).absolutePath() + QStringLiteral("/.nixora-link-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The target is stored as given, so a relative one such as versions/<version> resolves against
    // the folder the link lives in.
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(temporary).constData()) != 0)
        return false;
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(link).constData()) != 0) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

QString pythonString(const QString& text)
{
    // A JSON string is a valid Python string literal.
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // The brackets are dropped: the text /h/a"b becomes ["/h/a\"b"] and then "/h/a\"b", with the
    // quotes kept.
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

QByteArray rewritten(const QString& path, const QString& program)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QString text = QString::fromUtf8(file.readAll());
    if (path.endsWith(QLatin1String(".py"))) {
        // The Python extension starts the program from a list whose first item is "nixora"; that
        // item becomes the quoted full path of the installed program.
        text.replace(QStringLiteral("[\"nixora\","), QLatin1Char('[') + pythonString(program) + QLatin1Char(','));
        return text.toUtf8();
    }
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        // Only the program word is replaced and the rest of the line is kept: "Exec=nixora %F"
        // becomes "Exec=", then the quoted program, then " %F".
        if (line.startsWith(QLatin1String("Exec=nixora")))
            line = QStringLiteral("Exec=") + UserInstaller::desktopExecArgument(program)
                + line.mid(QStringLiteral("Exec=nixora").size());
        else if (line == QLatin1String("TryExec=nixora"))
            line = QStringLiteral("TryExec=") + program;
    }
    return lines.join(QLatin1Char('\n')).toUtf8();
}

bool writeFile(const QString& path, const QByteArray& content, QFileDevice::Permissions permissions)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        return false;
    // The permissions are copied from the source file after the commit, so a rewritten script
    // keeps its executable bits.
    return QFile::setPermissions(path, permissions);
}

bool isOurs(const QString& path, const QString& base, const Record& record)
{
    // A recorded path counts as ours whatever it is now. Otherwise only a link into base counts,
    // and the trailing slash keeps a sibling such as nixora-old from matching.
    if (record.files.contains(path))
        return true;
    const QFileInfo info(path);
    return info.isSymLink() && info.symLinkTarget().startsWith(base + QLatin1Char('/'));
}

} // namespace

QString UserInstaller::desktopExecArgument(const QString& path)
{
    // An empty path is not plain, so it comes back as an empty quoted argument. A path with a
    // space, such as "/home/a b/nixora", is quoted as well.
    bool plain = !path.isEmpty();
    for (const QChar c : path) {
        if (!(c.isLetterOrNumber() || QStringLiteral("/._+-").contains(c)))
            plain = false;
    }
    if (plain)
        return path;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : path) {
        // The Exec rules escape these with a backslash; the string rules then double every backslash.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$'))
            quoted += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\\'))
            quoted += QStringLiteral("\\\\\\");
        else if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

UserInstaller::Layout UserInstaller::layoutFor(const QString& home, const QString& dataHome)
{
    Layout layout;
    // Every path is derived from the cleaned home: base is home/.local/opt/nixora, and the
    // programs are linked from home/.local/bin.
    layout.home = QDir::cleanPath(home);
    layout.base = layout.home + QStringLiteral("/.local/opt/nixora");
    layout.binFolder = layout.home + QStringLiteral("/.local/bin");
    // The XDG rules ignore a relative data folder.
    layout.dataHome = QDir::isAbsolutePath(dataHome) ? QDir::cleanPath(dataHome)
                                                     : layout.home + QStringLiteral("/.local/share");
    return layout;
}

std::optional<UserInstaller::Layout> UserInstaller::standardLayout()
{
    const QString home = qEnvironmentVariable("HOME");
    // Without an absolute HOME that is a folder there is no layout, so callers can neither install
    // nor uninstall.
    if (!QDir::isAbsolutePath(home) || !QFileInfo(home).isDir())
        return std::nullopt;
    return layoutFor(home, qEnvironmentVariable("XDG_DATA_HOME"));
}

bool UserInstaller::isInstalled(const Layout& layout)
{
    return QFileInfo::exists(layout.base + QLatin1Char('/') + kRecordName);
}

std::optional<QString> UserInstaller::install(const QString& prefix, const Layout& layout, QString* reason)
{
    // canonicalFilePath() is empty for a prefix that does not exist, and the test below treats
    // that like a missing release.
    const QString source = QFileInfo(prefix).canonicalFilePath();
    const QString version
        = VersionInfo::shortVersionString(source + QStringLiteral("/share/nixora/Info.plist")).value_or(QString());
    if (source.isEmpty() || !QFileInfo(source + QStringLiteral("/bin/nixora")).isExecutable()
        || !UpdateManifest::isUsableVersion(version)) {
        setReason(reason,
                  QCoreApplication::translate("UserInstaller",
                                              "This copy of Nixora is not an unpacked release archive (bin/nixora and "
                                              "share/nixora/Info.plist are missing)."));
        return std::nullopt;
    }
    const QString canonicalBase = QFileInfo(layout.base).canonicalFilePath();
    // Both sides end in a slash. A source equal to base or inside it is refused, while a sibling
    // folder whose name only starts with base's name is not.
    if (!canonicalBase.isEmpty() && (source + QLatin1Char('/')).startsWith(canonicalBase + QLatin1Char('/'))) {
        setReason(reason,
                  QCoreApplication::translate(
                      "UserInstaller",
                      "This is the installed copy already; run --install-user from an unpacked release."));
        return std::nullopt;
    }

    // A first install starts from an empty record; otherwise the record lets this install replace
    // its own earlier files.
    Record record = readRecord(layout.base).value_or(Record());
    const QString program = layout.base + QStringLiteral("/current/bin/nixora");
    struct Placement
    {
        QString source; // a file of the release, or empty for a program link
        QString target;
        QString linkTo; // for links
        bool rewrite = false;
    };
    QList<Placement> placements;
    for (const QString& name : {QStringLiteral("nixora"), QStringLiteral("nixora-cli")}) {
        // Program links point through current, so they follow every later version without being
        // placed again.
        if (QFileInfo::exists(source + QStringLiteral("/bin/") + name))
            placements.append({QString(), layout.binFolder + QLatin1Char('/') + name,
                               layout.base + QStringLiteral("/current/bin/") + name, false});
    }
    const QString share = source + QStringLiteral("/share");
    for (const Integration& item : integrationsOf(share)) {
        placements.append({share + QLatin1Char('/') + item.path, layout.dataHome + QLatin1Char('/') + item.path,
                           layout.base + QStringLiteral("/current/share/") + item.path, item.rewrite});
    }
    // Checked before anything changes: a file of the user's that shares a name stays.
    for (const Placement& placement : placements) {
        // Every placement is checked before the versions folder is touched, so a conflict leaves
        // the install as it was.
        if (exists(placement.target) && !isOurs(placement.target, layout.base, record)) {
            setReason(reason,
                      QCoreApplication::translate(
                          "UserInstaller",
                          "%1 already exists and does not belong to this Nixora install; move it away first.")
                          .arg(placement.target));
            return std::nullopt;
        }
    }

    const QString versions = layout.base + QStringLiteral("/versions");
    if (!makeFolder(versions, record)) {
        setReason(reason, QCoreApplication::translate("UserInstaller", "%1 cannot be created.").arg(versions));
        return std::nullopt;
    }
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Staging inside versions keeps the final rename on one file system, and the random id keeps
    // separate staging folders apart.
    const QString staging = versions + QStringLiteral("/.incoming-") + id;
    if (!copyTree(source, staging, reason)) {
        QDir(staging).removeRecursively();
        return std::nullopt;
    }
    const QString folder = versions + QLatin1Char('/') + version;
    const QString replaced = versions + QStringLiteral("/.replaced-") + id;
    // The same version again: the old copy steps aside only once the new one is whole.
    const bool hadFolder = exists(folder);
    // If the old copy cannot be renamed aside, the second rename is not tried. If the new copy
    // cannot take the name, the old copy is moved back as long as the name is still free.
    if ((hadFolder && ::rename(QFile::encodeName(folder).constData(), QFile::encodeName(replaced).constData()) != 0)
        || ::rename(QFile::encodeName(staging).constData(), QFile::encodeName(folder).constData()) != 0) {
        if (hadFolder && !exists(folder))
            ::rename(QFile::encodeName(replaced).constData(), QFile::encodeName(folder).constData());
        QDir(staging).removeRecursively();
        setReason(reason, QCoreApplication::translate("UserInstaller", "%1 cannot be written.").arg(folder));
        return std::nullopt;
    }
    // The old copy is deleted only once the new one holds the name; when there was no old copy,
    // this path does not exist.
    QDir(replaced).removeRecursively();
    // The link names versions/<version> relative to base, and moving it is the step that makes the
    // new version current.
    if (!placeLink(QStringLiteral("versions/") + version, layout.base + QStringLiteral("/current"))) {
        setReason(reason,
                  QCoreApplication::translate("UserInstaller", "%1 cannot be written.")
                      .arg(layout.base + QStringLiteral("/current")));
        return std::nullopt;
    }

    bool placed = true;
    for (const Placement& placement : placements) {
        if (!makeFolder(QFileInfo(placement.target).absolutePath(), record)) {
            placed = false;
            break;
        }
        bool done = false;
        if (placement.rewrite) {
            QFileDevice::Permissions permissions = QFile::permissions(placement.source);
            done = writeFile(placement.target, rewritten(placement.source, program), permissions);
        } else {
            if (QFileInfo(placement.target).isSymLink())
                QFile::remove(placement.target);
            done = placeLink(placement.linkTo, placement.target);
        }
        if (!done) {
            setReason(reason,
                      QCoreApplication::translate("UserInstaller", "%1 cannot be written.").arg(placement.target));
            placed = false;
            break;
        }
        // A target is recorded only after it has been placed, so a failed run records exactly what
        // it wrote.
        if (!record.files.contains(placement.target))
            record.files.append(placement.target);
    }
    // The record is written even after a failed placement, so the folders made and files placed so
    // far stay known to uninstall. The placement's own reason is kept in place of the record's.
    if (!writeRecord(layout.base, record) && placed) {
        setReason(reason,
                  QCoreApplication::translate("UserInstaller", "%1 cannot be written.")
                      .arg(layout.base + QLatin1Char('/') + kRecordName));
        placed = false;
    }
    if (!placed)
        return std::nullopt;
    logger().info(QStringLiteral("-> Installed for this user: ") + folder);
    return folder;
}

bool UserInstaller::uninstall(const Layout& layout, QString* reason)
{
    const auto record = readRecord(layout.base);
    if (!record) {
        setReason(reason,
                  QCoreApplication::translate("UserInstaller",
                                              "Nixora is not installed for this user (%1 holds no install).")
                      .arg(layout.base));
        return false;
    }
    // Failures are gathered instead of stopping the loop, so one stuck file does not keep the rest
    // from being removed.
    QStringList left;
    for (const QString& file : record->files) {
        // exists() also catches a dangling link whose target is already gone.
        if (exists(file) && isOurs(file, layout.base, *record) && !QFile::remove(file))
            left.append(file);
    }
    // Removing base takes the versions, the current link and the record with it.
    if (!QDir(layout.base).removeRecursively())
        left.append(layout.base);
    // The walk runs backwards over the outermost-first list, so inner folders go before their
    // parents.
    for (auto folder = record->folders.crbegin(); folder != record->folders.crend(); ++folder) {
        // Only when empty: the user may have put something there since.
        if (exists(*folder))
            QDir().rmdir(*folder);
    }
    // Any leftover makes the whole uninstall report failure, naming each path that remains.
    if (!left.isEmpty()) {
        setReason(reason,
                  QCoreApplication::translate("UserInstaller", "These could not be removed: %1")
                      .arg(left.join(QStringLiteral(", "))));
        return false;
    }
    logger().info(QStringLiteral("-> Removed the install of this user: ") + layout.base);
    return true;
}
