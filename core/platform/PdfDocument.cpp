#include "platform/PdfDocument.h"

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

#include <exception>
#include <functional>
#include <map>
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

std::unique_ptr<PdfDocument> PdfDocument::open(const QString& path, OpenFailure* failure, QString* reason)
{
    auto fail = [&](OpenFailure kind, const QString& why) -> std::unique_ptr<PdfDocument> {
        if (failure)
            *failure = kind;
        if (reason)
            *reason = why;
        return nullptr;
    };
    try {
        auto impl = std::make_unique<Impl>();
        impl->pdf = QPDF::create();
        impl->pdf->setSuppressWarnings(true);
        // The empty user password only: a document that needs a real one is
        // left alone rather than decrypted.
        const QByteArray fileName = QFile::encodeName(path);
        if (const auto tooLarge = ResourceLimits::checkPdfFileSize(QFileInfo(path).size()))
            return fail(OpenFailure::NotReadable, *tooLarge);
        impl->pdf->processFile(fileName.constData(), "");
        if (const auto tooMany = ResourceLimits::checkPdfObjects(declaredObjectCount(*impl->pdf)))
            return fail(OpenFailure::NotReadable, *tooMany);
        // Reading the trailer and the information dictionary up front means
        // a damaged file fails here, not halfway through a later step.
        impl->info();
        return std::unique_ptr<PdfDocument>(new PdfDocument(std::move(impl)));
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
    try {
        // The writer keeps the name's pointer until it is done.
        const QByteArray fileName = QFile::encodeName(path);
        QPDFWriter writer(*d->pdf, fileName.constData());
        writer.setPreserveEncryption(true);
        writer.write();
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
