#include "platform/private/ImageMetadataBuilder.h"

#include "TestSupport.h"
#include "platform/ImageSource.h"
#include "platform/private/ImageMetadataNative.h"

#include <QDir>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <thread>
#include <type_traits>

// The builder against Exiv2's own EXIF/IPTC -> XMP conversion: for every
// native key Exiv2 converts, the builder's tag for that key shows Exiv2's
// value, except where the builder deliberately keeps a form of its own.

namespace {

using Type = ImageMetadataTag::Type;

// Keys whose tag keeps the builder's own value, and why.
const std::map<std::string, const char*>& ownConversions()
{
    static const std::map<std::string, const char*> keys = {
        {"Exif.Image.DateTime", "Exiv2 ignores OffsetTime and drops dates it cannot parse"},
        {"Exif.Photo.DateTimeOriginal", "Exiv2 ignores OffsetTimeOriginal and drops dates it cannot parse"},
        {"Exif.Photo.DateTimeDigitized", "Exiv2 ignores OffsetTimeDigitized and drops dates it cannot parse"},
        {"Exif.GPSInfo.GPSLatitude", "Exiv2 pads the minutes to 7 decimals; ours keeps 8, trailing zeros dropped"},
        {"Exif.GPSInfo.GPSLongitude", "as GPSLatitude"},
        {"Exif.GPSInfo.GPSDestLatitude", "as GPSLatitude"},
        {"Exif.GPSInfo.GPSDestLongitude", "as GPSLatitude"},
        {"Exif.GPSInfo.GPSTimeStamp", "Exiv2 writes nanoseconds and no zone; the time is UTC"},
        // Not listed, as the test images have none: a repeated IPTC dataset
        // whose XMP counterpart is one value or a language alternative.
        // Exiv2 keeps the first; the tag shows the last, or every one.
    };
    return keys;
}

std::string chopPadding(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

// One line for a tag's value. Two differences of form are levelled: Exiv2
// keeps Exif padding that the builder trims, and it makes a one-element
// array (or an x-default-only alternative) where the XMP schema asks for
// one, where the builder shows the value itself.
std::string render(const ImageMetadataTag& tag)
{
    switch (tag.type) {
    case Type::Structure: {
        std::string out = "{";
        for (const auto& [name, field] : tag.fields)
            out += name.toStdString() + "=" + render(*field) + ";";
        return out + "}";
    }
    case Type::ArrayUnordered:
    case Type::ArrayOrdered:
    case Type::ArrayAlternate:
    case Type::AlternateText: {
        if (tag.elements.size() == 1
            && (tag.elements[0]->name.isEmpty() || tag.elements[0]->name == QLatin1String("x-default")))
            return render(*tag.elements[0]);
        std::string out = "[";
        for (const auto& element : tag.elements)
            out += element->name.toStdString() + ":" + render(*element) + "|";
        return out + "]";
    }
    default:
        return chopPadding(tag.text.toStdString());
    }
}

std::string spaced(const ImageMetadataTag& tag)
{
    QStringList texts;
    for (const auto& element : tag.elements)
        texts.append(element->text);
    return tag.elements.size() > 1 ? texts.join(QLatin1Char(' ')).toStdString() : std::string();
}

std::set<std::string> topLevelKeys(const Exiv2::XmpData& xmp)
{
    std::set<std::string> keys;
    for (const auto& datum : xmp) {
        const std::string key = datum.key();
        keys.insert(key.substr(0, key.find_first_of("[/", key.find('.', 4) + 1)));
    }
    return keys;
}

// Exiv2's value of one top-level XMP key, shown the way the builder shows XMP.
std::string exiv2Value(const Exiv2::XmpData& converted, const std::string& topKey)
{
    ImageMetadata::Native native;
    for (const auto& datum : converted) {
        const std::string key = datum.key();
        if (key == topKey || key.rfind(topKey + "/", 0) == 0 || key.rfind(topKey + "[", 0) == 0)
            native.xmp.add(datum);
    }
    auto container = ImageMetadataBuilder::build(std::move(native), {});
    return container->tags().size() == 1 ? render(*container->tags().front()) : "?";
}

// The tag a native key leads (a partner such as a Ref comes after it).
const ImageMetadataTag* tagOf(const ImageMetadata& container, const std::string& nativeKey)
{
    for (const auto& tag : container.tags()) {
        if (!tag->nativeKeys.isEmpty() && tag->nativeKeys.front() == QString::fromStdString(nativeKey))
            return tag.get();
    }
    return nullptr;
}

bool holdsNativeXmp(const ImageMetadataTag& tag)
{
    for (const QString& key : tag.nativeKeys) {
        if (key.startsWith(QLatin1String("Xmp.")))
            return true;
    }
    return false;
}

// Compares every key of `container` that Exiv2 converts; answers how many
// were compared.
int compareWithExiv2(const ImageMetadata& container, const std::string& label)
{
    const ImageMetadata::Native& native = container.native();
    const auto exifToXmp = [](const Exiv2::ExifData& exif, Exiv2::XmpData& xmp) { Exiv2::copyExifToXmp(exif, xmp); };
    const auto iptcToXmp = [](const Exiv2::IptcData& iptc, Exiv2::XmpData& xmp) { Exiv2::copyIptcToXmp(iptc, xmp); };
    Exiv2::XmpData exifConverted;
    Exiv2::XmpData iptcConverted;
    exifToXmp(native.exif, exifConverted);
    iptcToXmp(native.iptc, iptcConverted);

    // Which XMP keys each native key turns into, asked of Exiv2 one key at a
    // time; the values come from the whole conversion (partners included).
    std::map<std::string, std::set<std::string>> targets;
    const auto addTargets = [&targets](const auto& data, const auto& convert) {
        for (const auto& datum : data) {
            std::remove_cvref_t<decltype(data)> one;
            one.add(datum);
            Exiv2::XmpData xmp;
            convert(one, xmp);
            targets[datum.key()].merge(topLevelKeys(xmp));
        }
    };
    addTargets(native.exif, exifToXmp);
    addTargets(native.iptc, iptcToXmp);

    int compared = 0;
    for (const auto& [key, xmpKeys] : targets) {
        if (xmpKeys.empty() || ownConversions().count(key))
            continue;
        const ImageMetadataTag* tag = tagOf(container, key);
        if (!tag || holdsNativeXmp(*tag))
            continue;
        for (const std::string& xmpKey : xmpKeys) {
            const auto& converted = key.rfind("Iptc.", 0) == 0 ? iptcConverted : exifConverted;
            const std::string theirs = exiv2Value(converted, xmpKey);
            // Exiv2 puts a list of numbers into a single array element
            // ("8 8 8"); the builder gives each number an element.
            const std::string ours = spaced(*tag) == theirs ? theirs : render(*tag);
            EXPECT_EQ(ours, theirs) << label << ": " << key << " -> " << xmpKey;
            ++compared;
        }
    }
    return compared;
}

TEST(ImageMetadataBuilder, AgreesWithExiv2OnTheTestImages)
{
    int compared = 0;
    const QDir folder(testsupport::dataPath(QStringLiteral("images")));
    for (const QString& name : folder.entryList(QDir::Files)) {
        auto source = ImageSource::open(folder.filePath(name));
        if (!source)
            continue;
        for (int i = 0; i < source->count(); ++i) {
            if (auto container = source->metadataAtIndex(i))
                compared += compareWithExiv2(*container, name.toStdString() + "#" + std::to_string(i));
        }
    }
    // Real camera data went through the comparison, not just a handful of keys.
    EXPECT_GT(compared, 100);
}

// Values the test images lack: every Flash bit, versions, padding, a
// one-value list, IPTC text.
TEST(ImageMetadataBuilder, AgreesWithExiv2OnHandMadeValues)
{
    ImageMetadata::Native native;
    native.exif["Exif.Image.Make"] = "Maker  ";
    native.exif["Exif.Image.Artist"] = "Jane Roe";
    native.exif["Exif.Image.BitsPerSample"] = uint16_t(8);
    native.exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(200);
    native.exif["Exif.Photo.Flash"] = uint16_t(0x5f);
    native.exif["Exif.Photo.ExposureTime"] = Exiv2::Rational(1, 250);
    native.exif["Exif.Photo.UserComment"] = "charset=Ascii A comment  ";
    native.exif["Exif.Photo.ExifVersion"].setValue("48 50 51 50");
    native.exif["Exif.GPSInfo.GPSVersionID"].setValue("2 3 0 0");
    native.exif["Exif.GPSInfo.GPSAltitude"] = Exiv2::Rational(1234, 10);
    native.exif["Exif.GPSInfo.GPSAltitudeRef"].setValue("1");
    native.iptc["Iptc.Application2.Headline"] = "A headline";
    native.iptc["Iptc.Application2.Keywords"] = "one";
    Exiv2::StringValue second("two");
    native.iptc.add(Exiv2::IptcKey("Iptc.Application2.Keywords"), &second);
    native.iptc["Iptc.Application2.Caption"] = "Caption";
    auto container = ImageMetadataBuilder::build(std::move(native), {});
    EXPECT_GE(compareWithExiv2(*container, "hand-made"), 12);
}

// Builds on several threads share Exiv2's remembered conversions.
TEST(ImageMetadataBuilder, ConcurrentBuildsShowTheirOwnValues)
{
    std::vector<std::thread> threads;
    std::atomic<int> wrong = 0;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &wrong] {
            for (uint16_t flash = 0; flash < 64; ++flash) {
                ImageMetadata::Native native;
                native.exif["Exif.Photo.Flash"] = static_cast<uint16_t>(flash ^ t);
                auto container = ImageMetadataBuilder::build(std::move(native), {});
                const ImageMetadataTag* tag = tagOf(*container, "Exif.Photo.Flash");
                const bool fired = (flash ^ t) & 1;
                if (!tag || tag->fields.size() != 5
                    || tag->fields[0].second->text != (fired ? QLatin1String("True") : QLatin1String("False")))
                    ++wrong;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

// Exiv2 copies version bytes as they are; a version shows only its text.
TEST(ImageMetadataBuilder, VersionsShowOnlyTheirText)
{
    ImageMetadata::Native native;
    native.exif["Exif.Photo.ExifVersion"].setValue("48 50 0 0");
    native.exif["Exif.Iop.InteroperabilityVersion"].setValue("27 91 48 49");
    auto container = ImageMetadataBuilder::build(std::move(native), {});
    const ImageMetadataTag* exif = tagOf(*container, "Exif.Photo.ExifVersion");
    const ImageMetadataTag* interop = tagOf(*container, "Exif.Iop.InteroperabilityVersion");
    ASSERT_TRUE(exif && interop);
    EXPECT_EQ(exif->text, QStringLiteral("02"));
    EXPECT_EQ(interop->text, QStringLiteral("[01"));
}

} // namespace
