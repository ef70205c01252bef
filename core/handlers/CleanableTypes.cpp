/*
 * Keeps one fixed table of cleanable file types, each a MIME type, its lower-case extensions and a
 * family, built on the first call to all() and shared afterwards. extensions() flattens that table
 * once into the list the build accepts: document extensions always, image-family ones only when
 * ImageTypes::writableExtensions() has them. accepts() checks a path's lower-cased suffix against
 * that flattened list, so all three answer from the same table.
 */
#include "handlers/CleanableTypes.h"

#include "platform/ImageTypes.h"

#include <QFileInfo>

namespace {

// Turns Latin-1 literals into a Type, keeping the extensions in the order given.
CleanableTypes::Type type(const char* mimeType, std::initializer_list<const char*> extensions,
                          CleanableTypes::Family family)
{
    CleanableTypes::Type t{QString::fromLatin1(mimeType), {}, family};
    for (const char* extension : extensions)
        t.extensions.append(QString::fromLatin1(extension));
    return t;
}

} // namespace

// The static is built once, on first use; C++ makes that initialization thread-safe, and every
// later call returns the same list.
const QList<CleanableTypes::Type>& CleanableTypes::all()
{
    using F = Family;
    // One line per type; the desktop files in Nixora/resources/desktop list the same.
    static const QList<Type> types = {
        type("image/jpeg", {"jpg", "jpeg", "jpe"}, F::Image),
        type("image/png", {"png"}, F::Image),
        type("image/tiff", {"tif", "tiff"}, F::Image),
        type("image/webp", {"webp"}, F::Image),
        type("image/heic", {"heic"}, F::Image),
        type("image/heif", {"heif"}, F::Image),
        type("image/avif", {"avif"}, F::Image),
        type("image/gif", {"gif"}, F::Image),
        type("image/vnd.adobe.photoshop", {"psd"}, F::Image),
        type("image/jp2", {"jp2"}, F::Image),
        type("image/jxl", {"jxl"}, F::Image),
        // XMP sidecars: the packet is all the file holds.
        type("application/rdf+xml", {"xmp"}, F::Image),
        type("video/mp4", {"mp4"}, F::Image),
        type("video/quicktime", {"mov"}, F::Image),
        type("video/x-m4v", {"m4v"}, F::Image),
        type("video/3gpp", {"3gp"}, F::Image),
        type("audio/mp4", {"m4a"}, F::Image),
        type("audio/x-m4a", {"m4a"}, F::Image),
        type("application/pdf", {"pdf"}, F::Document),
        type("application/vnd.openxmlformats-officedocument.wordprocessingml.document", {"docx"}, F::Document),
        type("application/vnd.ms-word.document.macroEnabled.12", {"docm"}, F::Document),
        type("application/vnd.openxmlformats-officedocument.wordprocessingml.template", {"dotx"}, F::Document),
        type("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", {"xlsx"}, F::Document),
        type("application/vnd.ms-excel.sheet.macroEnabled.12", {"xlsm"}, F::Document),
        type("application/vnd.openxmlformats-officedocument.spreadsheetml.template", {"xltx"}, F::Document),
        type("application/vnd.openxmlformats-officedocument.presentationml.presentation", {"pptx"}, F::Document),
        type("application/vnd.ms-powerpoint.presentation.macroEnabled.12", {"pptm"}, F::Document),
        type("application/vnd.openxmlformats-officedocument.presentationml.template", {"potx"}, F::Document),
        type("application/vnd.oasis.opendocument.text", {"odt"}, F::Document),
        type("application/vnd.oasis.opendocument.spreadsheet", {"ods"}, F::Document),
        type("application/vnd.oasis.opendocument.presentation", {"odp"}, F::Document),
        type("application/vnd.oasis.opendocument.graphics", {"odg"}, F::Document),
        type("application/vnd.oasis.opendocument.text-template", {"ott"}, F::Document),
        type("application/vnd.oasis.opendocument.spreadsheet-template", {"ots"}, F::Document),
        type("application/vnd.oasis.opendocument.presentation-template", {"otp"}, F::Document),
        type("application/vnd.oasis.opendocument.graphics-template", {"otg"}, F::Document),
        type("application/rtf", {"rtf"}, F::Document),
    };
    return types;
}

const QStringList& CleanableTypes::extensions()
{
    // Computed once: writableExtensions() is consulted only on the first call, and its answer is
    // kept for the life of the process.
    static const QStringList list = [] {
        QStringList result;
        // Order follows all(); an extension shared by two types, such as m4a under audio/mp4 and
        // audio/x-m4a, is appended once per type.
        for (const Type& t : all()) {
            for (const QString& extension : t.extensions) {
                // The Image family also covers the video, audio and XMP entries, so those are
                // likewise dropped when the image writer lacks their extension.
                if (t.family != Family::Image || ImageTypes::writableExtensions().contains(extension))
                    result.append(extension);
            }
        }
        return result;
    }();
    return list;
}

bool CleanableTypes::accepts(const QString& path)
{
    // suffix() is the text after the last dot: "Photo.JPG" gives "jpg" and is taken when jpg is
    // listed; a name with no dot gives an empty suffix, which matches nothing.
    return extensions().contains(QFileInfo(path).suffix().toLower());
}
