/*
 * Tests UserDefaults, a JSON-file store under the nixora folder of the XDG config home. It covers
 * the store's location and private mode, typed accessors that answer only for their own kind,
 * tolerance of broken files, merging of two writers through a lock, domain removal, refusal of
 * unsafe domain names, recovery from an abandoned lock, and whole-file rewrites under concurrent
 * processes. Changes stay in the object until synchronize() writes them, and a fresh UserDefaults
 * reads the file again, which is how the tests see what reached disk.
 */
#include "engine/UserDefaults.h"

#include "IsolatedUserFolders.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <functional>

namespace {

const QString kDomain = QStringLiteral("org.nixora.test");

class UserDefaultsTest : public IsolatedUserFolders
{
protected:
    QString storeFile() const { return path(QStringLiteral("config/nixora/org.nixora.test.json")); }

    void writeStore(const QByteArray& json)
    {
        QDir().mkpath(QFileInfo(storeFile()).absolutePath());
        ASSERT_TRUE(testsupport::writeAll(storeFile(), json));
    }
};

TEST_F(UserDefaultsTest, LivesInTheNixoraFolderOfTheXdgConfigHome)
{
    UserDefaults store(kDomain);
    // filePath already names config/nixora/kDomain.json before anything has been written.
    EXPECT_EQ(store.filePath(), storeFile());
    store.setBool(QStringLiteral("A"), true);
    ASSERT_TRUE(store.synchronize());
    QFileInfo info(storeFile());
    ASSERT_TRUE(info.exists());
    // Bookmarks name the user's folders: nobody else may read the store.
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
}

// Each stored kind answers through its own accessor only, also after a
// round trip through the file.
TEST_F(UserDefaultsTest, ValuesKeepTheirTypesThroughTheFile)
{
    // Twelve bytes including a zero byte, 0xff and text shaped like the $data tag, so stored data
    // must round-trip without being mistaken for the file's own encoding.
    const QByteArray binary("\x00\x01\xff{\"$data\"}", 12);
    {
        UserDefaults store(kDomain);
        store.setBool(QStringLiteral("Bool"), false);
        // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so the integer must
        // not pass through a JSON double on its way to the file and back.
        store.setInteger(QStringLiteral("Int"), 9007199254740993LL);
        store.setInteger(QStringLiteral("Negative"), -1);
        store.setString(QStringLiteral("String"), QStringLiteral("yes"));
        store.setStringList(QStringLiteral("One"), {QStringLiteral("Make")});
        store.setStringList(QStringLiteral("Empty"), {});
        store.setData(QStringLiteral("Data"), binary);
        store.setData(QStringLiteral("EmptyData"), {});
        ASSERT_TRUE(store.synchronize());
    }
    UserDefaults store(kDomain);

    struct Case
    {
        const char* key;
        QMetaType::Type type;
    };
    // Exactly one typed accessor answers for each key, and value().typeId() shows the Qt type
    // held, with integers as LongLong.
    const Case cases[] = {
        {"Bool", QMetaType::Bool},       {"Int", QMetaType::LongLong},         {"Negative", QMetaType::LongLong},
        {"String", QMetaType::QString},  {"One", QMetaType::QStringList},      {"Empty", QMetaType::QStringList},
        {"Data", QMetaType::QByteArray}, {"EmptyData", QMetaType::QByteArray},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(store.value(key).typeId(), int(c.type));
        EXPECT_EQ(store.boolValue(key).has_value(), c.type == QMetaType::Bool);
        EXPECT_EQ(store.integerValue(key).has_value(), c.type == QMetaType::LongLong);
        EXPECT_EQ(store.stringValue(key).has_value(), c.type == QMetaType::QString);
        EXPECT_EQ(store.stringListValue(key).has_value(), c.type == QMetaType::QStringList);
        EXPECT_EQ(store.dataValue(key).has_value(), c.type == QMetaType::QByteArray);
    }
    EXPECT_EQ(store.boolValue(QStringLiteral("Bool")), false);
    EXPECT_EQ(store.integerValue(QStringLiteral("Int")), 9007199254740993LL);
    EXPECT_EQ(store.integerValue(QStringLiteral("Negative")), -1);
    EXPECT_EQ(store.stringListValue(QStringLiteral("One")), QStringList{QStringLiteral("Make")});
    EXPECT_EQ(store.stringListValue(QStringLiteral("Empty")), QStringList());
    EXPECT_EQ(store.dataValue(QStringLiteral("Data")), binary);
    EXPECT_FALSE(store.contains(QStringLiteral("Missing")));
    // A missing key gives an invalid QVariant, and contains answers false.
    EXPECT_FALSE(store.value(QStringLiteral("Missing")).isValid());
}

// Values a person or another program put there that are none of the kinds.
TEST_F(UserDefaultsTest, ForeignJsonValuesAnswerNoneOfTheKinds)
{
    // A double, a mixed array, $data objects with an odd payload or an extra key, null and a plain
    // object are kept as keys, yet every typed accessor answers none for them.
    writeStore(R"({"Double": 1.5, "Mixed": ["a", 1], "BadData": {"$data": "!!"}, "Tagged": {"$data": "QQ==", "x": 1},
                  "Null": null, "Object": {"a": true}})");
    UserDefaults store(kDomain);
    for (const char* key : {"Double", "Mixed", "BadData", "Tagged", "Null", "Object"}) {
        SCOPED_TRACE(key);
        const QString k = QString::fromLatin1(key);
        EXPECT_TRUE(store.contains(k));
        EXPECT_FALSE(store.boolValue(k) || store.integerValue(k) || store.stringValue(k) || store.stringListValue(k)
                     || store.dataValue(k));
    }
}

TEST_F(UserDefaultsTest, UnparsableFileReadsEmptyAndIsReplacedOnWrite)
{
    // Truncated JSON, a top-level array and raw bytes each read as an empty store, and the next
    // synchronize replaces the file instead of failing.
    for (const QByteArray& junk : {QByteArray("{\"A\": tru"), QByteArray("[1, 2]"), QByteArray("\x00\x01", 2)}) {
        writeStore(junk);
        UserDefaults store(kDomain);
        EXPECT_TRUE(store.keys().isEmpty());
        store.setBool(QStringLiteral("A"), true);
        ASSERT_TRUE(store.synchronize());
        EXPECT_EQ(UserDefaults(kDomain).boolValue(QStringLiteral("A")), true);
    }
}

// Two writers of one domain keep each other's keys: the write reads the file
// afresh under the lock.
TEST_F(UserDefaultsTest, WritersMergeTheirChanges)
{
    writeStore(R"({"Old": 1, "Gone": 2})");
    UserDefaults first(kDomain);
    UserDefaults second(kDomain);
    first.setInteger(QStringLiteral("First"), 1);
    first.remove(QStringLiteral("Gone"));
    // first removes Gone and adds First. second synchronizes after it and reads the file afresh,
    // so its write keeps First and does not bring Gone back.
    ASSERT_TRUE(first.synchronize());
    second.setInteger(QStringLiteral("Second"), 2);
    ASSERT_TRUE(second.synchronize());

    EXPECT_EQ(second.integerValue(QStringLiteral("First")), 1);
    EXPECT_FALSE(second.contains(QStringLiteral("Gone")));
    UserDefaults reader(kDomain);
    EXPECT_EQ(reader.keys(), (QStringList{QStringLiteral("First"), QStringLiteral("Old"), QStringLiteral("Second")}));

    // Pending changes survive a reload until written.
    first.setInteger(QStringLiteral("Pending"), 3);
    // reload reads the file again but keeps unwritten changes on top, so Pending stays 3 while
    // second's key appears.
    first.reload();
    EXPECT_EQ(first.integerValue(QStringLiteral("Pending")), 3);
    EXPECT_EQ(first.integerValue(QStringLiteral("Second")), 2);
}

TEST_F(UserDefaultsTest, RemoveDomainDeletesEverything)
{
    UserDefaults store(kDomain);
    store.setBool(QStringLiteral("A"), true);
    ASSERT_TRUE(store.synchronize());
    store.setBool(QStringLiteral("Pending"), true);
    // removeDomain deletes the file and also drops the pending change. A later synchronize with
    // nothing pending writes no file, and removing an already missing domain still succeeds.
    ASSERT_TRUE(store.removeDomain());
    EXPECT_FALSE(QFileInfo::exists(storeFile()));
    EXPECT_TRUE(store.keys().isEmpty());
    EXPECT_TRUE(store.synchronize());
    EXPECT_FALSE(QFileInfo::exists(storeFile()));
    EXPECT_TRUE(store.removeDomain());
}

TEST_F(UserDefaultsTest, DomainsThatAreNoPlainFileNameAreNeverWritten)
{
    // The empty name, dot names, path separators, a newline and a space are all refused. filePath
    // is empty and values live only in memory, synchronize fails, and nothing appears in config or
    // beside it.
    for (const char* name : {"", "..", ".hidden", "../escape", "a/b", "org.nixora.test\n", "domain with space"}) {
        SCOPED_TRACE(name);
        UserDefaults store(QString::fromLatin1(name));
        EXPECT_TRUE(store.filePath().isEmpty());
        store.setBool(QStringLiteral("A"), true);
        EXPECT_TRUE(store.boolValue(QStringLiteral("A")).value_or(false));
        EXPECT_FALSE(store.synchronize());
    }
    EXPECT_TRUE(QDir(path(QStringLiteral("config"))).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("escape.json"))));
}

// A writer killed after creating the lock but before writing its owner
// into it leaves an empty lock; the next writer takes over once that lock is
// clearly abandoned instead of failing.
TEST_F(UserDefaultsTest, AbandonedLockWithoutOwnerDoesNotBlockWriters)
{
    QDir().mkpath(QFileInfo(storeFile()).absolutePath());
    // The lock file sits next to the store with .lock appended; it is written empty, with no owner
    // in it.
    const QString lockPath = storeFile() + QStringLiteral(".lock");
    ASSERT_TRUE(testsupport::writeAll(lockPath, QByteArray()));
    QFile lock(lockPath);
    ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
    // Younger than Qt's own half-minute limit, older than any live writer's gap.
    ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-10), QFileDevice::FileModificationTime));
    lock.close();

    UserDefaults store(kDomain);
    store.setBool(QStringLiteral("A"), true);
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(store.synchronize());
    // Taking over must not wait out the half-minute limit: it must finish in under 8 seconds and
    // leave no lock behind.
    EXPECT_LT(timer.elapsed(), 8000);
    EXPECT_EQ(UserDefaults(kDomain).boolValue(QStringLiteral("A")), true);
    EXPECT_FALSE(QFileInfo::exists(lockPath));
}

// Two processes write the same domain as fast as they can while this one
// reads it: every read sees a whole, parsable file, and no writer's key ever
// goes back to an older value.
TEST_F(UserDefaultsTest, ConcurrentWritersNeverTearOrLoseTheStore)
{
    // Each writer must end with its counter at iterations - 1. A 200-item Payload list is checked
    // on every read, and a 512-byte Blob at the end.
    const int iterations = 150;
    const QString folder = path(QStringLiteral("config/nixora"));
    QDir().mkpath(folder);
    QProcess writers[2];
    for (int i = 0; i < 2; ++i) {
        writers[i].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Arguments passed: the store folder, the domain, writer number 1 or 2, and the iteration
        // count.
        writers[i].start(QStringLiteral(NIXORA_USERDEFAULTS_HAMMER),
                         {folder, kDomain, QString::number(i + 1), QString::number(iterations)});
        ASSERT_TRUE(writers[i].waitForStarted());
    }

    // Last counter seen per writer. It starts at -1, the same value a missing counter reads as, so
    // early reads pass.
    qint64 lastSeen[2] = {-1, -1};
    int reads = 0;
    const auto running = [&] {
        return writers[0].state() != QProcess::NotRunning || writers[1].state() != QProcess::NotRunning;
    };
    QElapsedTimer timer;
    timer.start();
    // The loop ends when both writers have exited, or after 240 seconds.
    while (running() && timer.elapsed() < 240000) {
        // A zero wait lets QProcess notice an exit without blocking, so state() can reach
        // NotRunning.
        writers[0].waitForFinished(0);
        writers[1].waitForFinished(0);
        // Opened once: a missing file (no writer done yet) and an empty one
        // are told apart on the same look, not on two.
        QFile file(storeFile());
        if (!file.open(QIODevice::ReadOnly)) {
            QThread::msleep(1);
            continue;
        }
        const QByteArray bytes = file.readAll();
        ASSERT_FALSE(bytes.isEmpty()) << "an empty store file was visible";
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << "a torn store file was visible";
        UserDefaults reader(kDomain);
        // Every file a reader can see already holds the full 200-item Payload, so no writer may
        // publish a partial store.
        ASSERT_EQ(reader.stringListValue(QStringLiteral("Payload")).value_or(QStringList()).size(), 200);
        for (int i = 0; i < 2; ++i) {
            const auto counter = reader.integerValue(QStringLiteral("Counter") + QString::number(i + 1));
            const qint64 seen = counter.value_or(-1);
            // Going backwards would mean one writer overwrote the file from an older copy instead
            // of rereading it under the lock.
            ASSERT_GE(seen, lastSeen[i]) << "writer " << i + 1 << "'s key went back to an older value";
            lastSeen[i] = seen;
        }
        ++reads;
    }
    for (QProcess& writer : writers) {
        if (writer.state() != QProcess::NotRunning) {
            ASSERT_TRUE(writer.waitForFinished(60000));
        }
        EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(writer.exitCode(), 0);
    }
    UserDefaults reader(kDomain);
    EXPECT_EQ(reader.integerValue(QStringLiteral("Counter1")), iterations - 1);
    EXPECT_EQ(reader.integerValue(QStringLiteral("Counter2")), iterations - 1);
    EXPECT_EQ(reader.dataValue(QStringLiteral("Blob")).value_or(QByteArray()).size(), 512);
    // No lock file remains once both writers have finished.
    EXPECT_FALSE(QFileInfo::exists(storeFile() + QStringLiteral(".lock")));
    // At least one read must have happened while a writer was still running.
    EXPECT_GT(reads, 0);
}

} // namespace
