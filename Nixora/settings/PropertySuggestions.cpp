/*
 * Produces the names offered when a custom property is added. A fixed list of namespaced keys is
 * reduced to the part after the last colon, and any name the caller already lists is dropped. The
 * list is built once, on the first call, and lives for the rest of the program. The result keeps
 * the list's order.
 */
#include "settings/PropertySuggestions.h"

namespace {

// Well-known property keys offered when adding a custom property; only the
// local name after the last ':' is used.
const QStringList& propertySuggestions()
{
    // A function-local static is initialised once and thread-safely, and returning it by reference
    // avoids copying the list on each call.
    static const QStringList keys = {
        QStringLiteral("dc:title"),
        QStringLiteral("dc:creator"),
        QStringLiteral("dc:subject"),
        QStringLiteral("dc:description"),
        QStringLiteral("dc:publisher"),
        QStringLiteral("dc:contributor"),
        QStringLiteral("dc:date"),
        QStringLiteral("dc:type"),
        QStringLiteral("dc:format"),
        QStringLiteral("dc:identifier"),
        QStringLiteral("dc:source"),
        QStringLiteral("dc:language"),
        QStringLiteral("xmp:CreateDate"),
        QStringLiteral("xmp:ModifyDate"),
        QStringLiteral("xmp:MetadataDate"),
        QStringLiteral("xmp:CreatorTool"),
        QStringLiteral("xmpRights:UsageTerms"),
        QStringLiteral("xmpRights:Owner"),
        QStringLiteral("xmpRights:Marked"),
        QStringLiteral("xmpMM:InstanceID"),
        QStringLiteral("xmpMM:OriginalDocumentID"),
        QStringLiteral("xmpMM:DerivedFrom"),
        QStringLiteral("xmpTPg:NPages"),
        QStringLiteral("xmpTPg:MaxPageSize"),
        QStringLiteral("xmpidq:Scheme"),
        QStringLiteral("xmpBJ:JobRef"),
        QStringLiteral("xmpDM:duration"),
        QStringLiteral("pdf:Keywords"),
        QStringLiteral("pdf:Producer"),
        QStringLiteral("photoshop:Headline"),
        QStringLiteral("photoshop:CaptionWriter"),
        QStringLiteral("photoshop:Credit"),
        QStringLiteral("photoshop:Source"),
        QStringLiteral("tiff:Make"),
        QStringLiteral("tiff:Model"),
        QStringLiteral("tiff:Orientation"),
        QStringLiteral("tiff:Artist"),
        QStringLiteral("exif:DateTimeOriginal"),
        QStringLiteral("exif:ExposureTime"),
        QStringLiteral("exif:FNumber"),
        QStringLiteral("exif:ISOSpeedRatings"),
        QStringLiteral("exif:ImageDescription"),
        QStringLiteral("exif:UserComment"),
        QStringLiteral("Iptc4xmpCore:CountryCode"),
        QStringLiteral("Iptc4xmpCore:Location"),
        QStringLiteral("Iptc4xmpCore:CreatorContactInfo"),
        QStringLiteral("iptc:Caption-Abstract"),
        QStringLiteral("Microsoft:XPAuthor"),
        QStringLiteral("Microsoft:XPComment"),
        QStringLiteral("Microsoft:XPKeywords"),
        QStringLiteral("Microsoft:XPSubject"),
        QStringLiteral("Microsoft:XPTitle"),
    };
    return keys;
}

} // namespace

QStringList PropertySuggestions::names(const QStringList& listed)
{
    QStringList names;
    for (const QString& key : propertySuggestions()) {
        // section() with -1 takes the last ':'-separated field, so "xmpRights:UsageTerms" gives
        // "UsageTerms"; a key without ':' would be returned whole.
        const QString name = key.section(QLatin1Char(':'), -1);
        // The match is case-sensitive, so a listed "Title" does not remove "title". Because
        // "dc:source" and "photoshop:Source" differ only in case, both can be offered.
        if (!listed.contains(name, Qt::CaseSensitive))
            names << name;
    }
    return names;
}
