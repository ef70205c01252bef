/*
 * Runs the command-line tool with --json over copies of every sample file, a FIFO and a missing
 * name, and checks that standard output holds one JSON object per input, in input order. Each
 * record is checked against the files on disk: SHA-256 digests taken before and after a run must
 * match what the record claims, and backups must hold the original bytes. The cleaning test runs
 * twice over the same copies, so the second pass sees already cleaned files. Other tests cover
 * print mode's nested property tree and that diagnostics stay on standard error.
 */
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using testsupport::runCli;

// Every line of `out` parsed strictly as one JSON object.
QList<QJsonObject> records(const QString& out)
{
    QList<QJsonObject> result;
    // The output must end with a newline, so splitting leaves one empty last element, which
    // removeLast drops.
    QStringList lines = out.split(QLatin1Char('\n'));
    EXPECT_TRUE(out.endsWith(QLatin1Char('\n'))) << out.toStdString();
    lines.removeLast();
    for (const QString& line : lines) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
        // Failures here are EXPECT rather than ASSERT, so a line that fails to parse still appends
        // an empty object and keeps the records aligned with the inputs.
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        EXPECT_TRUE(document.isObject()) << line.toStdString();
        result.append(document.object());
    }
    return result;
}

// Returns an empty string for anything that is not a regular file or cannot be opened. The missing
// name and the FIFO therefore both hash to empty, and before/after comparisons still hold for
// them.
QString sha256Of(const QString& path)
{
    // Opening the FIFO would wait for a writer.
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

// Copies of every sample image and document, a FIFO and a name that does
// not exist, in a fixed order.
QStringList sampleInputs(const QString& folder)
{
    QStringList inputs;
    for (const QString& kind : {QStringLiteral("images"), QStringLiteral("documents")}) {
        const QDir data(testsupport::dataPath(kind));
        for (const QString& name : data.entryList(QDir::Files, QDir::Name))
            inputs << testsupport::copyData(kind + QLatin1Char('/') + name, folder);
    }
    const QString fifo = QDir(folder).filePath(QStringLiteral("pipe.jpg"));
    // The FIFO and the missing name are appended last; the cleaning test finds them by position.
    EXPECT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    inputs << fifo << QDir(folder).filePath(QStringLiteral("missing.jpg"));
    return inputs;
}

struct JsonRun
{
    int exitCode;
    QList<QJsonObject> records;
};

JsonRun cleanAll(const QStringList& inputs, const QStringList& options = {})
{
    // Options go before "--" so that every input, even one starting with a dash, is read as a
    // path.
    const auto result = runCli(QStringList{QStringLiteral("--json")} + options + QStringList{QStringLiteral("--")}
                               + inputs);
    return {result.exitCode, records(result.out)};
}

} // namespace

TEST(JsonOutputTest, OneRecordPerInputOverEverySampleCleanedTwice)
{
    QTemporaryDir dir;
    const QStringList inputs = sampleInputs(dir.path());
    // These positions follow the order in which sampleInputs appends its inputs.
    const QString fifo = inputs[inputs.size() - 2];
    const QString missing = inputs.last();

    // The exit status is the one of the same run without --json.
    QTemporaryDir humanDir;
    // The run without --json gets its own copies, because cleaning changes files and would alter
    // what the JSON run sees.
    const int humanExit = runCli(QStringList{QStringLiteral("--")} + sampleInputs(humanDir.path())).exitCode;

    // Pass 0 cleans with -b, so backups are expected; pass 1 cleans the already cleaned files
    // without backups.
    for (int pass = 0; pass < 2; ++pass) {
        QMap<QString, QString> diskBefore;
        // Hashes are taken before each pass, so "before" digests are compared with the state that
        // this pass started from.
        for (const QString& input : inputs)
            diskBefore.insert(input, sha256Of(input));
        const JsonRun run = cleanAll(inputs, pass == 0 ? QStringList{QStringLiteral("-b")} : QStringList());
        ASSERT_EQ(run.records.size(), inputs.size()) << "pass " << pass;
        if (pass == 0) {
            EXPECT_EQ(run.exitCode, humanExit);
        }
        EXPECT_EQ(run.exitCode, 1) << "the FIFO and the missing file fail every run";
        int cleaned = 0;
        for (qsizetype i = 0; i < inputs.size(); ++i) {
            const QJsonObject& record = run.records[i];
            const QString path = inputs[i];
            SCOPED_TRACE(path.toStdString() + " pass " + std::to_string(pass));
            EXPECT_EQ(record.value(QStringLiteral("path")).toString(), path);
            const QString outcome = record.value(QStringLiteral("outcome")).toString();
            ASSERT_TRUE(QStringList({QStringLiteral("cleaned"), QStringLiteral("no change"), QStringLiteral("failed")})
                            .contains(outcome))
                << outcome.toStdString();
            const QJsonValue reason = record.value(QStringLiteral("reason"));
            // A non-empty reason appears exactly when the outcome is "failed"; otherwise the
            // reason must be null.
            EXPECT_EQ(reason.isString() && !reason.toString().isEmpty(), outcome == QLatin1String("failed"));
            EXPECT_TRUE(reason.isString() || reason.isNull());
            const QJsonValue before = record.value(QStringLiteral("digests"))[QStringLiteral("before")];
            const QJsonValue after = record.value(QStringLiteral("digests"))[QStringLiteral("after")];
            const QJsonArray removed = record.value(QStringLiteral("removed")).toArray();
            EXPECT_TRUE(record.value(QStringLiteral("removed")).isArray());
            // The file on disk, hashed here, is what the record says.
            const QString onDisk = sha256Of(path);
            // A cleaned record's before digest must equal the hash taken before the run, its after
            // digest must equal the current file, and the file must really have changed.
            if (outcome == QLatin1String("cleaned")) {
                ++cleaned;
                EXPECT_NE(before, after);
                EXPECT_EQ(before[QStringLiteral("sha256")].toString(), diskBefore.value(path));
                EXPECT_EQ(after[QStringLiteral("sha256")].toString(), onDisk);
                EXPECT_NE(onDisk, diskBefore.value(path));
                // Nothing named is left for a second clean, though a writer
                // may still produce different bytes.
                EXPECT_EQ(removed.isEmpty(), pass == 1);
            } else {
                // For "no change" or "failed" the file is untouched, any after digest repeats
                // before, and nothing is listed as removed.
                EXPECT_TRUE(after.isNull() || after == before);
                EXPECT_EQ(onDisk, diskBefore.value(path));
                EXPECT_TRUE(removed.isEmpty());
            }
            // A failed clean may still have made its backup first.
            const QJsonValue backup = record.value(QStringLiteral("backup"));
            // On pass 0 every non-failed record, and any failed one that still reports a backup,
            // must name path + ".backup" holding the original bytes. On pass 1 no backup is ever
            // reported.
            if (pass == 0 && (outcome != QLatin1String("failed") || backup.isString())) {
                EXPECT_EQ(backup.toString(), path + QStringLiteral(".backup"));
                EXPECT_EQ(sha256Of(backup.toString()), diskBefore.value(path));
            } else {
                EXPECT_TRUE(backup.isNull());
            }
        }
        for (const QString& failing : {fifo, missing})
            EXPECT_EQ(run.records[inputs.indexOf(failing)].value(QStringLiteral("outcome")).toString(),
                      QStringLiteral("failed"));
        // The missing file never existed, so it has no before digest and the value is JSON null.
        EXPECT_EQ(run.records[inputs.indexOf(missing)].value(QStringLiteral("digests"))[QStringLiteral("before")],
                  QJsonValue());
        // Most samples carry metadata the first time; hardly anything changes the second.
        if (pass == 0) {
            // More than half of the inputs must be cleaned on the first pass; for example, with 20
            // inputs at least 11.
            EXPECT_GT(cleaned, inputs.size() / 2);
        } else {
            // On the second pass fewer than 5 files may still change.
            EXPECT_LT(cleaned, 5);
        }
    }
}

// Print mode with --json still writes one record per input, each with a properties array. The
// missing name and the FIFO make the run exit with 1.
TEST(JsonOutputTest, PrintModeWritesTheTreeAsNestedJson)
{
    QTemporaryDir dir;
    const QStringList inputs = sampleInputs(dir.path());
    const auto result = runCli(QStringList{QStringLiteral("-p"), QStringLiteral("--json"), QStringLiteral("--")}
                               + inputs);
    EXPECT_EQ(result.exitCode, 1);
    const QList<QJsonObject> printed = records(result.out);
    ASSERT_EQ(printed.size(), inputs.size());
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(inputs[i].toStdString());
        EXPECT_EQ(printed[i].value(QStringLiteral("path")).toString(), inputs[i]);
        EXPECT_TRUE(printed[i].value(QStringLiteral("properties")).isArray());
    }
    // Looks up a record by the position of the file's path in inputs, which matches the record
    // order.
    const auto recordOf = [&](const QString& name) { return printed[inputs.indexOf(QDir(dir.path()).filePath(name))]; };
    EXPECT_EQ(recordOf(QStringLiteral("missing.jpg")).value(QStringLiteral("outcome")).toString(),
              QStringLiteral("failed"));
    // Canon_40D.jpg: one image whose EXIF names the camera.
    const QJsonObject canon = recordOf(QStringLiteral("Canon_40D.jpg"));
    EXPECT_EQ(canon.value(QStringLiteral("outcome")).toString(), QStringLiteral("read"));
    EXPECT_TRUE(canon.value(QStringLiteral("reason")).isNull());
    // The record is serialised compactly, so the exact Model node can be matched as text anywhere
    // in the tree.
    const QString text = QString::fromUtf8(QJsonDocument(canon).toJson(QJsonDocument::Compact));
    EXPECT_TRUE(text.contains(QStringLiteral("{\"name\":\"Model\",\"value\":\"Canon EOS 40D\"}")))
        << text.toStdString();
    // The first top-level property is an image node whose fields sit in a nested children array.
    EXPECT_TRUE(canon.value(QStringLiteral("properties"))[0][QStringLiteral("children")].isArray());
}

// A corrupted JPEG and a folder named like an image are run in both clean and print mode. Standard
// output must still hold exactly two parseable records, while the message naming the folder goes
// to standard error.
TEST(JsonOutputTest, DiagnosticsStayOffStandardOutput)
{
    QTemporaryDir dir;
    const QString corrupted = testsupport::copyData(QStringLiteral("images/corrupted.jpg"), dir.path());
    const QString folder = dir.filePath(QStringLiteral("folder.jpg"));
    QDir(dir.path()).mkdir(QStringLiteral("folder.jpg"));
    for (const QStringList& options : {QStringList{}, QStringList{QStringLiteral("-p")}}) {
        const auto result = runCli(options + QStringList{QStringLiteral("--json"), corrupted, folder});
        EXPECT_EQ(records(result.out).size(), 2) << result.out.toStdString();
        EXPECT_TRUE(result.err.contains(folder)) << result.err.toStdString();
    }
}
