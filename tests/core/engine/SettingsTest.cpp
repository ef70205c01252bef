/*
 * Tests how Settings loads each field from its UserDefaults store, keeps the default when a value
 * is missing or of the wrong type, writes every stored field back with its JSON type, resets, and
 * picks its domain. The fixture writes raw JSON straight into the store file, so a test controls
 * the exact type of each value, and reads the file back as a JSON object to check what save
 * produced. expectDefaults is the one list of default field values shared by the empty-store test
 * and the reset test.
 */
#include "engine/Settings.h"

#include "engine/UserDefaults.h"
#include "platform/VersionInfo.h"

#include "IsolatedUserFolders.h"
#include "TestSupport.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

namespace {

const QString kDomain = QStringLiteral("org.nixora.test");

class SettingsTest : public IsolatedUserFolders
{
protected:
    // Where the store of kDomain is expected; UserDefaultsTest checks the same location through
    // filePath().
    QString storeFile() const { return path(QStringLiteral("config/nixora/org.nixora.test.json")); }

    // Creates the store folder first, since the scratch tree holds nothing before the first save.
    void writeStore(const QByteArray& json)
    {
        QDir().mkpath(QFileInfo(storeFile()).absolutePath());
        ASSERT_TRUE(testsupport::writeAll(storeFile(), json));
    }

    // A missing or non-object file gives an empty object, so key checks against it simply fail.
    QJsonObject storedObject() const { return QJsonDocument::fromJson(testsupport::readAll(storeFile())).object(); }

    // Used both after loading and after a reset. It expects filesWipedOverTime to be 0, which is
    // why the reset test zeroes that field before calling it.
    static void expectDefaults(const Settings& s)
    {
        EXPECT_TRUE(s.allowReencodeImage);
        EXPECT_EQ(s.cleaningKeyPaths, Settings::defaultKeyPaths());
        EXPECT_TRUE(s.useCustomBackupFolder);
        EXPECT_FALSE(s.clearGPSInfo);
        EXPECT_FALSE(s.clearXMPInfo);
        EXPECT_FALSE(s.clearColorProfiles);
        EXPECT_FALSE(s.clearCustomProperties);
        EXPECT_TRUE(s.clearAllProperties);
        EXPECT_FALSE(s.isLaunchedFromContextMenu);
        EXPECT_FALSE(s.useCustomOutputURL);
        EXPECT_EQ(s.postWipingOption, WipingPostAction::DoNothing);
        EXPECT_EQ(s.updateOption, SoftwareUpdateOption::CheckAndNotify);
        EXPECT_EQ(s.numberOfLogs, 10);
        EXPECT_TRUE(s.keepLogs);
        EXPECT_TRUE(s.allowDragDrop);
        EXPECT_TRUE(s.allowAppIcon);
        EXPECT_EQ(s.filesWipedOverTime, 0);
        EXPECT_FALSE(s.customOutputURL());
        EXPECT_FALSE(s.outputFolderURL());
        EXPECT_FALSE(s.backupURL());
    }
};

TEST_F(SettingsTest, DefaultKeyListHasTheTwentySixNamesInOrder)
{
    const QStringList& keys = Settings::defaultKeyPaths();
    // Exactly 26 names with fixed names at positions 0, 8 and 18 and at the end; removeDuplicates
    // answering 0 proves that each name appears only once.
    ASSERT_EQ(keys.size(), 26);
    EXPECT_EQ(keys.first(), QStringLiteral("LensModel"));
    EXPECT_EQ(keys.at(8), QStringLiteral("description"));
    EXPECT_EQ(keys.at(18), QStringLiteral("Caption-Abstract"));
    EXPECT_EQ(keys.last(), QStringLiteral("XPKeywords"));
    QStringList copy = keys;
    EXPECT_EQ(copy.removeDuplicates(), 0);
}

TEST_F(SettingsTest, EmptyStoreGivesTheDefaults)
{
    Settings settings(kDomain);
    expectDefaults(settings);
    // cleaningInfo carries the key paths and clear flags over from the loaded settings.
    const CleaningInfo info = settings.cleaningInfo();
    EXPECT_EQ(info.cleaningKeyPaths, Settings::defaultKeyPaths());
    EXPECT_TRUE(info.clearAllProperties);
    EXPECT_FALSE(info.clearGPSInfo || info.clearXMPInfo || info.clearCustomProperties);
    // Reading never writes.
    EXPECT_FALSE(QFileInfo::exists(storeFile()));
}

// One stored value each, written as raw JSON so that its type is exactly the
// one under test, and what the field loads as.
TEST_F(SettingsTest, StoredValuesConvertByTheirType)
{
    // json becomes the whole store file; check inspects the one field it should affect.
    struct Case
    {
        const char* json;
        std::function<void(const Settings&)> check;
    };
    const QStringList defaults = Settings::defaultKeyPaths();
    // A value of the wrong JSON type, null, or an out-of-range enum or integer is ignored and the
    // default kept. For example, NumberOfLogs 2.5, "5" and 4294967296 all load as 10, while 0, -3
    // and 100000 load as stored. PostWipingOption 0 and 1 map to ShowAcitivityLog and QuitApp,
    // while 7, -1 and "0" give DoNothing. CleaningKeyPathsR3 must be an array of strings: a bare
    // string or a mixed array gives the default list, while an empty array stays empty.
    const Case cases[] = {
        {R"({"ClearGPSInfo": "yes"})", [](const Settings& s) { EXPECT_FALSE(s.clearGPSInfo); }},
        {R"({"ClearGPSInfo": 1})", [](const Settings& s) { EXPECT_FALSE(s.clearGPSInfo); }},
        {R"({"ClearGPSInfo": true})", [](const Settings& s) { EXPECT_TRUE(s.clearGPSInfo); }},
        {R"({"ClearAllProperties": false})", [](const Settings& s) { EXPECT_FALSE(s.clearAllProperties); }},
        {R"({"ClearAllProperties": "no"})", [](const Settings& s) { EXPECT_TRUE(s.clearAllProperties); }},
        {R"({"UseCustomBackupFolder": null})", [](const Settings& s) { EXPECT_TRUE(s.useCustomBackupFolder); }},
        {R"({"ClearColorProfiles": true})", [](const Settings& s) { EXPECT_TRUE(s.clearColorProfiles); }},
        {R"({"KeepLastLogs": false})", [](const Settings& s) { EXPECT_FALSE(s.keepLogs); }},
        {R"({"AllowDragDrop": false})", [](const Settings& s) { EXPECT_FALSE(s.allowDragDrop); }},
        {R"({"AllowAppIcon": false})", [](const Settings& s) { EXPECT_TRUE(s.allowAppIcon); }},
        {R"({"PostWipingOption": 0})",
         [](const Settings& s) { EXPECT_EQ(s.postWipingOption, WipingPostAction::ShowAcitivityLog); }},
        {R"({"PostWipingOption": 1})",
         [](const Settings& s) { EXPECT_EQ(s.postWipingOption, WipingPostAction::QuitApp); }},
        {R"({"PostWipingOption": 7})",
         [](const Settings& s) { EXPECT_EQ(s.postWipingOption, WipingPostAction::DoNothing); }},
        {R"({"PostWipingOption": -1})",
         [](const Settings& s) { EXPECT_EQ(s.postWipingOption, WipingPostAction::DoNothing); }},
        {R"({"PostWipingOption": "0"})",
         [](const Settings& s) { EXPECT_EQ(s.postWipingOption, WipingPostAction::DoNothing); }},
        {R"({"UpdateOption": 1})",
         [](const Settings& s) { EXPECT_EQ(s.updateOption, SoftwareUpdateOption::AutoDownloadAndInstall); }},
        {R"({"UpdateOption": 2})",
         [](const Settings& s) { EXPECT_EQ(s.updateOption, SoftwareUpdateOption::DontCheck); }},
        {R"({"UpdateOption": 5})",
         [](const Settings& s) { EXPECT_EQ(s.updateOption, SoftwareUpdateOption::CheckAndNotify); }},
        {R"({"UpdateOption": true})",
         [](const Settings& s) { EXPECT_EQ(s.updateOption, SoftwareUpdateOption::CheckAndNotify); }},
        {R"({"NumberOfLogs": 0})", [](const Settings& s) { EXPECT_EQ(s.numberOfLogs, 0); }},
        {R"({"NumberOfLogs": -3})", [](const Settings& s) { EXPECT_EQ(s.numberOfLogs, -3); }},
        {R"({"NumberOfLogs": 100000})", [](const Settings& s) { EXPECT_EQ(s.numberOfLogs, 100000); }},
        {R"({"NumberOfLogs": "5"})", [](const Settings& s) { EXPECT_EQ(s.numberOfLogs, 10); }},
        {R"({"NumberOfLogs": 2.5})", [](const Settings& s) { EXPECT_EQ(s.numberOfLogs, 10); }},
        {R"({"NumberOfLogs": 4294967296})", [](const Settings& s) { EXPECT_EQ(s.numberOfLogs, 10); }},
        {R"({"FilesWipedOverTime": 5000000000})",
         [](const Settings& s) { EXPECT_EQ(s.filesWipedOverTime, 5000000000); }},
        {R"({"FilesWipedOverTime": "57"})", [](const Settings& s) { EXPECT_EQ(s.filesWipedOverTime, 0); }},
        {R"({"CleaningKeyPathsR3": []})", [](const Settings& s) { EXPECT_TRUE(s.cleaningKeyPaths.isEmpty()); }},
        {R"({"CleaningKeyPathsR3": ["Make"]})",
         [](const Settings& s) { EXPECT_EQ(s.cleaningKeyPaths, QStringList{QStringLiteral("Make")}); }},
        {R"({"CleaningKeyPathsR3": "Make"})", [&](const Settings& s) { EXPECT_EQ(s.cleaningKeyPaths, defaults); }},
        {R"({"CleaningKeyPathsR3": ["Make", 3]})", [&](const Settings& s) { EXPECT_EQ(s.cleaningKeyPaths, defaults); }},
        {R"({"CustomOutputURLBookmark": "/tmp", "BackupURLBookmark": {"$data": "AAEC"}})",
         [](const Settings& s) {
             EXPECT_FALSE(s.customOutputURL());
             EXPECT_FALSE(s.backupURL());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Each case overwrites the whole file, so no key from the previous case remains.
        writeStore(c.json);
        Settings settings(kDomain);
        c.check(settings);
    }
}

TEST_F(SettingsTest, EmptyKeyListSurvivesSaveAndLoad)
{
    {
        Settings settings(kDomain);
        // An empty list is saved as an empty JSON array rather than dropped, so it loads as empty
        // instead of as the default list.
        settings.cleaningKeyPaths.clear();
        settings.save();
    }
    EXPECT_TRUE(storedObject().value(QStringLiteral("CleaningKeyPathsR3")).isArray());
    EXPECT_TRUE(Settings(kDomain).cleaningKeyPaths.isEmpty());
}

TEST_F(SettingsTest, SaveWritesEveryStoredFieldWithItsType)
{
    {
        Settings settings(kDomain);
        settings.cleaningKeyPaths = {QStringLiteral("Make"), QStringLiteral("Model")};
        settings.useCustomBackupFolder = false;
        settings.clearGPSInfo = true;
        settings.clearXMPInfo = true;
        settings.clearColorProfiles = true;
        settings.clearCustomProperties = true;
        settings.clearAllProperties = false;
        settings.isLaunchedFromContextMenu = true;
        settings.useCustomOutputURL = true;
        settings.postWipingOption = WipingPostAction::QuitApp;
        settings.updateOption = SoftwareUpdateOption::DontCheck;
        settings.numberOfLogs = 3;
        settings.keepLogs = false;
        settings.allowDragDrop = false;
        settings.filesWipedOverTime = 12;
        settings.save();
    }

    const QJsonObject stored = storedObject();
    const QStringList booleans = {
        QStringLiteral("KeepLastLogs"),          QStringLiteral("UseCustomBackupFolder"),
        QStringLiteral("ClearGPSInfo"),          QStringLiteral("ClearXMPInfo"),
        QStringLiteral("ClearCustomProperties"), QStringLiteral("ClearAllProperties"),
        QStringLiteral("ClearColorProfiles"),    QStringLiteral("UseCustomOutputURL"),
        QStringLiteral("AllowAppIcon"),          QStringLiteral("AllowDragDrop"),
    };
    const QStringList integers = {QStringLiteral("PostWipingOption"), QStringLiteral("UpdateOption"),
                                  QStringLiteral("NumberOfLogs"), QStringLiteral("FilesWipedOverTime")};
    // Ten booleans, four integers and one more key, the key list, make fifteen in all.
    // isLaunchedFromContextMenu and allowReencodeImage are not among the saved keys.
    EXPECT_EQ(stored.size(), booleans.size() + integers.size() + 1);
    for (const QString& key : booleans)
        EXPECT_TRUE(stored.value(key).isBool()) << key.toStdString();
    // Integers are read back through integerValue, which answers only for integers, and the enums
    // are stored as their numbers: QuitApp as 1 and DontCheck as 2.
    UserDefaults store(kDomain);
    for (const QString& key : integers)
        EXPECT_TRUE(store.integerValue(key)) << key.toStdString();
    EXPECT_EQ(store.integerValue(QStringLiteral("PostWipingOption")), 1);
    EXPECT_EQ(store.integerValue(QStringLiteral("UpdateOption")), 2);

    Settings loaded(kDomain);
    EXPECT_EQ(loaded.cleaningKeyPaths, (QStringList{QStringLiteral("Make"), QStringLiteral("Model")}));
    EXPECT_FALSE(loaded.useCustomBackupFolder);
    EXPECT_TRUE(loaded.clearGPSInfo && loaded.clearXMPInfo && loaded.clearColorProfiles
                && loaded.clearCustomProperties);
    EXPECT_FALSE(loaded.clearAllProperties);
    // Set to true before saving but loaded as false, since this field is not among the stored
    // keys.
    EXPECT_FALSE(loaded.isLaunchedFromContextMenu);
    EXPECT_TRUE(loaded.useCustomOutputURL);
    EXPECT_EQ(loaded.postWipingOption, WipingPostAction::QuitApp);
    EXPECT_EQ(loaded.updateOption, SoftwareUpdateOption::DontCheck);
    EXPECT_EQ(loaded.numberOfLogs, 3);
    EXPECT_FALSE(loaded.keepLogs);
    EXPECT_FALSE(loaded.allowDragDrop);
    EXPECT_EQ(loaded.filesWipedOverTime, 12);
}

TEST_F(SettingsTest, ResetKeepsTheWipedCountAndForgetsEverythingElse)
{
    QDir().mkpath(path(QStringLiteral("out")));
    QDir().mkpath(path(QStringLiteral("backup")));
    Settings settings(kDomain);
    settings.clearGPSInfo = true;
    settings.cleaningKeyPaths = {};
    settings.postWipingOption = WipingPostAction::ShowAcitivityLog;
    settings.numberOfLogs = 2;
    settings.filesWipedOverTime = 57;
    settings.save();
    ASSERT_TRUE(settings.setCustomOutputURL(path(QStringLiteral("out"))));
    ASSERT_TRUE(settings.setBackupURL(path(QStringLiteral("backup"))));
    // A key some other version wrote goes too: the whole domain is removed.
    UserDefaults other(kDomain);
    other.setString(QStringLiteral("BetaFeedback"), QStringLiteral("x"));
    ASSERT_TRUE(other.synchronize());
    // Both bookmarks resolve before the reset, so their absence afterwards is the reset's doing.
    ASSERT_TRUE(settings.customOutputURL());
    ASSERT_TRUE(settings.backupURL());

    // The whole domain is removed except FilesWipedOverTime; the file ends with that single key,
    // and the bookmark keys are gone with the rest.
    settings.resetToDefaults();

    EXPECT_EQ(settings.filesWipedOverTime, 57);
    // Zeroed only so that expectDefaults, which wants 0, can check every other field.
    settings.filesWipedOverTime = 0;
    expectDefaults(settings);
    EXPECT_EQ(storedObject().keys(), QStringList{QStringLiteral("FilesWipedOverTime")});
    Settings reloaded(kDomain);
    EXPECT_EQ(reloaded.filesWipedOverTime, 57);
    EXPECT_FALSE(reloaded.customOutputURL());
    EXPECT_FALSE(reloaded.backupURL());
}

TEST_F(SettingsTest, DomainIsChosenBeforeFirstUse)
{
    EXPECT_EQ(Settings::applicationDomain(), QStringLiteral("org.nixora.Nixora"));
    EXPECT_EQ(Settings::commandLineDomain(), QStringLiteral("org.nixora.nixora-cli"));
    // setDomain refuses a name that contains a path, and once shared() has been called a later
    // setDomain fails and domain() stays as it was. shared() returns the same object each time.
    EXPECT_FALSE(Settings::setDomain(QStringLiteral("../elsewhere")));
    Settings& shared = Settings::shared();
    EXPECT_EQ(&shared, &Settings::shared());
    const QString chosen = Settings::domain();
    EXPECT_FALSE(Settings::setDomain(Settings::applicationDomain() + QStringLiteral(".late")));
    EXPECT_EQ(Settings::domain(), chosen);
}

} // namespace

// Test programs sit next to nixora-cli, so they find the build's version file.
TEST(SettingsAppVersion, IsTheBuildsVersionFile)
{
    const auto version = VersionInfo::shortVersion();
    // Fails outright if the version file cannot be found, rather than comparing two empty answers.
    ASSERT_TRUE(version);
    EXPECT_EQ(Settings::appVersion(), *version);
}
