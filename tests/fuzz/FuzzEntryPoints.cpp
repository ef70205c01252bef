/*
 * Feeds fuzzer bytes into each parser and rewriter of the program, one function per target, and
 * throws the results away, so only crashes, sanitizer reports and the explicit aborts count. setUp
 * must run first: it fixes the private scratch tree that scratch() returns and that writeInput and
 * the PDF, settings and Office targets write into. Rewriters get a remove-everything option set
 * and a partial one. Where the output can be parsed again, a failed re-parse calls std::abort so
 * the fuzzer records the input.
 */
#include "FuzzEntryPoints.h"

#include "CommandLineOptions.h"
#include "InputNormaliser.h"
#include "PrintMode.h"
#include "engine/LogInfo.h"
#include "engine/Settings.h"
#include "engine/UserDefaults.h"
#include "handlers/MetaFileFactory.h"
#include "handlers/OfficePackageCleaner.h"
#include "model/MetaFile.h"
#include "platform/GifBlockRewriter.h"
#include "platform/HeifBoxRewriter.h"
#include "platform/ImageLeftoverProbe.h"
#include "platform/ImageSource.h"
#include "platform/ImageWriter.h"
#include "platform/JxlBoxRewriter.h"
#include "platform/Mp4BoxRewriter.h"
#include "platform/MpfRewriter.h"
#include "platform/OfficePackage.h"
#include "platform/OfficeXmlScrubber.h"
#include "platform/PdfDocument.h"
#include "platform/RtfInfoScrubber.h"
#include "platform/private/ImageLeftoverStripper.h"
#include "platform/private/PngChunks.h"
#include "platform/private/TiffPageRebuilder.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A function-local static, so the path outlives each call. It stays empty until setUp fills it, so
// writeInput and every target that writes files need setUp first.
QString& scratch()
{
    static QString path;
    return path;
}

// Wraps the fuzzer's buffer with an explicit length, so NUL bytes inside the input are kept rather
// than ending the data.
QByteArray bytesOf(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// A file of this run's scratch folder holding `bytes`.
QString writeInput(const QString& name, const QByteArray& bytes)
{
    // Truncate drops the previous input, so a shorter one leaves no tail behind. If the open
    // fails, the path is still returned and the caller reads whatever is already there.
    const QString path = QDir(scratch()).filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}

// The suffix the factory needs to pick the handler that reads `bytes`.
QString suffixFor(const QByteArray& bytes)
{
    // Tried in order on the leading bytes. Anything unmatched falls through to jpg, so every input
    // reaches some handler.
    if (bytes.startsWith("%PDF"))
        return QStringLiteral("pdf");
    if (bytes.startsWith("\x89PNG"))
        return QStringLiteral("png");
    if (bytes.startsWith("II") || bytes.startsWith("MM"))
        return QStringLiteral("tiff");
    if (bytes.startsWith("RIFF"))
        return QStringLiteral("webp");
    // Looks at bytes four to seven. mid returns fewer bytes on a short input, so a 6-byte input
    // never matches and falls to jpg.
    if (bytes.mid(4, 4) == "ftyp")
        return QStringLiteral("heic");
    return QStringLiteral("jpg");
}

// Wipes and recreates the folder, so files from an earlier input never stand in the way of this
// one's outputs.
void removeOutputs(const QString& folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
}

} // namespace

void FuzzEntryPoints::setUp(bool silenceStandardOutput)
{
    // Both the fuzzer programs and the replay test may call setUp; only the first call does the
    // work.
    static bool done = false;
    if (done)
        return;
    done = true;
    // Static, so the tree lives until the process exits and is removed then.
    static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/nixora-fuzz-XXXXXX"));
    scratch() = root.path() + QStringLiteral("/work");
    QDir().mkpath(scratch());
    // Code that reads these variables now resolves home, config, data, cache and temporary paths
    // inside the scratch tree, never the real folders.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR"}) {
        const QString folder = root.path() + QLatin1Char('/') + QString::fromLatin1(name);
        QDir().mkpath(folder);
        qputenv(name, QFile::encodeName(folder));
    }
    if (silenceStandardOutput) {
        // Flushed first so text already buffered still reaches the old output instead of the null
        // device.
        std::fflush(stdout);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        // If the null device cannot be opened, standard output stays as it was. After dup2 the
        // extra descriptor is closed, since descriptor 1 now holds the file.
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::close(null);
        }
    }
}

// The rows come from the generated include, and FuzzerMain picks a row by comparing its name
// string.
const std::vector<FuzzEntryPoints::Target>& FuzzEntryPoints::targets()
{
    // One row a line of targets.txt, made by the build.
    static const std::vector<Target> all = {
#include "FuzzTargets.inc"
    };
    return all;
}

void FuzzEntryPoints::leftoverWalkers(const uint8_t* data, size_t size)
{
    const QByteArray bytes = bytesOf(data, size);
    // One set turns on every removal, the other only extended XMP, so the strippers take both
    // their broad and their narrow paths.
    ImageLeftoverStripper::Options all;
    all.everything = true;
    all.xmp = true;
    all.colorProfile = true;
    all.pngExif = true;
    all.pngTextKeywords = {QByteArrayLiteral("Author"), QByteArrayLiteral("Comment")};
    ImageLeftoverStripper::Options extended;
    extended.extendedXmp = true;
    for (const auto& options : {all, extended}) {
        (void)ImageLeftoverStripper::strip(bytes, options);
        (void)ImageLeftoverStripper::stripJpeg(bytes, options);
        (void)ImageLeftoverStripper::stripPng(bytes, options);
    }
    (void)ImageLeftoverProbe::find(bytes);
    // The chunk walker also runs on its own, with each chunk's keyword tested for Exiv2 decoding
    // and the text chunks read.
    const PngChunks png(bytes);
    for (const PngChunks::Chunk& chunk : png.chunks())
        (void)PngChunks::exiv2DecodesKeyword(chunk.keyword());
    (void)png.texts();
}

void FuzzEntryPoints::gifWalker(const uint8_t* data, size_t size)
{
    const QByteArray bytes = bytesOf(data, size);
    (void)GifBlockRewriter::read(bytes);
    // Two option sets: remove everything with an empty XMP, or keep the rest and swap in a minimal
    // XMP packet.
    GifBlockRewriter::Options all;
    all.removeComments = true;
    all.xmp = QByteArray();
    all.removeEverythingElse = true;
    GifBlockRewriter::Options replaced;
    replaced.xmp = QByteArrayLiteral("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>");
    for (const auto& options : {all, replaced}) {
        // result.bytes is absent when the rewriter produced nothing, and then no re-read check is
        // made.
        const auto result = GifBlockRewriter::rewrite(bytes, options);
        // What the rewriter writes it must be able to walk again.
        if (result.bytes && !GifBlockRewriter::read(*result.bytes))
            std::abort();
    }
    // Through the writer, which reads the packet with Exiv2.
    if (GifBlockRewriter::isGif(bytes))
        (void)ImageWriter::copyImage(bytes, WritePlan::forClearAll());
}

void FuzzEntryPoints::mpfRewriter(const uint8_t* data, size_t size)
{
    const QByteArray bytes = bytesOf(data, size);
    (void)MpfRewriter::hasSecondaryImages(bytes);
    // split gives nothing for input without usable MPF data; then only the blind join, the probe
    // and the guarded writer run.
    if (const auto split = MpfRewriter::split(bytes)) {
        // Joining the parts unchanged gives a file of the same length (the
        // primary's own entry is rewritten to its true size).
        const auto joined = MpfRewriter::join(split->primary, split->secondaries);
        // Worked example: a 1000-byte input with 40 trailing bytes must join to 960 bytes, and any
        // other length aborts.
        if (!joined || joined->size() + split->trailing.size() != bytes.size())
            std::abort();
    }
    (void)MpfRewriter::join(bytes, {bytes.left(bytes.size() / 2)});
    (void)ImageLeftoverProbe::find(bytes);
    // The full writer runs only on files that really carry secondary images.
    if (MpfRewriter::hasSecondaryImages(bytes))
        (void)ImageWriter::copyImage(bytes, WritePlan::forClearAll());
}

void FuzzEntryPoints::heifRewriter(const uint8_t* data, size_t size)
{
    const QByteArray bytes = bytesOf(data, size);
    HeifBoxRewriter::Options all;
    all.removeAllMetadata = true;
    all.removeXmp = true;
    all.removeColorProfiles = true;
    // The partial modes hand the Exif and XMP payloads out and take edited ones back.
    HeifBoxRewriter::Options partial;
    // Hands back the first half of the Exif payload (100 bytes in, 50 out), so the rewriter must
    // rebuild its boxes around a shorter payload. The flag argument is ignored.
    partial.editExif = [](const QByteArray& tiff, bool) {
        return std::optional<QByteArray>(tiff.left(tiff.size() / 2));
    };
    // Returns an empty XMP payload whatever came in.
    partial.editXmp = [](const QByteArray&, bool) { return std::optional<QByteArray>(QByteArray()); };
    for (const auto& options : {all, partial})
        (void)HeifBoxRewriter::rewrite(bytes, options);
}

void FuzzEntryPoints::mp4Rewriter(const uint8_t* data, size_t size)
{
    const QByteArray bytes = bytesOf(data, size);
    const Mp4BoxRewriter::Listing listing = Mp4BoxRewriter::read(bytes);
    Mp4BoxRewriter::Options all;
    all.removeAll = true;
    // Every other item by id, and the location and XMP by kind.
    Mp4BoxRewriter::Options partial;
    partial.removeLocation = true;
    partial.removeXmp = true;
    // items is absent when no item list was found; then only the location and XMP removals apply.
    if (listing.items) {
        // Steps over even indexes, so with five items the ids at 0, 2 and 4 are removed.
        for (size_t i = 0; i < listing.items->size(); i += 2)
            partial.removeIds.insert((*listing.items)[i].id);
    }
    for (const auto& options : {all, partial})
        (void)Mp4BoxRewriter::rewrite(bytes, options);
}

void FuzzEntryPoints::jxlRewriter(const uint8_t* data, size_t size)
{
    const QByteArray bytes = bytesOf(data, size);
    JxlBoxRewriter::Options all;
    all.removeAllMetadata = true;
    JxlBoxRewriter::Options partial;
    // The same halving and emptying as the HEIF target, with one-argument editors.
    partial.editExif = [](const QByteArray& tiff) { return std::optional<QByteArray>(tiff.left(tiff.size() / 2)); };
    partial.editXmp = [](const QByteArray&) { return std::optional<QByteArray>(QByteArray()); };
    for (const auto& options : {all, partial})
        (void)JxlBoxRewriter::rewrite(bytes, options);
}

void FuzzEntryPoints::imageClearAll(const uint8_t* data, size_t size)
{
    const QByteArray bytes = bytesOf(data, size);
    const auto source = ImageSource::openData(bytes, QStringLiteral("fuzz"));
    // Input that no decoder accepts ends here.
    if (!source)
        return;
    (void)source->typeIdentifier();
    std::shared_ptr<const ImageMetadata> first;
    // Stops after eight images, so input that claims thousands of frames cannot stall the run.
    for (int i = 0; i < source->count() && i < 8; ++i) {
        const auto metadata = source->metadataAtIndex(i);
        // Index zero's metadata, which may be null, becomes the write plan's original.
        if (i == 0)
            first = metadata;
        if (metadata)
            (void)metadata->mutableCopy();
        (void)source->propertiesAtIndex(i);
    }
    // Writing is tried only for formats the writer accepts.
    if (!ImageWriter::canWrite(bytes))
        return;
    WritePlan options = WritePlan::forClearAll();
    options.original = first;
    (void)ImageWriter::copyImage(bytes, options);
    // Decoding and encoding again is the slow part; every eighth input is enough
    // to keep the re-encode way under fire without starving the parsers.
    if (size % 8 == 0)
        (void)ImageWriter::reencodeWithoutProfile(bytes);
}

void FuzzEntryPoints::tiffRebuilder(const uint8_t* data, size_t size)
{
    const QByteArray bytes = bytesOf(data, size);
    (void)TiffPageRebuilder::pageCount(bytes);
    // The first pass strips by name patterns only.
    TiffPageRebuilder::Options options;
    options.namePatterns = {QStringLiteral("*gps*"), QStringLiteral("Artist")};
    (void)TiffPageRebuilder::rebuild(bytes, options);
    // options is changed in place, so the second pass keeps the patterns and adds everything and
    // the colour profile.
    options.everything = true;
    options.colorProfile = true;
    (void)TiffPageRebuilder::rebuild(bytes, options);
}

void FuzzEntryPoints::pdfClearing(const uint8_t* data, size_t size)
{
    // PdfDocument and the factory both open by path, so the bytes go to disk first.
    const QString path = writeInput(QStringLiteral("input.pdf"), bytesOf(data, size));
    const QString output = QDir(scratch()).filePath(QStringLiteral("out"));
    removeOutputs(output);
    {
        // Kept in its own block, so this document is destroyed before the factory opens the same
        // file.
        auto document = PdfDocument::open(path);
        if (document) {
            (void)document->documentAttributes();
            document->setDocumentAttributes({});
            (void)document->removeXmpMetadataStreams();
            (void)document->removePrivateApplicationData();
            (void)document->stripEmbeddedJpegMetadata();
            // Every edit runs before write, so the written file carries all of them.
            document->renewIdentifier();
            (void)document->write(QDir(output).filePath(QStringLiteral("direct.pdf")));
        }
    }
    // Reopens the same file through the factory, whose handler clears everything into the output
    // folder.
    const auto file = MetaFileFactory::create(path);
    CleaningInfo info;
    // Clears every property, and the fixed time of epoch zero passed below keeps results
    // independent of the clock.
    info.clearAllProperties = true;
    (void)file->displayValues();
    (void)file->clearProperties(info, output, QDateTime::fromSecsSinceEpoch(0));
}

void FuzzEntryPoints::metadataTree(const uint8_t* data, size_t size)
{
    const QByteArray bytes = bytesOf(data, size);
    // The suffix picked from the bytes decides which handler the factory chooses.
    const QString path = writeInput(QStringLiteral("input.") + suffixFor(bytes), bytes);
    const auto file = MetaFileFactory::create(path);
    // Prints to standard output, which setUp sends to the null device by default.
    PrintMode::printProperties(file->properties());
    (void)file->displayNames();
    (void)file->displayValues();
    // Flushed on each run, so buffered text does not pile up between inputs.
    std::fflush(stdout);
}

void FuzzEntryPoints::settingsStore(const uint8_t* data, size_t size)
{
    const QString folder = QDir(scratch()).filePath(QStringLiteral("settings"));
    QDir().mkpath(folder);
    const QString domain = QStringLiteral("fuzzed");
    // The input becomes the domain's JSON file in its own folder, which UserDefaults then reads.
    QFile file(QDir(folder).filePath(domain + QStringLiteral(".json")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytesOf(data, size));
    // Closed so the bytes are on disk before the store reads them.
    file.close();
    UserDefaults defaults(domain, folder);
    // Every key goes through every typed getter, so each conversion meets values of whatever type
    // the input holds.
    for (const QString& key : defaults.keys()) {
        (void)defaults.value(key);
        (void)defaults.boolValue(key);
        (void)defaults.integerValue(key);
        (void)defaults.stringValue(key);
        (void)defaults.stringListValue(key);
        (void)defaults.dataValue(key);
    }
    // The same text as the settings of a program.
    const QString configFolder = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/nixora");
    // After setUp, XDG_CONFIG_HOME points into the scratch tree, so this never touches real
    // settings.
    QDir().mkpath(configFolder);
    QFile settingsFile(configFolder + QStringLiteral("/fuzzed-settings.json"));
    if (settingsFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        settingsFile.write(bytesOf(data, size));
    settingsFile.close();
    // Loads the file just written, by the name given without its suffix, then asks for each
    // derived setting.
    Settings settings(QStringLiteral("fuzzed-settings"));
    (void)settings.cleaningInfo();
    (void)settings.customOutputURL();
    (void)settings.backupURL();
}

void FuzzEntryPoints::activityLog(const uint8_t* data, size_t size)
{
    // The name follows the log-file pattern, so the log's date comes from a parseable name while
    // the content is the input.
    const QString path = writeInput(QStringLiteral("2026-01-01 00-00-00.log"), bytesOf(data, size));
    LogInfo log(path);
    (void)log.date();
    (void)log.logs();
    (void)log.visibleRows();
    (void)log.text();
}

void FuzzEntryPoints::commandLine(const uint8_t* data, size_t size)
{
    // Arguments are separated by NUL bytes, as the kernel hands them over.
    QStringList arguments;
    // QByteArray::split keeps empty parts, so two NUL bytes in a row give an empty argument.
    for (const QByteArray& part : bytesOf(data, size).split('\0'))
        arguments.append(QString::fromLocal8Bit(part));
    const CommandLineOptions options = CommandLineOptions::parse(arguments);
    (void)options.cleaningInfo();
    // Each input is normalised against a fixed folder, so results never depend on the working
    // directory.
    for (const QString& input : options.inputs)
        (void)InputNormaliser::normalise(input, QStringLiteral("/work/folder"));
}

void FuzzEntryPoints::officePackage(const uint8_t* data, size_t size)
{
    const QByteArray bytes = bytesOf(data, size);
    const auto package = OfficePackage::open(bytes);
    // Input that is not a package ends here.
    if (!package)
        return;
    // Reads every listed entry, so each entry's stored data is decoded.
    for (const OfficePackage::Entry& entry : package->entries())
        (void)package->read(entry.name);
    const OfficePackageCleaner cleaner(*package);
    // Only packages the cleaner recognises go on to cleaning.
    if (!cleaner.recognised())
        return;
    (void)cleaner.properties();
    CleaningInfo all;
    all.clearAllProperties = true;
    // Temporary files of the clean go to the scratch folder.
    all.temporaryDirectory = scratch();
    const auto result = cleaner.clean(all);
    // What was written must open again.
    if (result && result->bytes && !OfficePackage::open(*result->bytes))
        std::abort();
    // A second clean with a pattern list instead of clearing everything.
    const CleaningInfo some({QStringLiteral("Author"), QStringLiteral("*Date")}, false, false, true, false);
    (void)cleaner.clean(some);
}

void FuzzEntryPoints::officeXml(const uint8_t* data, size_t size)
{
    const QByteArray bytes = bytesOf(data, size);
    (void)OfficeXmlScrubber::fields(bytes);
    // Every kind of edit, chosen by the element's name.
    const auto policy = [](const OfficeXmlScrubber::Element& element) {
        OfficeXmlScrubber::Edit edit;
        // The root stays, as it does for every real part: without it no
        // document is left.
        const qsizetype choice = element.ancestors.isEmpty() ? 3 : element.name.size() % 4;
        if (choice == 0)
            edit.remove = true;
        else if (choice == 1)
            edit.text = QStringLiteral("Author & <co>");
        for (const auto& [attribute, value] : element.attributes) {
            // Odd-length values are removed, and even-length ones are replaced by text made of XML
            // special characters, so escaping is exercised.
            if (value.size() % 2)
                edit.removedAttributes.append(attribute);
            else
                edit.replacedAttributes.append({attribute, QStringLiteral("\"'<&>")});
        }
        return edit;
    };
    bool changed = false;
    // changed says whether any edit applied; without it the re-parse check below is skipped.
    const auto edited = OfficeXmlScrubber::scrub(bytes, policy, &changed);
    // An edit of well-formed XML is well-formed XML.
    if (edited && changed && !OfficeXmlScrubber::fields(*edited))
        std::abort();
}

void FuzzEntryPoints::rtfInfo(const uint8_t* data, size_t size)
{
    const QByteArray bytes = bytesOf(data, size);
    (void)RtfInfoScrubber::fields(bytes);
    QStringList removed;
    // The predicate accepts every field, so all info fields are removed and their names collected.
    const auto all = RtfInfoScrubber::scrub(
        bytes, [](const QString&) { return true; }, &removed);
    // The scrubbed output must parse again into RTF fields, otherwise the run aborts.
    if (all && !RtfInfoScrubber::fields(*all))
        std::abort();
}
