// Computes, for each file given, the digests the command-line tool prints
// (MD5, SHA-1, SHA-256) with the same code, one file at a time, so that a
// benchmark can tell the digests' share of a clean from the rest of it.
// Usage: nixora_digest_timer file...
#include "platform/Hasher.h"

#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    const QList<Hasher::Kind> kinds = {Hasher::Kind::md5, Hasher::Kind::sha1, Hasher::Kind::sha256};
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        QFile file(QFile::decodeName(argv[i]));
        if (!file.open(QIODevice::ReadOnly)) {
            ++failed;
            continue;
        }
        (void)Hasher::hashesOfData(file.readAll(), kinds);
    }
    if (failed)
        std::fprintf(stderr, "nixora_digest_timer: %d files could not be read\n", failed);
    return failed ? 1 : 0;
}
