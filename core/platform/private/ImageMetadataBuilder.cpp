#include "platform/private/ImageMetadataBuilder.h"

#include "diagnostics/Logger.h"
#include "platform/private/ImageMetadataNative.h"
#include "platform/private/PlatformLibraries.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace {

using Tag = ImageMetadataTag;
using TagRef = ImageMetadataTagRef;
using Type = ImageMetadataTag::Type;

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// Exif text may carry trailing NULs and padding.
std::string trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\0' || text.back() == ' '))
        text.pop_back();
    return text;
}

TagRef makeTag(const QString& prefix, const QString& name, Type type, const QString& text = QString())
{
    auto tag = std::make_shared<Tag>();
    tag->prefix = prefix;
    tag->name = name;
    tag->type = type;
    tag->text = text;
    return tag;
}

TagRef makeText(const QString& text)
{
    return makeTag(QString(), QString(), Type::String, text);
}

// Collects the container's tags, one per path: a second tag with the same
// path adds its native keys to the first; a native XMP tag replaces the value
// of a converted one.
class TagList
{
public:
    void add(const TagRef& tag, bool isNativeXmp)
    {
        const QString path = tag->prefix + QLatin1Char(':') + tag->name;
        auto it = m_byPath.find(path);
        if (it == m_byPath.end()) {
            m_byPath.insert(path, tag);
            m_order.append(tag);
            return;
        }
        TagRef existing = it.value();
        if (isNativeXmp) {
            existing->type = tag->type;
            existing->text = tag->text;
            existing->elements = tag->elements;
            existing->fields = tag->fields;
        }
        for (const QString& key : tag->nativeKeys) {
            if (!existing->nativeKeys.contains(key))
                existing->nativeKeys.append(key);
        }
    }

    const QList<TagRef>& tags() const { return m_order; }

private:
    QHash<QString, TagRef> m_byPath;
    QList<TagRef> m_order;
};

void placeXmp(ImageMetadataTag& top, const Exiv2::Xmpdatum& datum);

// ---------------------------------------------------------------- EXIF

const std::unordered_set<std::string>& hiddenExifKeys()
{
    // Structure of the file rather than metadata: Exiv2 keeps them in step
    // itself, and the profile is reported as the ProfileName property.
    static const std::unordered_set<std::string> keys = {
        "Exif.Image.ExifTag",
        "Exif.Image.GPSTag",
        "Exif.Photo.InteroperabilityTag",
        "Exif.Image.StripOffsets",
        "Exif.Image.StripByteCounts",
        "Exif.Image.TileOffsets",
        "Exif.Image.TileByteCounts",
        "Exif.Image.JPEGInterchangeFormat",
        "Exif.Image.JPEGInterchangeFormatLength",
        "Exif.Image.SubIFDs",
        "Exif.Image.InterColorProfile",
        "Exif.Image.XMLPacket",
        "Exif.Image.IPTCNAA",
        "Exif.MakerNote.Offset",
        "Exif.MakerNote.ByteOrder",
    };
    return keys;
}

const std::unordered_set<std::string>& exifExNames()
{
    static const std::unordered_set<std::string> names = {
        "Gamma",
        "SensitivityType",
        "StandardOutputSensitivity",
        "RecommendedExposureIndex",
        "ISOSpeed",
        "ISOSpeedLatitudeyyy",
        "ISOSpeedLatitudezzz",
        "CameraOwnerName",
        "BodySerialNumber",
        "LensSpecification",
        "LensMake",
        "LensModel",
        "LensSerialNumber",
        "CompositeImage",
        "SourceImageNumberOfCompositeImage",
        "SourceExposureTimesOfCompositeImage",
        "Temperature",
        "Humidity",
        "Pressure",
        "WaterDepth",
        "Acceleration",
        "CameraElevationAngle",
    };
    return names;
}

struct DatePartners
{
    const char* subSec;
    const char* offset;
};

const std::unordered_map<std::string, DatePartners>& datePartners()
{
    static const std::unordered_map<std::string, DatePartners> partners = {
        {"Exif.Image.DateTime", {"Exif.Photo.SubSecTime", "Exif.Photo.OffsetTime"}},
        {"Exif.Photo.DateTimeOriginal", {"Exif.Photo.SubSecTimeOriginal", "Exif.Photo.OffsetTimeOriginal"}},
        {"Exif.Photo.DateTimeDigitized", {"Exif.Photo.SubSecTimeDigitized", "Exif.Photo.OffsetTimeDigitized"}},
    };
    return partners;
}

// GPS values whose Ref is folded into the XMP value (no Ref tag of its own).
const std::unordered_map<std::string, std::string>& foldedGpsRefs()
{
    static const std::unordered_map<std::string, std::string> refs = {
        {"Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef"},
        {"Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLongitudeRef"},
        {"Exif.GPSInfo.GPSDestLatitude", "Exif.GPSInfo.GPSDestLatitudeRef"},
        {"Exif.GPSInfo.GPSDestLongitude", "Exif.GPSInfo.GPSDestLongitudeRef"},
    };
    return refs;
}

// GPS values whose Ref keeps a tag of its own; value and Ref go together.
const std::unordered_map<std::string, std::string>& pairedGpsRefs()
{
    static const std::unordered_map<std::string, std::string> refs = {
        {"Exif.GPSInfo.GPSAltitude", "Exif.GPSInfo.GPSAltitudeRef"},
        {"Exif.GPSInfo.GPSSpeed", "Exif.GPSInfo.GPSSpeedRef"},
        {"Exif.GPSInfo.GPSTrack", "Exif.GPSInfo.GPSTrackRef"},
        {"Exif.GPSInfo.GPSImgDirection", "Exif.GPSInfo.GPSImgDirectionRef"},
        {"Exif.GPSInfo.GPSDestBearing", "Exif.GPSInfo.GPSDestBearingRef"},
        {"Exif.GPSInfo.GPSDestDistance", "Exif.GPSInfo.GPSDestDistanceRef"},
    };
    return refs;
}

class ExifIndex
{
public:
    explicit ExifIndex(const Exiv2::ExifData& exif)
    {
        for (const auto& datum : exif)
            m_byKey.emplace(datum.key(), &datum);
    }
    const Exiv2::Exifdatum* find(const std::string& key) const
    {
        auto it = m_byKey.find(key);
        return it == m_byKey.end() ? nullptr : it->second;
    }

private:
    // First datum of each key (duplicates only occur in maker notes).
    std::unordered_map<std::string, const Exiv2::Exifdatum*> m_byKey;
};

bool isBinary(const Exiv2::Exifdatum& datum)
{
    const Exiv2::TypeId type = datum.typeId();
    return type == Exiv2::undefined || type == Exiv2::unsignedByte || type == Exiv2::signedByte;
}

QString binarySummary(long size)
{
    return QStringLiteral("(Binary data %1 bytes)").arg(size);
}

// The datum's value as XMP text: rationals as "n/d", numbers in decimal,
// long binary data summarised rather than dumped.
QString exifText(const Exiv2::Exifdatum& datum)
{
    if (auto comment = dynamic_cast<const Exiv2::CommentValue*>(&datum.value()))
        return qs(trimmed(comment->comment()));
    if (datum.typeId() == Exiv2::asciiString)
        return qs(trimmed(datum.toString()));
    if (isBinary(datum) && datum.size() > 64)
        return binarySummary(datum.size());
    return qs(datum.toString());
}

// "2008:10:22 16:28:39" -> "2008-10-22T16:28:39", with sub-seconds and a
// time-zone offset when given.
QString xmpDate(const std::string& exifDate, const std::string& subSec, const std::string& offset)
{
    const std::string date = trimmed(exifDate);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (date.size() < 19 || std::sscanf(date.c_str(), "%4d:%2d:%2d %2d:%2d:%2d", &y, &mo, &d, &h, &mi, &s) != 6)
        return qs(date);
    QString text = QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d", y, mo, d, h, mi, s);
    const std::string sub = trimmed(subSec);
    if (!sub.empty() && sub.find_first_not_of("0123456789") == std::string::npos)
        text += QLatin1Char('.') + qs(sub);
    const std::string zone = trimmed(offset);
    if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-'))
        text += qs(zone);
    return text;
}

bool toDouble(const Exiv2::Rational& r, double& out)
{
    if (r.second == 0)
        return false;
    out = static_cast<double>(r.first) / static_cast<double>(r.second);
    return true;
}

// XMP coordinate form "DDD,MM.mmmmmmK".
QString xmpCoordinate(const Exiv2::Exifdatum& value, const Exiv2::Exifdatum* ref)
{
    if (value.count() != 3)
        return exifText(value);
    double parts[3];
    for (long i = 0; i < 3; ++i) {
        if (!toDouble(value.toRational(i), parts[i]))
            return exifText(value);
    }
    const double total = parts[0] + parts[1] / 60.0 + parts[2] / 3600.0;
    const int degrees = static_cast<int>(std::floor(total));
    const double minutes = (total - degrees) * 60.0;
    QString text = QString::asprintf("%d,%.8f", degrees, minutes);
    while (text.endsWith(QLatin1Char('0')) && !text.endsWith(QStringLiteral(".0")))
        text.chop(1);
    const std::string refText = ref ? trimmed(ref->toString()) : std::string();
    if (!refText.empty())
        text += QChar::fromLatin1(refText[0]);
    return text;
}

QString gpsTime(const Exiv2::Exifdatum& time, const Exiv2::Exifdatum* date)
{
    if (time.count() != 3)
        return exifText(time);
    double parts[3];
    for (long i = 0; i < 3; ++i) {
        if (!toDouble(time.toRational(i), parts[i]))
            return exifText(time);
    }
    QString clock = QString::asprintf("%02d:%02d:", static_cast<int>(parts[0]), static_cast<int>(parts[1]));
    QString seconds = QString::asprintf("%06.3f", parts[2]);
    while (seconds.endsWith(QLatin1Char('0')))
        seconds.chop(1);
    if (seconds.endsWith(QLatin1Char('.')))
        seconds.chop(1);
    clock += seconds;
    if (date) {
        int y = 0, mo = 0, d = 0;
        const std::string dateText = trimmed(date->toString());
        if (std::sscanf(dateText.c_str(), "%4d:%2d:%2d", &y, &mo, &d) == 3)
            return QString::asprintf("%04d-%02d-%02dT", y, mo, d) + clock + QLatin1Char('Z');
    }
    return clock;
}

// Exiv2 would copy every byte, NULs and control characters included.
QString versionText(const Exiv2::Exifdatum& datum)
{
    QString text;
    for (long i = 0; i < datum.count(); ++i) {
        const long byte = datum.toLong(i);
        if (byte > 0x20 && byte < 0x7f)
            text += QChar::fromLatin1(static_cast<char>(byte));
    }
    return text;
}

// A plain EXIF value: scalar text, or an ordered array for numeric lists.
TagRef valueTag(const QString& prefix, const QString& name, const Exiv2::Exifdatum& datum)
{
    const Exiv2::TypeId type = datum.typeId();
    const bool numeric = type != Exiv2::asciiString && type != Exiv2::undefined && type != Exiv2::comment
        && type != Exiv2::unsignedByte && type != Exiv2::signedByte;
    if (numeric && datum.count() > 1) {
        auto tag = makeTag(prefix, name, Type::ArrayOrdered);
        for (long i = 0; i < datum.count(); ++i)
            tag->elements.append(makeText(qs(datum.toString(i))));
        return tag;
    }
    if (auto comment = dynamic_cast<const Exiv2::CommentValue*>(&datum.value())) {
        auto tag = makeTag(prefix, name, Type::AlternateText);
        auto element = makeText(qs(trimmed(comment->comment())));
        element->name = QStringLiteral("x-default");
        tag->elements.append(element);
        return tag;
    }
    return makeTag(prefix, name, Type::String, exifText(datum));
}

// Exif keys shown as Exiv2's own conversion (copyExifToXmp) makes them: the
// Flash bits and two lists of codes. The other keys keep a conversion of
// ours, as the builder's test against Exiv2 shows: Exiv2 puts a list of
// numbers into one array item, ignores OffsetTime*, writes GPS minutes and
// times in forms of its own, copies version bytes that are not text, and
// leaves most tags out.
const std::unordered_set<std::string>& exiv2Conversions()
{
    static const std::unordered_set<std::string> keys = {
        "Exif.Photo.Flash",
        "Exif.Photo.ComponentsConfiguration",
        "Exif.GPSInfo.GPSVersionID",
    };
    return keys;
}

const Logger& logger()
{
    static const Logger instance(QStringLiteral("ImageMetadataBuilder"));
    return instance;
}

// Exiv2's conversion of `datum`, remembered per value: each call walks
// Exiv2's whole conversion table, and these values repeat from file to file.
// Empty when Exiv2 does not convert the value.
Exiv2::XmpData exiv2Conversion(const Exiv2::Exifdatum& datum)
{
    static std::mutex mutex;
    static std::map<std::string, Exiv2::XmpData> known;
    const std::string value = datum.toString();
    const std::string memoKey = datum.key() + '\n' + std::to_string(datum.typeId()) + '\n' + value;
    {
        const std::lock_guard lock(mutex);
        if (auto it = known.find(memoKey); it != known.end())
            return it->second;
    }
    Exiv2::XmpData xmp;
    try {
        Exiv2::ExifData one;
        one.add(datum);
        Exiv2::copyExifToXmp(one, xmp);
    } catch (const std::exception& error) {
        logger().debug(QStringLiteral("Exiv2 cannot convert ") + qs(datum.key()) + QStringLiteral(": ")
                       + QString::fromLocal8Bit(error.what()));
        xmp.clear();
    }
    const std::lock_guard lock(mutex);
    // Bounded: a value past the bound is converted again next time.
    if (known.size() < 1024 && value.size() < 256)
        known.emplace(memoKey, xmp);
    return xmp;
}

// The tag Exiv2's conversion makes of `datum`, under our name; none when
// Exiv2 does not convert the value.
TagRef exiv2Tag(const QString& prefix, const QString& name, const Exiv2::Exifdatum& datum)
{
    const Exiv2::XmpData xmp = exiv2Conversion(datum);
    if (xmp.empty())
        return nullptr;
    auto tag = makeTag(prefix, name, Type::Default);
    for (const auto& converted : xmp)
        placeXmp(*tag, converted);
    return tag;
}

QString exifPrefix(const std::string& group)
{
    if (group == "Image")
        return QStringLiteral("tiff");
    if (group == "Photo" || group == "GPSInfo")
        return QStringLiteral("exif");
    if (group == "Iop")
        return QStringLiteral("InteropIFD");
    if (group.rfind("SubImage", 0) == 0 || group.rfind("SubThumb", 0) == 0)
        return QStringLiteral("SubIFD");
    return qs(group);
}

class ExifConverter
{
public:
    ExifConverter(const Exiv2::ExifData& exif, TagList& out, const ImageMetadataBuilder::Options& options)
        : m_exif(exif)
        , m_index(exif)
        , m_out(out)
        , m_options(options)
    {
    }

    void run()
    {
        for (const auto& datum : m_exif) {
            const std::string key = datum.key();
            const std::string group = datum.groupName();
            if (Exiv2::ExifTags::isMakerGroup(group) || key == "Exif.Photo.MakerNote") {
                addMakerNote();
                continue;
            }
            if (group == "Thumbnail") {
                if (!m_options.ifd1IsPage)
                    addThumbnail();
                continue;
            }
            if (group == "MakerNote" || hiddenExifKeys().count(key))
                continue;
            convert(datum, key, group);
        }
    }

private:
    const Exiv2::Exifdatum* find(const char* key) const { return m_index.find(key); }

    void addTag(const TagRef& tag, std::initializer_list<const Exiv2::Exifdatum*> data)
    {
        for (const auto* datum : data) {
            if (datum)
                tag->nativeKeys.append(qs(datum->key()));
        }
        m_out.add(tag, false);
    }

    void convert(const Exiv2::Exifdatum& datum, const std::string& key, const std::string& group)
    {
        const QString name = qs(datum.tagName());
        QString prefix = exifPrefix(group);
        if (group == "Photo" && exifExNames().count(datum.tagName()))
            prefix = QStringLiteral("exifEX");

        // Partners folded into another tag are left out when that tag is there.
        for (const auto& [dateKey, partners] : datePartners()) {
            if ((key == partners.subSec || key == partners.offset) && find(dateKey.c_str()))
                return;
        }
        for (const auto& [valueKey, refKey] : foldedGpsRefs()) {
            if (key == refKey && find(valueKey.c_str()))
                return;
        }
        if (key == "Exif.GPSInfo.GPSDateStamp" && find("Exif.GPSInfo.GPSTimeStamp"))
            return;

        if (auto it = datePartners().find(key); it != datePartners().end()) {
            const auto* subSec = find(it->second.subSec);
            const auto* offset = find(it->second.offset);
            const QString text = xmpDate(datum.toString(), subSec ? subSec->toString() : std::string(),
                                         offset ? offset->toString() : std::string());
            addTag(makeTag(prefix, name, Type::String, text), {&datum, subSec, offset});
            return;
        }
        if (auto it = foldedGpsRefs().find(key); it != foldedGpsRefs().end()) {
            const auto* ref = find(it->second.c_str());
            addTag(makeTag(prefix, name, Type::String, xmpCoordinate(datum, ref)), {&datum, ref});
            return;
        }
        if (auto it = pairedGpsRefs().find(key); it != pairedGpsRefs().end()) {
            addTag(valueTag(prefix, name, datum), {&datum, find(it->second.c_str())});
            return;
        }
        for (const auto& [valueKey, refKey] : pairedGpsRefs()) {
            if (key == refKey) {
                addTag(valueTag(prefix, name, datum), {&datum, find(valueKey.c_str())});
                return;
            }
        }
        if (key == "Exif.GPSInfo.GPSTimeStamp") {
            const auto* date = find("Exif.GPSInfo.GPSDateStamp");
            addTag(makeTag(prefix, name, Type::String, gpsTime(datum, date)), {&datum, date});
            return;
        }
        if (key == "Exif.Photo.ExifVersion" || key == "Exif.Photo.FlashpixVersion"
            || key == "Exif.Iop.InteroperabilityVersion") {
            addTag(makeTag(prefix, name, Type::String, versionText(datum)), {&datum});
            return;
        }
        if (exiv2Conversions().count(key)) {
            if (TagRef tag = exiv2Tag(prefix, name, datum)) {
                addTag(tag, {&datum});
                return;
            }
        }
        if (group == "Image" && datum.tagName().rfind("XP", 0) == 0) {
            // Windows tags: UCS-2 text in a byte array.
            addTag(makeTag(prefix, name, Type::String, qs(trimmed(datum.print()))), {&datum});
            return;
        }
        if (key == "Exif.Image.ImageResources") {
            addTag(makeTag(QStringLiteral("Photoshop"), name, Type::String, binarySummary(datum.size())), {&datum});
            return;
        }
        addTag(valueTag(prefix, name, datum), {&datum});
    }

    // All maker-note groups and the MakerNote tag itself make one structure:
    // removing a part would let Exiv2 rebuild the maker note from the rest.
    void addMakerNote()
    {
        if (m_makerNoteDone)
            return;
        m_makerNoteDone = true;
        std::string mainGroup;
        QStringList keys;
        QList<std::pair<QString, TagRef>> fields;
        for (const auto& datum : m_exif) {
            const std::string group = datum.groupName();
            // "MakerNote" holds Exiv2's bookkeeping (offset, byte order), not entries.
            if (group == "MakerNote" || !Exiv2::ExifTags::isMakerGroup(group))
                continue;
            if (mainGroup.empty())
                mainGroup = group;
            const QString groupKey = QStringLiteral("Exif.") + qs(group) + QStringLiteral(".*");
            if (!keys.contains(groupKey))
                keys.append(groupKey);
            const QString fieldName = group == mainGroup ? qs(datum.tagName())
                                                         : qs(group) + QLatin1Char('.') + qs(datum.tagName());
            fields.append({fieldName, makeText(exifText(datum))});
        }
        auto tag = makeTag(QStringLiteral("MakerNotes"),
                           mainGroup.empty() ? QStringLiteral("MakerNote") : qs(mainGroup), Type::Structure);
        tag->fields = std::move(fields);
        tag->nativeKeys << QStringLiteral("Exif.Photo.MakerNote") << QStringLiteral("Exif.MakerNote.*") << keys;
        m_out.add(tag, false);
    }

    void addThumbnail()
    {
        if (m_thumbnailDone)
            return;
        m_thumbnailDone = true;
        auto tag = makeTag(QStringLiteral("IFD1"), QStringLiteral("Thumbnail"), Type::Structure);
        for (const auto& datum : m_exif) {
            if (datum.groupName() == "Thumbnail")
                tag->fields.append({qs(datum.tagName()), makeText(exifText(datum))});
        }
        tag->nativeKeys << QStringLiteral("Exif.Thumbnail.*");
        m_out.add(tag, false);
    }

    const Exiv2::ExifData& m_exif;
    ExifIndex m_index;
    TagList& m_out;
    const ImageMetadataBuilder::Options& m_options;
    bool m_makerNoteDone = false;
    bool m_thumbnailDone = false;
};

// ---------------------------------------------------------------- IPTC

struct IptcMapping
{
    const char* dataset;
    const char* prefix;
    const char* name;
    Type type;
};

// The IPTC Core mapping of IIM datasets to XMP properties.
const IptcMapping* iptcMapping(const std::string& dataset)
{
    static const IptcMapping table[] = {
        {"ObjectName", "dc", "title", Type::AlternateText},
        {"Urgency", "photoshop", "Urgency", Type::String},
        {"Category", "photoshop", "Category", Type::String},
        {"SuppCategory", "photoshop", "SupplementalCategories", Type::ArrayUnordered},
        {"Keywords", "dc", "subject", Type::ArrayUnordered},
        {"SpecialInstructions", "photoshop", "Instructions", Type::String},
        {"DateCreated", "photoshop", "DateCreated", Type::String},
        {"Byline", "dc", "creator", Type::ArrayOrdered},
        {"BylineTitle", "photoshop", "AuthorsPosition", Type::String},
        {"City", "photoshop", "City", Type::String},
        {"SubLocation", "Iptc4xmpCore", "Location", Type::String},
        {"ProvinceState", "photoshop", "State", Type::String},
        {"CountryCode", "Iptc4xmpCore", "CountryCode", Type::String},
        {"CountryName", "photoshop", "Country", Type::String},
        {"TransmissionReference", "photoshop", "TransmissionReference", Type::String},
        {"Headline", "photoshop", "Headline", Type::String},
        {"Credit", "photoshop", "Credit", Type::String},
        {"Source", "photoshop", "Source", Type::String},
        {"Copyright", "dc", "rights", Type::AlternateText},
        {"Caption", "dc", "description", Type::AlternateText},
        {"Writer", "photoshop", "CaptionWriter", Type::String},
        {"SubjectCode", "Iptc4xmpCore", "SubjectCode", Type::ArrayUnordered},
        {"Subject", "Iptc4xmpCore", "SubjectCode", Type::ArrayUnordered},
    };
    for (const auto& entry : table) {
        if (dataset == entry.dataset)
            return &entry;
    }
    return nullptr;
}

void convertIptc(const Exiv2::IptcData& iptc, TagList& out)
{
    QHash<QString, TagRef> made;
    QList<TagRef> order;
    auto tagFor = [&](const QString& prefix, const QString& name, Type type, const std::string& key) {
        const QString path = prefix + QLatin1Char(':') + name;
        TagRef tag = made.value(path);
        if (!tag) {
            tag = makeTag(prefix, name, type);
            made.insert(path, tag);
            order.append(tag);
        }
        if (!tag->nativeKeys.contains(qs(key)))
            tag->nativeKeys.append(qs(key));
        return tag;
    };
    const Exiv2::Iptcdatum* timeCreated = nullptr;
    for (const auto& datum : iptc) {
        if (datum.key() == "Iptc.Application2.TimeCreated")
            timeCreated = &datum;
    }
    for (const auto& datum : iptc) {
        const std::string key = datum.key();
        const std::string dataset = datum.tagName();
        const QString text = qs(trimmed(datum.toString()));
        const IptcMapping* mapping = datum.record() == Exiv2::IptcDataSets::application2 ? iptcMapping(dataset)
                                                                                         : nullptr;
        if (key == "Iptc.Application2.TimeCreated"
            && iptc.findKey(Exiv2::IptcKey("Iptc.Application2.DateCreated")) != iptc.end())
            continue;
        if (!mapping) {
            // No XMP counterpart: kept under the IIM group.
            auto tag = tagFor(QStringLiteral("IPTC"), qs(dataset), Type::String, key);
            tag->text = tag->text.isEmpty() ? text : tag->text + QStringLiteral(", ") + text;
            continue;
        }
        auto tag = tagFor(QLatin1String(mapping->prefix), QLatin1String(mapping->name), mapping->type, key);
        if (dataset == "DateCreated") {
            tag->text = text;
            if (timeCreated) {
                tag->text += QLatin1Char('T') + qs(trimmed(timeCreated->toString()));
                tag->nativeKeys.append(QStringLiteral("Iptc.Application2.TimeCreated"));
            }
        } else if (mapping->type == Type::String) {
            tag->text = text;
        } else {
            auto element = makeText(text);
            if (mapping->type == Type::AlternateText)
                element->name = QStringLiteral("x-default");
            tag->elements.append(element);
        }
    }
    for (const auto& tag : order)
        out.add(tag, false);
}

// ---------------------------------------------------------------- XMP

Type arrayType(Exiv2::XmpValue::XmpArrayType type)
{
    switch (type) {
    case Exiv2::XmpValue::xaBag:
        return Type::ArrayUnordered;
    case Exiv2::XmpValue::xaSeq:
        return Type::ArrayOrdered;
    case Exiv2::XmpValue::xaAlt:
        return Type::ArrayAlternate;
    default:
        break;
    }
    return Type::Default;
}

void setLeafValue(Tag& node, const Exiv2::Xmpdatum& datum)
{
    const Exiv2::Value& value = datum.value();
    if (auto langAlt = dynamic_cast<const Exiv2::LangAltValue*>(&value)) {
        node.type = Type::AlternateText;
        node.elements.clear();
        for (const auto& [lang, text] : langAlt->value_) {
            auto element = makeText(qs(text));
            element->name = qs(lang);
            node.elements.append(element);
        }
        return;
    }
    if (auto array = dynamic_cast<const Exiv2::XmpArrayValue*>(&value)) {
        node.type = arrayType(array->xmpArrayType());
        if (node.type == Type::Default)
            node.type = Type::ArrayUnordered;
        node.elements.clear();
        for (long i = 0; i < array->count(); ++i)
            node.elements.append(makeText(qs(array->toString(i))));
        return;
    }
    if (auto xmpValue = dynamic_cast<const Exiv2::XmpValue*>(&value)) {
        if (xmpValue->xmpArrayType() != Exiv2::XmpValue::xaNone) {
            node.type = arrayType(xmpValue->xmpArrayType());
            return;
        }
        if (xmpValue->xmpStruct() != Exiv2::XmpValue::xsNone) {
            node.type = Type::Structure;
            return;
        }
    }
    node.type = Type::String;
    node.text = qs(value.toString());
}

// Walks "History[1]/stEvt:action" below a top-level tag; answers false for
// paths it does not model (qualifiers, language selectors).
bool placeXmpDatum(Tag& top, const std::string& path, size_t start, const Exiv2::Xmpdatum& datum)
{
    Tag* node = &top;
    size_t pos = start;
    while (pos < path.size()) {
        if (path[pos] == '[') {
            const size_t close = path.find(']', pos);
            if (close == std::string::npos)
                return false;
            const std::string index = path.substr(pos + 1, close - pos - 1);
            if (index.empty() || index.find_first_not_of("0123456789") != std::string::npos)
                return false;
            const long i = std::stol(index);
            if (i < 1 || i > 100000)
                return false;
            if (!node->isArray())
                node->type = Type::ArrayOrdered;
            while (node->elements.size() < i)
                node->elements.append(makeTag(QString(), QString(), Type::Default));
            node = node->elements[i - 1].get();
            pos = close + 1;
        } else if (path[pos] == '/') {
            if (pos + 1 < path.size() && path[pos + 1] == '?')
                return false;
            size_t end = path.find_first_of("[/", pos + 1);
            if (end == std::string::npos)
                end = path.size();
            const QString field = qs(path.substr(pos + 1, end - pos - 1));
            node->type = Type::Structure;
            TagRef child;
            for (const auto& [fieldName, fieldTag] : node->fields) {
                if (fieldName == field)
                    child = fieldTag;
            }
            if (!child) {
                const qsizetype colon = field.indexOf(QLatin1Char(':'));
                child = makeTag(colon < 0 ? QString() : field.left(colon), field.mid(colon + 1), Type::Default);
                node->fields.append({field, child});
            }
            node = child.get();
            pos = end;
        } else {
            return false;
        }
    }
    setLeafValue(*node, datum);
    return true;
}

// Places one XMP datum (a top-level value, or an item or field below one)
// into the tag of its top-level property.
void placeXmp(ImageMetadataTag& top, const Exiv2::Xmpdatum& datum)
{
    const std::string path = datum.tagName();
    const size_t end = path.find_first_of("[/");
    if (end == std::string::npos)
        setLeafValue(top, datum);
    else
        placeXmpDatum(top, path, end, datum);
}

void convertXmp(const Exiv2::XmpData& xmp, TagList& out)
{
    QHash<QString, TagRef> made;
    QList<TagRef> order;
    for (const auto& datum : xmp) {
        const std::string path = datum.tagName();
        const size_t end = path.find_first_of("[/");
        const std::string topName = path.substr(0, end);
        const QString prefix = qs(datum.groupName());
        const QString tagPath = prefix + QLatin1Char(':') + qs(topName);
        TagRef tag = made.value(tagPath);
        if (!tag) {
            tag = makeTag(prefix, qs(topName), Type::Default);
            tag->nativeKeys.append(QStringLiteral("Xmp.") + prefix + QLatin1Char('.') + qs(topName));
            made.insert(tagPath, tag);
            order.append(tag);
        }
        placeXmp(*tag, datum);
    }
    for (const auto& tag : order)
        out.add(tag, true);
}

} // namespace

ImageMetadataRef ImageMetadataBuilder::build(ImageMetadata::Native&& native, const Options& options)
{
    // Exiv2's conversions need the XMP toolkit set up with its lock.
    initialisePlatformLibraries();
    auto container = std::make_shared<ImageMetadata>();
    ImageMetadata::Native& own = container->native();
    own = std::move(native);

    TagList tags;
    // Native XMP first, so that it gives the value of a path it shares with
    // converted EXIF or IPTC data.
    convertXmp(own.xmp, tags);
    ExifConverter(own.exif, tags, options).run();
    convertIptc(own.iptc, tags);
    const std::string comment = trimmed(own.comment);
    if (!comment.empty()) {
        auto tag = makeTag(QStringLiteral("File"), QStringLiteral("Comment"), Type::String, qs(comment));
        tag->nativeKeys.append(QLatin1String(nativekeys::comment));
        tags.add(tag, false);
    }
    for (const auto& entry : own.pseudo) {
        const std::string& key = entry.key;
        const size_t dot = key.find('.');
        const size_t lastDot = key.find('.', dot + 1);
        const QString prefix = qs(key.substr(0, dot));
        const QString name = qs(lastDot == std::string::npos ? key.substr(dot + 1) : key.substr(lastDot + 1));
        auto tag = makeTag(prefix, name, Type::String, qs(entry.value));
        tag->nativeKeys.append(qs(key));
        tags.add(tag, false);
    }
    for (const auto& tag : tags.tags())
        container->appendTag(tag);
    return container;
}
