#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

// Points every XDG folder of the user into a temporary folder for the time
// of a test, so that no test reads or writes the real user's files.
class IsolatedUserFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
            m_saved.insert(QByteArray(name),
                           qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        setFolder("XDG_CONFIG_HOME", QStringLiteral("config"));
        setFolder("XDG_DATA_HOME", QStringLiteral("data"));
        setFolder("XDG_CACHE_HOME", QStringLiteral("cache"));
        setFolder("XDG_RUNTIME_DIR", QStringLiteral("runtime"));
        QFile::setPermissions(path(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void TearDown() override
    {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
        }
    }

    // Starts again with empty folders (for tables of cases).
    void freshFolders()
    {
        TearDown();
        QDir(m_root.path()).removeRecursively();
        QDir().mkpath(m_root.path());
        SetUp();
    }

    QString path(const QString& relative) const { return m_root.filePath(relative); }

    void setFolder(const char* variable, const QString& relative)
    {
        QDir().mkpath(path(relative));
        qputenv(variable, QFile::encodeName(path(relative)));
    }

    QTemporaryDir m_root;

private:
    QMap<QByteArray, std::optional<QByteArray>> m_saved;
};
