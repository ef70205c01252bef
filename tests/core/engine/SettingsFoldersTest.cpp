/*
 * Exercises how Settings, PrivateFolder and Bookmark find, create and guard per-user folders under
 * the XDG data, config, cache and runtime homes, which the IsolatedUserFolders fixture points into
 * a scratch tree reached through path(). Modes are read with lstat and compared against 0700 for
 * folders and 0600 for files. The unsafe-cache and runtime tests are tables of prepare functions;
 * each case starts with freshFolders() and is skipped when it needs root and the effective uid is
 * not 0. The bookmark tests check that a stored folder resolves only while that same folder is
 * still at its path.
 */
#include "engine/Bookmark.h"
#include "engine/FileLogger.h"
#include "engine/LogInfo.h"
#include "engine/PrivateFolder.h"
#include "engine/Settings.h"
#include "engine/UserDefaults.h"

#include "IsolatedUserFolders.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QFileInfo>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Settings and UserDefaults domain used by every test here; its store file is expected under
// config/nixora as the domain name plus .json.
const QString kDomain = QStringLiteral("org.nixora.test");
// Owner given to folders by makeForeignFolder; changing a folder's owner with chown needs root,
// which is why the cases using it are marked needsRoot.
constexpr uid_t kOtherUser = 65534;

// Answers the permission bits plus the setuid, setgid and sticky bits (mask 07777) of the path
// itself, or 0 when lstat fails, so a missing path never matches an expected mode such as 0700.
mode_t modeOf(const QString& path)
{
    struct stat info;
    // lstat rather than stat, so for a symlink the link's own mode is read and never its target's.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

// Adds the folders PrivateFolder is expected to answer with, and helpers that plant a
// foreign-owned or linked folder in their place.
class SettingsFoldersTest : public IsolatedUserFolders
{
protected:
    // Expected fallback: the fixture's runtime home followed by nixora.
    QString runtimeFolder() const { return path(QStringLiteral("runtime/nixora")); }
    // Expected temporary folder while the cache home is usable: cache home, then nixora, then tmp.
    QString cacheFolder() const { return path(QStringLiteral("cache/nixora/tmp")); }

    // A folder at `at` owned by another account, as an attacker would make it.
    bool makeForeignFolder(const QString& at)
    {
        // True only if the folders exist and chown succeeded; callers wrap it in ASSERT_TRUE, so a
        // failure stops the case.
        return QDir().mkpath(at) && ::chown(QFile::encodeName(at).constData(), kOtherUser, kOtherUser) == 0;
    }

    // A link at `at` to a folder elsewhere.
    QString makeLinkedFolder(const QString& at)
    {
        // Every link made by this helper points at the same target, elsewhere, so one case can
        // plant only one such link.
        const QString target = path(QStringLiteral("elsewhere"));
        QDir().mkpath(target);
        // Leaves the target at 0705; AnUnsafeCacheFolderIsRefused later checks that it is still
        // 0705, which shows that a refused link was not tightened through.
        QFile::setPermissions(
            target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        // The link's parent is made first, because creating a symlink fails when the folder that
        // should hold it does not exist.
        QDir().mkpath(QFileInfo(at).absolutePath());
        EXPECT_TRUE(QFile::link(target, at));
        return target;
    }
};

// Building Settings creates nothing. Asking for the activity logs folder creates it together with
// its parent, and the application support folder then answers that parent.
TEST_F(SettingsFoldersTest, ApplicationSupportAndActivityLogFoldersAreMadeOnDemand)
{
    Settings settings(kDomain);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("data/Nixora"))));
    EXPECT_EQ(settings.activityLogsFolder(), path(QStringLiteral("data/Nixora/Acitivty Logs")));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("data/Nixora/Acitivty Logs"))).isDir());
    EXPECT_EQ(settings.applicationSupportFolder(), path(QStringLiteral("data/Nixora")));
}

// Both folder getters answer none when the folder cannot be created, whether the data home or the
// Nixora folder itself is a plain file.
TEST_F(SettingsFoldersTest, FoldersThatCannotBeMadeAnswerNone)
{
    Settings settings(kDomain);
    // A file where the data home should be: nothing can be created under it.
    ASSERT_TRUE(testsupport::writeAll(path(QStringLiteral("blocked")), "x"));
    // Changed after settings was built, so the getters must read XDG_DATA_HOME on each call rather
    // than once in the constructor.
    qputenv("XDG_DATA_HOME", QFile::encodeName(path(QStringLiteral("blocked"))));
    EXPECT_FALSE(settings.applicationSupportFolder());
    EXPECT_FALSE(settings.activityLogsFolder());
    // A file where the folder itself should be.
    setFolder("XDG_DATA_HOME", QStringLiteral("data2"));
    ASSERT_TRUE(testsupport::writeAll(path(QStringLiteral("data2/Nixora")), "x"));
    EXPECT_FALSE(settings.applicationSupportFolder());
    EXPECT_FALSE(settings.activityLogsFolder());
}

// The data folder lists every file the user cleaned, the settings name the
// user's folders: none of it is for other local accounts, whatever the umask.
TEST_F(SettingsFoldersTest, DataLogAndSettingsFoldersAndFilesAreTheUsersAlone)
{
    // With umask 022, new folders would be 0755 and new files 0644. Every expectation below is
    // stricter, so the code must set modes itself rather than rely on the umask.
    const mode_t savedMask = ::umask(022);
    // The destructor restores the umask and the shared keepLogs flag even when an ASSERT returns
    // early, so later tests see the process as it was.
    struct Restore
    {
        mode_t mask;
        // Captured before keepLogs is forced on below.
        bool keepLogs = Settings::shared().keepLogs;
        ~Restore()
        {
            ::umask(mask);
            Settings::shared().keepLogs = keepLogs;
        }
    } restore{savedMask};
    Settings::shared().keepLogs = true;

    // Missing XDG base folders are made by us, and so made 0700.
    for (const auto& [variable, relative] :
         {std::pair{"XDG_DATA_HOME", "home/.local/share"}, std::pair{"XDG_CONFIG_HOME", "home/.config"},
          std::pair{"XDG_CACHE_HOME", "home/.cache"}})
        qputenv(variable, QFile::encodeName(path(QString::fromLatin1(relative))));
    // Settings is built only after all three XDG variables point at folders that do not exist yet,
    // so every level from home down is created by the code under test.
    Settings settings(kDomain);
    ASSERT_TRUE(settings.activityLogsFolder());
    settings.clearGPSInfo = true;
    settings.save();
    // Saves one activity log entry into the activity logs folder; its fileName() is checked below.
    LogInfo log(QDateTime::currentDateTime(), 0, 0, 0, std::nullopt, std::nullopt, 2);
    log.save();
    // Whatever FileLogger prints to stdout while it is being built is captured and thrown away,
    // keeping it out of the test output.
    testing::internal::CaptureStdout();
    const FileLogger fileLogger(settings.applicationSupportFolder(), QDateTime::currentDateTime());
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(fileLogger.fileURL());

    // Each path paired with its exact mode. home and .local are only intermediate folders made on
    // the way, yet they must be 0700 too.
    const struct
    {
        QString path;
        mode_t mode;
    } expected[] = {
        {path(QStringLiteral("home")), 0700},
        {path(QStringLiteral("home/.local")), 0700},
        {path(QStringLiteral("home/.local/share")), 0700},
        {path(QStringLiteral("home/.local/share/Nixora")), 0700},
        {path(QStringLiteral("home/.local/share/Nixora/Acitivty Logs")), 0700},
        {path(QStringLiteral("home/.local/share/Nixora/Acitivty Logs/")) + log.fileName(), 0600},
        {*fileLogger.fileURL(), 0600},
        {path(QStringLiteral("home/.config")), 0700},
        {path(QStringLiteral("home/.config/nixora")), 0700},
        {path(QStringLiteral("home/.config/nixora/")) + kDomain + QStringLiteral(".json"), 0600},
        {path(QStringLiteral("home/.cache")), 0700},
        {path(QStringLiteral("home/.cache/nixora")), 0700},
    };
    // Each failure is labelled with its path, so one run reports every wrong mode.
    for (const auto& e : expected)
        EXPECT_EQ(modeOf(e.path), e.mode | 0u) << e.path.toStdString();
}

// Folders of ours made loose by an earlier version are tightened on first
// use; base folders that were there already are left as they are.
TEST_F(SettingsFoldersTest, LooseModesOfOurDataAndSettingsFoldersAreTightened)
{
    // The app's own folders are made in advance at 0755 to look like leftovers. The data and
    // config base folders are loosened too, to show that they are not the code's to change.
    const QStringList ours = {path(QStringLiteral("data/Nixora")), path(QStringLiteral("data/Nixora/Acitivty Logs")),
                              path(QStringLiteral("config/nixora"))};
    for (const QString& folder : ours) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    }
    for (const char* base : {"data", "config"})
        ::chmod(QFile::encodeName(path(QString::fromLatin1(base))).constData(), 0755);
    Settings settings(kDomain);
    ASSERT_TRUE(settings.activityLogsFolder());
    settings.save();
    for (const QString& folder : ours)
        EXPECT_EQ(modeOf(folder), 0700u) << folder.toStdString();
    // Base folders that existed before are left at 0755; only the folders named for the app are
    // tightened.
    EXPECT_EQ(modeOf(path(QStringLiteral("data"))), 0755u);
    EXPECT_EQ(modeOf(path(QStringLiteral("config"))), 0755u);
}

TEST_F(SettingsFoldersTest, TemporaryFoldersArePrivateToTheUser)
{
    // The cache home is usable here, so the temporary folder comes from it and Location::Cache is
    // reported through the out parameter.
    PrivateFolder::Location location;
    EXPECT_EQ(PrivateFolder::userTemporaryDirectory(&location), cacheFolder());
    EXPECT_EQ(location, PrivateFolder::Location::Cache);

    Settings settings(kDomain);
    EXPECT_EQ(settings.temporaryDirectory(), cacheFolder());
    // cachedOutputUrl names CachedOutputs under the temporary folder, and after these calls it
    // exists at 0700 like its parents.
    EXPECT_EQ(settings.cachedOutputUrl, cacheFolder() + QStringLiteral("/CachedOutputs"));
    for (const QString& folder : {path(QStringLiteral("cache/nixora")), cacheFolder(), settings.cachedOutputUrl})
        EXPECT_EQ(modeOf(folder), 0700u) << folder.toStdString();
}

TEST_F(SettingsFoldersTest, LooseModeOfOurOwnFolderIsTightened)
{
    ASSERT_TRUE(QDir().mkpath(cacheFolder()));
    ::chmod(QFile::encodeName(cacheFolder()).constData(), 0777);
    // A folder of the app's own that already exists at 0777 is accepted and brought down to 0700
    // rather than refused.
    EXPECT_EQ(PrivateFolder::userTemporaryDirectory(), cacheFolder());
    EXPECT_EQ(modeOf(cacheFolder()), 0700u);
}

// What another account (or a mistake) may have put in place of the cache
// folder is never used; the runtime folder serves instead.
TEST_F(SettingsFoldersTest, AnUnsafeCacheFolderIsRefused)
{
    // needsRoot marks the cases that call chown; they are skipped unless the test runs as root.
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        bool needsRoot = false;
    };
    // Each case spoils one level, either the tmp folder or its nixora parent, by a link, a plain
    // file or a foreign owner.
    const Case cases[] = {
        {"symlink", [this] { makeLinkedFolder(cacheFolder()); }},
        {"symlinked parent", [this] { makeLinkedFolder(path(QStringLiteral("cache/nixora"))); }},
        {"file", [this] { testsupport::writeAll(path(QStringLiteral("cache/nixora")), "x"); }},
        {"owned by another account", [this] { ASSERT_TRUE(makeForeignFolder(cacheFolder())); }, true},
        {"parent owned by another account",
         [this] { ASSERT_TRUE(makeForeignFolder(path(QStringLiteral("cache/nixora")))); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0)
            continue;
        freshFolders();
        c.prepare();
        PrivateFolder::Location location;
        // When the cache path is refused, the answer falls back to the runtime folder, which must
        // itself be 0700.
        EXPECT_EQ(PrivateFolder::userTemporaryDirectory(&location), runtimeFolder());
        EXPECT_EQ(location, PrivateFolder::Location::Runtime);
        EXPECT_EQ(modeOf(runtimeFolder()), 0700u);
        // A link's target is left as it was.
        if (QFileInfo::exists(path(QStringLiteral("elsewhere")))) {
            // Only the link cases create elsewhere; its unchanged 0705 shows that tightening did
            // not follow the link.
            EXPECT_EQ(modeOf(path(QStringLiteral("elsewhere"))), 0705u);
        }
    }
}

// The runtime folder is the fallback only when it is the user's own, closed
// folder, and its nixora folder is safe too; otherwise there is none.
TEST_F(SettingsFoldersTest, TheRuntimeFolderServesOnlyWhenPrivate)
{
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        bool needsRoot = false;
    };
    // The cases break either the runtime home itself (unset, relative, missing, mode 0755, a link)
    // or its nixora child (a link, a foreign owner).
    const Case cases[] = {
        {"unset", [] { qunsetenv("XDG_RUNTIME_DIR"); }},
        {"relative", [] { qputenv("XDG_RUNTIME_DIR", "runtime"); }},
        {"missing", [this] { qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path(QStringLiteral("none")))); }},
        {"open to others", [this] { ::chmod(QFile::encodeName(path(QStringLiteral("runtime"))).constData(), 0755); }},
        {"symlink",
         [this] {
             // The target is closed to 0700, so only its being a link, not its mode, makes it
             // unfit.
             const QString target = makeLinkedFolder(path(QStringLiteral("runtime-link")));
             ::chmod(QFile::encodeName(target).constData(), 0700);
             qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path(QStringLiteral("runtime-link"))));
         }},
        {"nixora is a symlink", [this] { makeLinkedFolder(runtimeFolder()); }},
        {"nixora owned by another account", [this] { ASSERT_TRUE(makeForeignFolder(runtimeFolder())); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0)
            continue;
        freshFolders();
        // No cache folder can be made under a file.
        ASSERT_TRUE(testsupport::writeAll(path(QStringLiteral("blocked")), "x"));
        // The cache home points at a file, so the cache path always fails and the runtime path is
        // the only candidate left.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(path(QStringLiteral("blocked"))));
        c.prepare();
        PrivateFolder::Location location;
        // With both paths refused, the call answers none with Location::None; Settings then has no
        // temporary folder and an empty cachedOutputUrl.
        EXPECT_FALSE(PrivateFolder::userTemporaryDirectory(&location));
        EXPECT_EQ(location, PrivateFolder::Location::None);
        Settings settings(kDomain);
        EXPECT_FALSE(settings.temporaryDirectory());
        EXPECT_TRUE(settings.cachedOutputUrl.isEmpty());
    }
}

// The cache folder is fine, but its CachedOutputs child belongs to another account.
// temporaryDirectory still answers the cache folder, while cachedOutputUrl stays empty.
TEST_F(SettingsFoldersTest, AForeignStagingFolderInsideOurOwnIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a folder to another account";
    ASSERT_TRUE(QDir().mkpath(cacheFolder()));
    ASSERT_TRUE(makeForeignFolder(cacheFolder() + QStringLiteral("/CachedOutputs")));
    Settings settings(kDomain);
    EXPECT_EQ(settings.temporaryDirectory(), cacheFolder());
    EXPECT_TRUE(settings.cachedOutputUrl.isEmpty());
}

TEST_F(SettingsFoldersTest, EnsureRefusesWhatIsNoFolderOfOurs)
{
    ASSERT_TRUE(testsupport::writeAll(path(QStringLiteral("file")), "x"));
    // ensure answers none for a file, a relative path, an empty string and a path whose parent is
    // missing.
    EXPECT_FALSE(PrivateFolder::ensure(path(QStringLiteral("file"))));
    EXPECT_FALSE(PrivateFolder::ensure(QStringLiteral("relative/folder")));
    EXPECT_FALSE(PrivateFolder::ensure(QString()));
    EXPECT_FALSE(PrivateFolder::ensure(path(QStringLiteral("missing/parent/folder"))));
}

TEST_F(SettingsFoldersTest, BookmarksResolveToTheirFolderUntilItIsGoneOrReplaced)
{
    const QString out = path(QStringLiteral("out"));
    const QString backup = path(QStringLiteral("backup"));
    QDir().mkpath(out);
    QDir().mkpath(backup);
    Settings settings(kDomain);
    // Each setter answers true once a bookmark was made and stored; customOutputURL and
    // outputFolderURL then both answer out.
    ASSERT_TRUE(settings.setCustomOutputURL(out));
    ASSERT_TRUE(settings.setBackupURL(backup));
    EXPECT_EQ(settings.customOutputURL(), out);
    EXPECT_EQ(settings.outputFolderURL(), out);
    EXPECT_EQ(settings.backupURL(), backup);
    // Stored as data, and found again by a later process.
    EXPECT_TRUE(UserDefaults(kDomain).dataValue(QStringLiteral("CustomOutputURLBookmark")));
    EXPECT_EQ(Settings(kDomain).backupURL(), backup);

    // Moved away: the old path is gone.
    ASSERT_TRUE(QDir().rename(out, path(QStringLiteral("moved"))));
    // After a rename the old path answers none, and the new folder made next at that path does not
    // count either: resolving needs the very folder that was bookmarked.
    EXPECT_FALSE(settings.customOutputURL());
    // Another folder at the same path is not the chosen one.
    ASSERT_TRUE(QDir().mkdir(out));
    EXPECT_FALSE(settings.customOutputURL());

    // Deleted, then made anew at once.
    ASSERT_TRUE(QDir(backup).removeRecursively());
    // The same holds for deleting and at once recreating the folder: the new folder is a different
    // one, so backupURL stays none.
    EXPECT_FALSE(settings.backupURL());
    ASSERT_TRUE(QDir().mkdir(backup));
    EXPECT_FALSE(settings.backupURL());

    // Forgetting a folder removes its key.
    ASSERT_TRUE(settings.setBackupURL(std::nullopt));
    // Setting none removes BackupURLBookmark from the store entirely instead of leaving an empty
    // value.
    EXPECT_FALSE(UserDefaults(kDomain).contains(QStringLiteral("BackupURLBookmark")));
}

TEST_F(SettingsFoldersTest, BookmarkDataThatIsNoBookmarkAnswersNone)
{
    const QString folder = path(QStringLiteral("folder"));
    QDir().mkpath(folder);
    const QByteArray good = Bookmark::create(folder);
    ASSERT_FALSE(good.isEmpty());
    // A fresh bookmark of an existing folder resolves back to exactly that path.
    EXPECT_EQ(Bookmark::resolve(good), folder);

    QByteArray otherPath = good;
    // A copy of the good bookmark with its path swapped for another existing folder must not
    // resolve, so a bookmark carries more than its path.
    otherPath.replace(QFile::encodeName(folder), QFile::encodeName(path(QStringLiteral("data"))));
    for (const QByteArray& data : {QByteArray(), QByteArray("garbage"), QFile::encodeName(folder), otherPath,
                                   QByteArray(R"({"format": "nixora-bookmark-1", "path": "relative"})")}) {
        // Inputs tried: empty data, non-JSON text, a bare path, the swapped bookmark, and
        // bookmark-shaped JSON holding a relative path.
        SCOPED_TRACE(data.toStdString());
        EXPECT_FALSE(Bookmark::resolve(data));
    }

    ASSERT_TRUE(testsupport::writeAll(path(QStringLiteral("file")), "x"));
    // create answers empty data for a plain file or a missing path; setCustomOutputURL then
    // refuses, and customOutputURL stays none.
    EXPECT_TRUE(Bookmark::create(path(QStringLiteral("file"))).isEmpty());
    EXPECT_TRUE(Bookmark::create(path(QStringLiteral("missing"))).isEmpty());
    Settings settings(kDomain);
    EXPECT_FALSE(settings.setCustomOutputURL(path(QStringLiteral("file"))));
    EXPECT_FALSE(settings.customOutputURL());
}

// A bookmark made through a link names the real folder.
TEST_F(SettingsFoldersTest, BookmarkOfALinkNamesTheRealFolder)
{
    const QString target = makeLinkedFolder(path(QStringLiteral("link")));
    // Resolving a bookmark made through the link answers the link's target, not the link path.
    EXPECT_EQ(Bookmark::resolve(Bookmark::create(path(QStringLiteral("link")))), target);
}

} // namespace
