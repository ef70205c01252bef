#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Reads and removes the metadata of MP4-family files (MP4, MOV, M4V, M4A,
// 3GP) without touching a media sample: the user-data boxes of the movie and
// its tracks, the item lists of `meta` boxes (iTunes and QuickTime keys), XMP
// `uuid` boxes, and the creation and modification times of the movie, track
// and media headers, which are set to zero.
//
// Media data never moves: when `moov` precedes media data it keeps its size,
// the room of what went filled by a zeroed `free` box at its end, and a
// removed top-level box in front of media data becomes a zeroed `free` box
// of its size; the chunk offsets stay valid as they are.
//
// Strict on purpose: every size is checked against its parent, fragmented
// movies are refused (their fragments may carry metadata of their own), and
// the result is parsed again and compared with the input (same media boxes at
// the same offsets, same sample tables) before it is answered.
// Bytes in, bytes out; no file is touched and nothing throws.
class Mp4BoxRewriter
{
public:
    struct Item
    {
        // Stable for the same bytes; no dots.
        QString id;
        // The readable name, as the image properties name theirs ("Make", "GPSCoordinates").
        QString name;
        QString value;
        bool location = false;
        bool xmp = false;
    };

    struct Listing
    {
        // None when the structure cannot be walked.
        std::optional<std::vector<Item>> items;
        QString reason;
    };

    struct Options
    {
        // Every item, the user-data and `meta` boxes whole, XMP, and the times.
        bool removeAll = false;
        bool removeXmp = false;
        bool removeLocation = false;
        // Items by id.
        QSet<QString> removeIds;
    };

    struct Result
    {
        // The new file (the input itself when nothing matched), or none when refused.
        std::optional<QByteArray> bytes;
        // Why it was refused; never holds a metadata value.
        QString reason;
        // Readable names of what was removed, each once.
        QStringList removed;
    };

    // Whether `bytes` are an ISO base media or QuickTime movie (not a HEIF,
    // AVIF, JPEG XL or camera raw file, which share the box structure).
    static bool isMp4Family(const QByteArray& bytes);
    // A MIME type for the family member ("video/mp4", "video/quicktime", "audio/mp4", "video/3gpp").
    static QString mimeType(const QByteArray& bytes);

    static Listing read(const QByteArray& bytes);
    // The entry point, also for fuzzing.
    static Result rewrite(const QByteArray& bytes, const Options& options);
};
