/*
 * Builds the XMP packets the writer stores. Fingerprint properties are erased from Exiv2's XMP
 * data. The rest is serialised compactly without Exiv2's wrapper, stripped of the toolkit
 * attribute and wrapped in fixed begin and end markers.
 */
#include "platform/private/XmpPackets.h"
#include "platform/private/NativeEdits.h"

#include <QRegularExpression>

#include <string>

namespace {

const QByteArray kPacketBegin = QByteArrayLiteral(
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n");
const QByteArray kPacketEnd = QByteArrayLiteral("<?xpacket end=\"w\"?>");

const char* const kFingerprintKeys[] = {
    "Xmp.xmp.CreatorTool",          "Xmp.tiff.Software",     "Xmp.xmpMM.History",
    "Xmp.xmpMM.DerivedFrom",        "Xmp.xmpMM.Ingredients", "Xmp.xmpMM.Pantry",
    "Xmp.xmpMM.Manifest",           "Xmp.xmpMM.DocumentID",  "Xmp.xmpMM.InstanceID",
    "Xmp.xmpMM.OriginalDocumentID", "Xmp.photoshop.History",
};

// The key itself or an item or field below it.
bool isFingerprint(const std::string& key)
{
    for (const char* fingerprint : kFingerprintKeys) {
        const std::string name(fingerprint);
        // A prefix match bounded by the end, '[' or '/'. "Xmp.xmpMM.History[1]/stEvt:action"
        // matches Xmp.xmpMM.History; "Xmp.xmpMM.HistoryX" does not.
        if (key.rfind(name, 0) == 0
            && (key.size() == name.size() || key[name.size()] == '[' || key[name.size()] == '/'))
            return true;
    }
    return false;
}

QByteArray withoutToolkit(QByteArray packet)
{
    // Removes the attribute with its leading whitespace, in either quote style, wherever it
    // appears in the packet.
    static const QRegularExpression toolkit(QStringLiteral("\\s+x:xmptk\\s*=\\s*(\"[^\"]*\"|'[^']*')"));
    return QString::fromUtf8(packet).remove(toolkit).toUtf8();
}

} // namespace

void XmpPackets::dropFingerprints(Exiv2::XmpData& xmp)
{
    NativeEdits::eraseIf(xmp, [](const Exiv2::Xmpdatum& datum) { return isFingerprint(datum.key()); });
}

QByteArray XmpPackets::encode(const Exiv2::XmpData& xmp)
{
    if (xmp.empty())
        return {};
    // Wrapped here: the toolkit's wrapper adds 2 KB of padding for editing in place, which nobody does here.
    std::string packet;
    if (Exiv2::XmpParser::encode(packet, xmp, Exiv2::XmpParser::useCompactFormat | Exiv2::XmpParser::omitPacketWrapper)
        != 0)
        return {};
    // Trimmed and followed by one newline, so the body sits between the markers the same way
    // whatever whitespace the serialiser left.
    return kPacketBegin + withoutToolkit(QByteArray::fromStdString(packet)).trimmed() + "\n" + kPacketEnd;
}

QByteArray XmpPackets::emptyPacket()
{
    return kPacketBegin
        + QByteArrayLiteral("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                            " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/>\n"
                            "</x:xmpmeta>\n")
        + kPacketEnd;
}
