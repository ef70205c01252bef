// Writes one domain of the user-defaults store in a loop, to check that
// several processes writing at once never tear the file or lose keys.
// Arguments: folder domain writer-id iterations.
#include "engine/UserDefaults.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: UserDefaultsHammer folder domain writer-id iterations\n");
        return 64;
    }
    const QString folder = args.at(1);
    const QString domain = args.at(2);
    const QString id = args.at(3);
    const int iterations = args.at(4).toInt();

    UserDefaults store(domain, folder);
    for (int i = 0; i < iterations; ++i) {
        store.setInteger(QStringLiteral("Counter") + id, i);
        QStringList payload;
        for (int n = 0; n < 200; ++n)
            payload.append(QStringLiteral("%1-%2-%3-padding-padding-padding").arg(id).arg(i).arg(n));
        store.setStringList(QStringLiteral("Payload"), payload);
        store.setData(QStringLiteral("Blob"), QByteArray(512, char('a' + i % 26)));
        if (!store.synchronize()) {
            std::fprintf(stderr, "synchronize failed at %d\n", i);
            return 2;
        }
    }
    return 0;
}
