#include "platform/PdfDocument.h"

#include "platform/AnchoredFile.h"
#include "platform/ResourceLimits.h"
#include "platform/private/ImageLeftoverStripper.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Information dictionaries are flat in practice; the limit only stops
// self-referencing dictionaries from recursing without end.
constexpr int maxDepth = 8;
// Direct objects nest a few levels in real documents (resources, property
// lists); the limit only bounds hostile ones.
constexpr int maxNesting = 32;

bool isDateKey(const std::string& key)
{
    return key == "/CreationDate" || key == "/ModDate";
}

std::optional<QDateTime> parsePdfDate(const std::string& text)
{
    QUtil::QPDFTime t;
    if (!QUtil::pdf_time_to_qpdf_time(text, &t))
        return std::nullopt;
    const QDate date(t.year, t.month, t.day);
    const QTime time(t.hour, t.minute, t.second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // tz_delta counts minutes west of UTC.
    const QDateTime result(date, time, QTimeZone(-t.tz_delta * 60));
    if (!result.isValid())
        return std::nullopt;
    return result;
}

std::string formatPdfDate(const QDateTime& value)
{
    const QDate date = value.date();
    const QTime time = value.time();
    const int offsetSeconds = value.offsetFromUtc();
    return QUtil::qpdf_time_to_pdf_time(QUtil::QPDFTime(date.year(), date.month(), date.day(), time.hour(),
                                                        time.minute(), time.second(), -offsetSeconds / 60));
}

QString fromStd(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toStd(const QString& text)
{
    return text.toUtf8().toStdString();
}

QString keyName(const std::string& key)
{
    return fromStd(key.size() > 1 && key[0] == '/' ? key.substr(1) : key);
}

QVariant toVariant(QPDFObjectHandle object, const std::string& key, int depth)
{
    if (object.isNull())
        return {};
    if (object.isString()) {
        const std::string text = object.getUTF8Value();
        if (isDateKey(key)) {
            if (auto date = parsePdfDate(object.getStringValue()))
                return *date;
        }
        return fromStd(text);
    }
    if (object.isName())
        return keyName(object.getName());
    if (object.isBool())
        return object.getBoolValue();
    if (object.isInteger())
        return static_cast<qlonglong>(object.getIntValue());
    if (object.isReal())
        return object.getNumericValue();
    if (depth >= maxDepth)
        return fromStd(object.unparse());
    if (object.isArray()) {
        QVariantList list;
        for (QPDFObjectHandle& item : object.getArrayAsVector())
            list.append(toVariant(item, std::string(), depth + 1));
        return list;
    }
    if (object.isDictionary()) {
        QVariantMap map;
        for (const std::string& k : object.getKeys()) {
            QVariant v = toVariant(object.getKey(k), k, depth + 1);
            if (v.isValid())
                map.insert(keyName(k), v);
        }
        return map;
    }
    // Streams and other kinds: their reference text, so the entry is shown.
    return fromStd(object.unparse());
}

QPDFObjectHandle fromVariant(const QVariant& value, int depth)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QPDFObjectHandle::newBool(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QPDFObjectHandle::newInteger(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QPDFObjectHandle::newReal(value.toDouble(), 6, true);
    case QMetaType::QDateTime:
        return QPDFObjectHandle::newString(formatPdfDate(value.toDateTime()));
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        std::vector<QPDFObjectHandle> items;
        if (depth < maxDepth) {
            for (const QVariant& item : value.toList())
                items.push_back(fromVariant(item, depth + 1));
        }
        return QPDFObjectHandle::newArray(items);
    }
    case QMetaType::QVariantMap: {
        std::map<std::string, QPDFObjectHandle> items;
        if (depth < maxDepth) {
            const QVariantMap map = value.toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                items[toStd(QLatin1Char('/') + it.key())] = fromVariant(it.value(), depth + 1);
        }
        return QPDFObjectHandle::newDictionary(items);
    }
    default:
        return QPDFObjectHandle::newUnicodeString(toStd(value.toString()));
    }
}

QString describe(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// What the cross-reference data holds or the trailer declares, whichever is more.
qint64 declaredObjectCount(QPDF& pdf)
{
    qint64 count = static_cast<qint64>(pdf.getXRefTable().size());
    QPDFObjectHandle size = pdf.getTrailer().getKey("/Size");
    if (size.isInteger())
        count = std::max<qint64>(count, size.getIntValue());
    return count;
}

// Calls `visit` on every dictionary of the document: each indirect object
// (a stream's dictionary included) and the direct dictionaries nested in it.
// Indirect references are not followed; they are visited on their own.
void forEachDictionary(QPDF& pdf, const std::function<void(QPDFObjectHandle&)>& visit)
{
    const std::function<void(QPDFObjectHandle, int)> walk = [&](QPDFObjectHandle object, int depth) {
        if (depth > maxNesting)
            return;
        if (object.isArray()) {
            for (QPDFObjectHandle item : object.getArrayAsVector()) {
                if (!item.isIndirect())
                    walk(item, depth + 1);
            }
            return;
        }
        QPDFObjectHandle dict = object.isStream() ? object.getDict() : object;
        if (!dict.isDictionary())
            return;
        visit(dict);
        for (const std::string& key : dict.getKeys()) {
            QPDFObjectHandle value = dict.getKey(key);
            if (!value.isIndirect())
                walk(value, depth + 1);
        }
    };
    for (QPDFObjectHandle object : pdf.getAllObjects())
        walk(object, 0);
}

// Runs one change of the document; an error of the library becomes `reason`.
bool attempt(QString* reason, const std::function<void()>& change)
{
    try {
        change();
        return true;
    } catch (const std::exception& e) {
        if (reason)
            *reason = describe(e);
    } catch (...) {
        if (reason)
            *reason = QStringLiteral("unknown error");
    }
    return false;
}

bool isStream(QPDFObjectHandle dict, const std::string& key)
{
    return dict.hasKey(key) && dict.getKey(key).isStream();
}

bool isJpegImage(QPDFObjectHandle stream)
{
    QPDFObjectHandle dict = stream.getDict();
    if (!dict.getKey("/Subtype").isNameAndEquals("/Image"))
        return false;
    QPDFObjectHandle filter = dict.getKey("/Filter");
    // Only a JPEG stored as it is: behind another filter the bytes would have
    // to be decoded and encoded again.
    if (filter.isArray() && filter.getArrayNItems() == 1)
        filter = filter.getArrayItem(0);
    return filter.isNameAndEquals("/DCTDecode");
}

} // namespace

struct PdfDocument::Impl
{
    std::shared_ptr<QPDF> pdf;

    QPDFObjectHandle info()
    {
        QPDFObjectHandle trailer = pdf->getTrailer();
        QPDFObjectHandle dict = trailer.getKey("/Info");
        return dict.isDictionary() ? dict : QPDFObjectHandle();
    }
};

PdfDocument::PdfDocument(std::unique_ptr<Impl> impl)
    : d(std::move(impl))
{
}

PdfDocument::~PdfDocument() = default;

// A document of `size` bytes read by `process`; none with the failure's kind and reason.
static std::unique_ptr<PdfDocument::Impl> processed(qint64 size, const std::function<void(QPDF&)>& process,
                                                    PdfDocument::OpenFailure* failure, QString* reason)
{
    using OpenFailure = PdfDocument::OpenFailure;
    auto fail = [&](OpenFailure kind, const QString& why) -> std::unique_ptr<PdfDocument::Impl> {
        if (failure)
            *failure = kind;
        if (reason)
            *reason = why;
        return nullptr;
    };
    try {
        auto impl = std::make_unique<PdfDocument::Impl>();
        impl->pdf = QPDF::create();
        impl->pdf->setSuppressWarnings(true);
        if (const auto tooLarge = ResourceLimits::checkPdfFileSize(size))
            return fail(OpenFailure::NotReadable, *tooLarge);
        // The empty user password only: a document that needs a real one is
        // left alone rather than decrypted.
        process(*impl->pdf);
        if (const auto tooMany = ResourceLimits::checkPdfObjects(declaredObjectCount(*impl->pdf)))
            return fail(OpenFailure::NotReadable, *tooMany);
        // Reading the trailer and the information dictionary up front means
        // a damaged file fails here, not halfway through a later step.
        impl->info();
        return impl;
    } catch (const QPDFExc& e) {
        if (e.getErrorCode() == qpdf_e_password)
            return fail(OpenFailure::NeedsPassword, QStringLiteral("the document needs a password"));
        return fail(OpenFailure::NotReadable, QString::fromUtf8(e.getMessageDetail().c_str()));
    } catch (const std::exception& e) {
        return fail(OpenFailure::NotReadable, describe(e));
    } catch (...) {
        return fail(OpenFailure::NotReadable, QStringLiteral("unknown error"));
    }
}

namespace {

// A stdio stream on a descriptor of its own, which the stream closes; none on failure.
FILE* streamOn(int fd, const char* mode)
{
    const int own = fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (own < 0)
        return nullptr;
    FILE* stream = ::fdopen(own, mode);
    if (!stream)
        ::close(own);
    return stream;
}

} // namespace

std::unique_ptr<PdfDocument> PdfDocument::open(const QString& path, OpenFailure* failure, QString* reason)
{
    // Only regular files, opened without blocking: a FIFO or a device named
    // like a PDF is refused at once.
    QString problem;
    const auto file = AnchoredFile::open(path, &problem);
    if (!file) {
        if (failure)
            *failure = OpenFailure::NotReadable;
        if (reason)
            *reason = problem;
        return nullptr;
    }
    return open(*file, failure, reason);
}

std::unique_ptr<PdfDocument> PdfDocument::open(const AnchoredFile& file, OpenFailure* failure, QString* reason)
{
    const QByteArray description = file.name();
    auto impl = processed(
        file.size(),
        [&](QPDF& pdf) {
            FILE* stream = streamOn(file.fd(), "rb");
            if (!stream)
                throw std::runtime_error(std::strerror(errno));
            pdf.processFile(description.constData(), stream, true, "");
        },
        failure, reason);
    if (!impl)
        return nullptr;
    return std::unique_ptr<PdfDocument>(new PdfDocument(std::move(impl)));
}

std::optional<QVariantMap> PdfDocument::documentAttributes() const
{
    try {
        QPDFObjectHandle info = d->info();
        if (!info.isInitialized() || !info.isDictionary())
            return std::nullopt;
        QVariantMap map;
        for (const std::string& key : info.getKeys()) {
            QVariant value = toVariant(info.getKey(key), key, 0);
            if (value.isValid())
                map.insert(keyName(key), value);
        }
        return map;
    } catch (...) {
        return std::nullopt;
    }
}

void PdfDocument::setDocumentAttributes(const QVariantMap& attributes)
{
    try {
        QPDFObjectHandle old = d->info();
        const bool hadInfo = old.isInitialized() && old.isDictionary();
        if (!hadInfo && attributes.isEmpty())
            return;
        std::map<std::string, QPDFObjectHandle> entries;
        for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
            const std::string key = toStd(QLatin1Char('/') + it.key());
            if (hadInfo && old.hasKey(key) && toVariant(old.getKey(key), key, 0) == it.value())
                entries[key] = old.getKey(key);
            else
                entries[key] = fromVariant(it.value(), 0);
        }
        // A new object: the old dictionary may be shared with other objects.
        QPDFObjectHandle info = d->pdf->makeIndirectObject(QPDFObjectHandle::newDictionary(entries));
        d->pdf->getTrailer().replaceKey("/Info", info);
    } catch (...) {
        // The dictionary stays as it was; the caller's reload shows that.
    }
}

bool PdfDocument::removeXmpMetadataStreams(QString* reason)
{
    return attempt(reason, [this] {
        d->pdf->getRoot().removeKey("/Metadata");
        for (QPDFObjectHandle page : d->pdf->getAllPages())
            page.removeKey("/Metadata");
        // Elsewhere the name is only taken for metadata when it holds a stream.
        forEachDictionary(*d->pdf, [](QPDFObjectHandle& dict) {
            if (isStream(dict, "/Metadata"))
                dict.removeKey("/Metadata");
        });
    });
}

bool PdfDocument::removePrivateApplicationData(QString* reason)
{
    return attempt(reason, [this] {
        forEachDictionary(*d->pdf, [](QPDFObjectHandle& dict) {
            if (dict.hasKey("/PieceInfo") && dict.getKey("/PieceInfo").isDictionary()) {
                dict.removeKey("/PieceInfo");
                // The date says when the piece data changed; it has no other use.
                if (dict.getKey("/LastModified").isString())
                    dict.removeKey("/LastModified");
            }
        });
        for (QPDFObjectHandle page : d->pdf->getAllPages())
            page.removeKey("/Thumb");
    });
}

bool PdfDocument::stripEmbeddedJpegMetadata(QString* reason)
{
    return attempt(reason, [this] {
        ImageLeftoverStripper::Options options;
        options.everything = true;
        options.exif = true;
        for (QPDFObjectHandle object : d->pdf->getAllObjects()) {
            if (!object.isStream() || !isJpegImage(object))
                continue;
            const std::shared_ptr<Buffer> raw = object.getRawStreamData();
            const QByteArray bytes(reinterpret_cast<const char*>(raw->getBuffer()),
                                   static_cast<qsizetype>(raw->getSize()));
            // A stream that is no JPEG a walk can follow stays as it is:
            // the picture matters more than what may hide in it.
            const std::optional<QByteArray> stripped = ImageLeftoverStripper::stripJpeg(bytes, options);
            if (!stripped || *stripped == bytes)
                continue;
            QPDFObjectHandle dict = object.getDict();
            object.replaceStreamData(stripped->toStdString(), dict.getKey("/Filter"), dict.getKey("/DecodeParms"));
        }
    });
}

void PdfDocument::renewIdentifier()
{
    try {
        if (!d->pdf->isEncrypted())
            d->pdf->getTrailer().removeKey("/ID");
    } catch (...) {
        // The old identifier stays; the document is still written.
    }
}

bool PdfDocument::write(const QString& path, QString* reason)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (reason)
            *reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const bool written = write(fd, reason);
    return ::close(fd) == 0 && written;
}

bool PdfDocument::write(int fd, QString* reason)
{
    try {
        FILE* stream = streamOn(fd, "wb");
        if (!stream)
            throw std::runtime_error(std::strerror(errno));
        {
            QPDFWriter writer(*d->pdf);
            // The writer closes the stream when it is done.
            writer.setOutputFile("cleaned document", stream, true);
            writer.setPreserveEncryption(true);
            writer.write();
        }
        return true;
    } catch (const std::exception& e) {
        if (reason)
            *reason = describe(e);
        return false;
    } catch (...) {
        if (reason)
            *reason = QStringLiteral("unknown error");
        return false;
    }
}
