#include "app/ApplicationWiring.h"
#include "app/LaunchRequest.h"

#include <QApplication>

#include <vector>

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    // Qt's parser would take -platform or -stylesheet from a file list (even
    // after "--"): it sees only the options it may have.
    std::vector<QByteArray> qtBytes{QByteArray(argc > 0 ? argv[0] : "nixora")};
    for (const QString& argument : LaunchRequest::qtArguments(arguments))
        qtBytes.push_back(argument.toLocal8Bit());
    std::vector<char*> qtArgv;
    for (QByteArray& bytes : qtBytes)
        qtArgv.push_back(bytes.data());
    qtArgv.push_back(nullptr);
    int qtArgc = static_cast<int>(qtBytes.size());

    QApplication app(qtArgc, qtArgv.data());
    ApplicationWiring::configure(app);
    return ApplicationWiring::run(app, arguments);
}
