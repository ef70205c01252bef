/*
 * Turns Exiv2's Exif data into metadata tags named in XMP style and adds them to one tag list. The
 * constructor indexes each datum by key; run() walks the data in order, gathers all maker-note
 * groups into one structure tag and the Thumbnail group into another (unless IFD1 is a page),
 * skips file-structure keys and hands every other datum to convert(). convert() folds partner
 * values (sub-seconds, time-zone offsets, GPS refs, the GPS date) into the tag of the value they
 * belong to, and lists in nativeKeys every Exif key a tag drew on. A few keys take Exiv2's own
 * conversion, remembered across calls under a mutex.
 */
#include "platform/private/ExifPropertyConverter.h"

#include "diagnostics/Logger.h"
#include "platform/private/XmpPropertyConverter.h"

#include <QString>

#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <unordered_set>

namespace {

using List = ImageMetadataTagList;
using TagRef = ImageMetadataTagRef;
using Type = ImageMetadataTag::Type;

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

// Photo-group tag names that convert() gives the prefix "exifEX" instead of "exif".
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

// The sub-second and offset tags that xmpDate() joins to one date tag; the C strings are compared
// against std::string keys.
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

// Undefined and byte-typed values, which exifText() summarises when longer than 64 bytes.
bool isBinary(const Exiv2::Exifdatum& datum)
{
    const Exiv2::TypeId type = datum.typeId();
    return type == Exiv2::undefined || type == Exiv2::unsignedByte || type == Exiv2::signedByte;
}

QString binarySummary(long size)
{
    // Example: a size of 100 gives "(Binary data 100 bytes)".
    return QStringLiteral("(Binary data %1 bytes)").arg(size);
}

// The datum's value as XMP text: rationals as "n/d", numbers in decimal,
// long binary data summarised rather than dumped.
QString exifText(const Exiv2::Exifdatum& datum)
{
    // Comment values go through comment() rather than toString(), and are trimmed like ASCII
    // strings.
    if (auto comment = dynamic_cast<const Exiv2::CommentValue*>(&datum.value()))
        return QString::fromStdString(List::trimmed(comment->comment()));
    if (datum.typeId() == Exiv2::asciiString)
        return QString::fromStdString(List::trimmed(datum.toString()));
    // datum.size() counts bytes; binary values of 64 bytes or fewer are printed as Exiv2 renders
    // them.
    if (isBinary(datum) && datum.size() > 64)
        return binarySummary(datum.size());
    return QString::fromStdString(datum.toString());
}

// "2008:10:22 16:28:39" -> "2008-10-22T16:28:39", with sub-seconds and a
// time-zone offset when given.
QString xmpDate(const std::string& exifDate, const std::string& subSec, const std::string& offset)
{
    const std::string date = List::trimmed(exifDate);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // A date shorter than 19 characters, or one that does not parse into all six numbers, is
    // passed through trimmed but otherwise unchanged.
    if (date.size() < 19 || std::sscanf(date.c_str(), "%4d:%2d:%2d %2d:%2d:%2d", &y, &mo, &d, &h, &mi, &s) != 6)
        return QString::fromStdString(date);
    QString text = QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d", y, mo, d, h, mi, s);
    const std::string sub = List::trimmed(subSec);
    // Sub-seconds are added only when they are all digits: "25" adds ".25", "2 5" adds nothing.
    if (!sub.empty() && sub.find_first_not_of("0123456789") == std::string::npos)
        text += QLatin1Char('.') + QString::fromStdString(sub);
    const std::string zone = List::trimmed(offset);
    // Only a six-character offset with a sign is kept. Example: "2008:10:22 16:28:39", "25" and
    // "+02:00" give "2008-10-22T16:28:39.25+02:00".
    if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-'))
        text += QString::fromStdString(zone);
    return text;
}

// Degrees or hours, minutes and seconds: false unless the datum holds three
// rationals with non-zero denominators.
bool threeParts(const Exiv2::Exifdatum& datum, double (&parts)[3])
{
    // Exactly three components are required; two or four fall back to the plain text.
    if (datum.count() != 3)
        return false;
    for (long i = 0; i < 3; ++i) {
        const Exiv2::Rational r = datum.toRational(i);
        if (r.second == 0)
            return false;
        parts[i] = static_cast<double>(r.first) / static_cast<double>(r.second);
    }
    return true;
}

// XMP coordinate form "DDD,MM.mmmmmmK".
QString xmpCoordinate(const Exiv2::Exifdatum& value, const Exiv2::Exifdatum* ref)
{
    double parts[3];
    if (!threeParts(value, parts))
        return exifText(value);
    // Example: 51/1, 30/1, 36/1 give 51 + 0.5 + 0.01 = 51.51, so 51 degrees and 30.6 minutes;
    // "%.8f" prints "51,30.60000000", the loop trims it to "51,30.6", and a ref of "N" makes
    // "51,30.6N". Whole minutes stop at ".0", as in "51,30.0".
    const double total = parts[0] + parts[1] / 60.0 + parts[2] / 3600.0;
    const int degrees = static_cast<int>(std::floor(total));
    const double minutes = (total - degrees) * 60.0;
    QString text = QString::asprintf("%d,%.8f", degrees, minutes);
    while (text.endsWith(QLatin1Char('0')) && !text.endsWith(QStringLiteral(".0")))
        text.chop(1);
    // Only the ref's first character is appended; with no ref, or an empty one, the coordinate
    // carries no letter.
    const std::string refText = ref ? List::trimmed(ref->toString()) : std::string();
    if (!refText.empty())
        text += QChar::fromLatin1(refText[0]);
    return text;
}

QString gpsTime(const Exiv2::Exifdatum& time, const Exiv2::Exifdatum* date)
{
    double parts[3];
    if (!threeParts(time, parts))
        return exifText(time);
    // Hours and minutes are truncated to whole numbers; seconds are printed with three decimals,
    // then trailing zeros and a bare point are dropped: 12, 5, 7.5 give "12:05:07.5", and 12, 5, 7
    // give "12:05:07".
    QString clock = QString::asprintf("%02d:%02d:", static_cast<int>(parts[0]), static_cast<int>(parts[1]));
    QString seconds = QString::asprintf("%06.3f", parts[2]);
    while (seconds.endsWith(QLatin1Char('0')))
        seconds.chop(1);
    if (seconds.endsWith(QLatin1Char('.')))
        seconds.chop(1);
    clock += seconds;
    // With a date stamp that parses, such as "2020:01:02", the answer is "2020-01-02T12:05:07.5Z";
    // otherwise it is the time alone.
    if (date) {
        int y = 0, mo = 0, d = 0;
        const std::string dateText = List::trimmed(date->toString());
        if (std::sscanf(dateText.c_str(), "%4d:%2d:%2d", &y, &mo, &d) == 3)
            return QString::asprintf("%04d-%02d-%02dT", y, mo, d) + clock + QLatin1Char('Z');
    }
    return clock;
}

// Exiv2 would copy every byte, NULs and control characters included.
QString versionText(const Exiv2::Exifdatum& datum)
{
    QString text;
    // Only printable ASCII without the space (0x21 to 0x7e) is kept: digit bytes pass, while NULs,
    // spaces and control bytes are dropped.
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
    // Text, undefined, comment and byte types count as non-numeric; a numeric value with more than
    // one component becomes an ordered array with one text item per component, so three rationals
    // give three items.
    const bool numeric = type != Exiv2::asciiString && type != Exiv2::undefined && type != Exiv2::comment
        && type != Exiv2::unsignedByte && type != Exiv2::signedByte;
    if (numeric && datum.count() > 1) {
        auto tag = List::makeTag(prefix, name, Type::ArrayOrdered);
        for (long i = 0; i < datum.count(); ++i)
            tag->elements.append(List::makeText(QString::fromStdString(datum.toString(i))));
        return tag;
    }
    // A comment value becomes alternative text with a single "x-default" item.
    if (auto comment = dynamic_cast<const Exiv2::CommentValue*>(&datum.value())) {
        auto tag = List::makeTag(prefix, name, Type::AlternateText);
        auto element = List::makeText(QString::fromStdString(List::trimmed(comment->comment())));
        element->name = QStringLiteral("x-default");
        tag->elements.append(element);
        return tag;
    }
    // Everything else is one string, rendered by exifText().
    return List::makeTag(prefix, name, Type::String, exifText(datum));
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
    // The builder's category, which log filters already name.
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
    // The key, the type id and the value text are joined by newlines, so the same text under
    // another tag or type is remembered separately.
    const std::string memoKey = datum.key() + '\n' + std::to_string(datum.typeId()) + '\n' + value;
    {
        const std::lock_guard lock(mutex);
        // The lock is held only for the lookup and, later, the insert; the conversion itself runs
        // unlocked, so two threads may convert the same value, and emplace then keeps the entry
        // that was stored first.
        if (auto it = known.find(memoKey); it != known.end())
            return it->second;
    }
    Exiv2::XmpData xmp;
    try {
        Exiv2::ExifData one;
        // A one-datum ExifData, so the conversion sees this value alone.
        one.add(datum);
        Exiv2::copyExifToXmp(one, xmp);
    } catch (const std::exception& error) {
        logger().debug(QStringLiteral("Exiv2 cannot convert ") + QString::fromStdString(datum.key())
                       + QStringLiteral(": ") + QString::fromLocal8Bit(error.what()));
        // A failed conversion counts as no conversion, and that empty result is remembered like
        // any other.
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
    // Each property that Exiv2 produced is placed into this tag by XmpPropertyConverter::place().
    auto tag = List::makeTag(prefix, name, Type::Default);
    for (const auto& converted : xmp)
        XmpPropertyConverter::place(*tag, converted);
    return tag;
}

// Maps an Exiv2 group to a tag prefix: Image to tiff, Photo and GPSInfo to exif, Iop to
// InteropIFD, any group starting with SubImage or SubThumb to SubIFD; every other group keeps its
// own name. rfind(x, 0) == 0 is a prefix test.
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
    return QString::fromStdString(group);
}

} // namespace

// m_byKey holds pointers into `exif`, so it must stay alive and unchanged while the converter is
// in use.
ExifPropertyConverter::ExifPropertyConverter(const Exiv2::ExifData& exif, ImageMetadataTagList& out, bool ifd1IsPage)
    : m_exif(exif)
    , m_out(out)
    , m_ifd1IsPage(ifd1IsPage)
{
    for (const auto& datum : exif)
        m_byKey.emplace(datum.key(), &datum);
}

void ExifPropertyConverter::run()
{
    // Tags reach m_out in the order of the data; the maker-note and thumbnail structures are added
    // where their first datum is met.
    for (const auto& datum : m_exif) {
        const std::string key = datum.key();
        const std::string group = datum.groupName();
        if (Exiv2::ExifTags::isMakerGroup(group) || key == "Exif.Photo.MakerNote") {
            // Every maker-group datum, and the MakerNote tag, leads here; only the first call
            // builds the structure.
            addMakerNote();
            continue;
        }
        if (group == "Thumbnail") {
            // When IFD1 is a page, its data is neither reported as a thumbnail nor converted.
            if (!m_ifd1IsPage)
                addThumbnail();
            continue;
        }
        if (group == "MakerNote" || hiddenExifKeys().count(key))
            continue;
        convert(datum, key, group);
    }
}

const Exiv2::Exifdatum* ExifPropertyConverter::find(const char* key) const
{
    auto it = m_byKey.find(key);
    return it == m_byKey.end() ? nullptr : it->second;
}

void ExifPropertyConverter::addTag(const ImageMetadataTagRef& tag, std::initializer_list<const Exiv2::Exifdatum*> data)
{
    // Null partners are skipped, so callers can pass find() results without checking them.
    for (const auto* datum : data) {
        if (datum)
            tag->nativeKeys.append(QString::fromStdString(datum->key()));
    }
    m_out.add(tag, false);
}

void ExifPropertyConverter::convert(const Exiv2::Exifdatum& datum, const std::string& key, const std::string& group)
{
    const QString name = QString::fromStdString(datum.tagName());
    QString prefix = exifPrefix(group);
    if (group == "Photo" && exifExNames().count(datum.tagName()))
        prefix = QStringLiteral("exifEX");

    // Partners folded into another tag are left out when that tag is there.
    for (const auto& [dateKey, partners] : datePartners()) {
        // A sub-second or offset tag is dropped when its date tag exists, since that tag's text
        // already holds it; without the date tag, it is converted on its own further down.
        if ((key == partners.subSec || key == partners.offset) && find(dateKey.c_str()))
            return;
    }
    for (const auto& [valueKey, refKey] : foldedGpsRefs()) {
        if (key == refKey && find(valueKey.c_str()))
            return;
    }
    // The GPS date is folded into the GPS time stamp's text, so it has no tag of its own while the
    // time is present.
    if (key == "Exif.GPSInfo.GPSDateStamp" && find("Exif.GPSInfo.GPSTimeStamp"))
        return;

    if (auto it = datePartners().find(key); it != datePartners().end()) {
        const auto* subSec = find(it->second.subSec);
        const auto* offset = find(it->second.offset);
        const QString text = xmpDate(datum.toString(), subSec ? subSec->toString() : std::string(),
                                     offset ? offset->toString() : std::string());
        addTag(List::makeTag(prefix, name, Type::String, text), {&datum, subSec, offset});
        return;
    }
    if (auto it = foldedGpsRefs().find(key); it != foldedGpsRefs().end()) {
        const auto* ref = find(it->second.c_str());
        addTag(List::makeTag(prefix, name, Type::String, xmpCoordinate(datum, ref)), {&datum, ref});
        return;
    }
    // Paired values and refs each become their own tag, and each lists both keys, whichever of the
    // two is met first.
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
        addTag(List::makeTag(prefix, name, Type::String, gpsTime(datum, date)), {&datum, date});
        return;
    }
    // Version bytes are rebuilt as text by versionText() rather than taken from Exiv2's rendering.
    if (key == "Exif.Photo.ExifVersion" || key == "Exif.Photo.FlashpixVersion"
        || key == "Exif.Iop.InteroperabilityVersion") {
        addTag(List::makeTag(prefix, name, Type::String, versionText(datum)), {&datum});
        return;
    }
    // When Exiv2 produces nothing for one of these keys, the datum falls through to the later
    // branches and, in the end, to valueTag().
    if (exiv2Conversions().count(key)) {
        if (TagRef tag = exiv2Tag(prefix, name, datum)) {
            addTag(tag, {&datum});
            return;
        }
    }
    // The tag-name prefix test picks the XP tags, which are taken as Exiv2's print() renders them.
    if (group == "Image" && datum.tagName().rfind("XP", 0) == 0) {
        // Windows tags: UCS-2 text in a byte array.
        addTag(List::makeTag(prefix, name, Type::String, QString::fromStdString(List::trimmed(datum.print()))),
               {&datum});
        return;
    }
    // The resource block is given the Photoshop prefix and reported only by its size.
    if (key == "Exif.Image.ImageResources") {
        addTag(List::makeTag(QStringLiteral("Photoshop"), name, Type::String, binarySummary(datum.size())), {&datum});
        return;
    }
    // Any other datum becomes a plain value tag.
    addTag(valueTag(prefix, name, datum), {&datum});
}

// All maker-note groups and the MakerNote tag itself make one structure:
// removing a part would let Exiv2 rebuild the maker note from the rest.
void ExifPropertyConverter::addMakerNote()
{
    // Built once per converter; later maker datums met by run() return here.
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
        // The first maker group met becomes the main one: its fields use the bare tag name, while
        // a tag T of a later group G is named "G.T".
        if (mainGroup.empty())
            mainGroup = group;
        // One wildcard per maker group, each listed once.
        const QString groupKey = QStringLiteral("Exif.") + QString::fromStdString(group) + QStringLiteral(".*");
        if (!keys.contains(groupKey))
            keys.append(groupKey);
        const QString fieldName = group == mainGroup
            ? QString::fromStdString(datum.tagName())
            : QString::fromStdString(group) + QLatin1Char('.') + QString::fromStdString(datum.tagName());
        fields.append({fieldName, List::makeText(exifText(datum))});
    }
    // With no maker groups (only the MakerNote tag itself), the structure is named "MakerNote" and
    // has no fields.
    auto tag = List::makeTag(QStringLiteral("MakerNotes"),
                             mainGroup.empty() ? QStringLiteral("MakerNote") : QString::fromStdString(mainGroup),
                             Type::Structure);
    tag->fields = std::move(fields);
    // The keys cover the MakerNote tag, Exiv2's bookkeeping group and every maker group.
    tag->nativeKeys << QStringLiteral("Exif.Photo.MakerNote") << QStringLiteral("Exif.MakerNote.*") << keys;
    m_out.add(tag, false);
}

void ExifPropertyConverter::addThumbnail()
{
    // Built once per converter, like the maker note.
    if (m_thumbnailDone)
        return;
    m_thumbnailDone = true;
    auto tag = List::makeTag(QStringLiteral("IFD1"), QStringLiteral("Thumbnail"), Type::Structure);
    // Every Thumbnail-group datum becomes a text field, in the order of the data.
    for (const auto& datum : m_exif) {
        if (datum.groupName() == "Thumbnail")
            tag->fields.append({QString::fromStdString(datum.tagName()), List::makeText(exifText(datum))});
    }
    tag->nativeKeys << QStringLiteral("Exif.Thumbnail.*");
    m_out.add(tag, false);
}
