#include "platform/PdfDocument.h"

#include "platform/ResourceLimits.h"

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
#include <map>
#include <string>
#include <vector>

namespace {

// Information dictionaries are flat in practice; the limit only stops
// self-referencing dictionaries from recursing without end.
constexpr int maxDepth = 8;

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
    try {
        d->pdf->getRoot().removeKey("/Metadata");
        for (QPDFObjectHandle page : d->pdf->getAllPages())
            page.removeKey("/Metadata");
        return true;
    } catch (const std::exception& e) {
        if (reason)
            *reason = describe(e);
        return false;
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
