// Compiled into every test program: before main() runs, HOME and the XDG
// folders point into a fresh temporary folder, so no test reads the user's
// stored choices or writes into the real user folders. Programs the tests
// start inherit the same folders. (Qt's standard-paths test mode is left
// off: it would ignore the XDG folders that tests point elsewhere.)
#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdlib>
#include <unistd.h>

namespace {

class TestEnvironment
{
public:
    TestEnvironment()
    {
        QByteArray base = qgetenv("TMPDIR");
        if (base.isEmpty())
            base = "/tmp";
        QByteArray pattern = base + "/nixora-test-home-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        m_root = QString::fromLocal8Bit(pattern);
        setFolder("HOME", QStringLiteral("home"));
        setFolder("XDG_CONFIG_HOME", QStringLiteral("home/.config"));
        setFolder("XDG_DATA_HOME", QStringLiteral("home/.local/share"));
        setFolder("XDG_CACHE_HOME", QStringLiteral("home/.cache"));
        setFolder("XDG_STATE_HOME", QStringLiteral("home/.local/state"));
        setFolder("XDG_RUNTIME_DIR", QStringLiteral("runtime"));
        QFile::setPermissions(m_root + QStringLiteral("/runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~TestEnvironment() { QDir(m_root).removeRecursively(); }
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

private:
    void setFolder(const char* variable, const QString& relative)
    {
        const QString path = m_root + QLatin1Char('/') + relative;
        QDir().mkpath(path);
        qputenv(variable, QFile::encodeName(path));
    }

    QString m_root;
};

const TestEnvironment environment;

} // namespace
