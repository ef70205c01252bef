#include "engine/Settings.h"

#include <QDir>

// Minimal stand-in until the per-user store lands: defaults only.
Settings& Settings::shared()
{
    static Settings instance;
    return instance;
}

Settings::Settings()
{
    cleaningKeyPaths = defaultKeyPaths();
    cachedOutputUrl = QDir::tempPath() + QStringLiteral("/CachedOutputs");
    QDir().mkpath(cachedOutputUrl);
}

void Settings::load() {}
void Settings::save() {}
void Settings::resetToDefaults() {}

std::optional<QString> Settings::applicationSupportFolder() const
{
    return std::nullopt;
}

std::optional<QString> Settings::activityLogsFolder() const
{
    return std::nullopt;
}

std::optional<QString> Settings::temporaryDirectory() const
{
    return QDir::tempPath();
}

std::optional<QString> Settings::customOutputURL() const
{
    return std::nullopt;
}

std::optional<QString> Settings::backupURL() const
{
    return std::nullopt;
}

CleaningInfo Settings::cleaningInfo() const
{
    return {cleaningKeyPaths, clearGPSInfo, clearXMPInfo, clearCustomProperties, clearAllProperties};
}

QString Settings::appVersion()
{
    return QStringLiteral(NIXORA_VERSION);
}

const QStringList& Settings::defaultKeyPaths()
{
    static const QStringList keys = {
        QStringLiteral("LensModel"),   QStringLiteral("HostComputer"),     QStringLiteral("Model"),
        QStringLiteral("Make"),        QStringLiteral("CreateDate"),       QStringLiteral("DateCreated"),
        QStringLiteral("ModifyDate"),  QStringLiteral("FileSource"),       QStringLiteral("description"),
        QStringLiteral("rights"),      QStringLiteral("Artist"),           QStringLiteral("Author"),
        QStringLiteral("Description"), QStringLiteral("Comment"),          QStringLiteral("Copyright"),
        QStringLiteral("Keywords"),    QStringLiteral("Subject"),          QStringLiteral("Title"),
        QStringLiteral("Caption-Abstract"), QStringLiteral("ImageDescription"), QStringLiteral("UserComment"),
        QStringLiteral("XPAuthor"),    QStringLiteral("XPSubject"),        QStringLiteral("XPComment"),
        QStringLiteral("XPTitle"),     QStringLiteral("XPKeywords"),
    };
    return keys;
}
