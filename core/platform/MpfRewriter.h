#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// The images of a multi-picture JPEG (CIPA DC-007 "MPF": depth maps, HDR
// gain maps, previews stored after the primary image) and the index that
// finds them, the MP Entry list in the primary's APP2 "MPF" segment.
//
// split() cuts the file into its images by the index; join() puts cleaned
// images back together and rewrites the index's offsets and sizes, which
// are the only bytes of the index that change. Strict on purpose: an index
// that points outside the file, images that overlap or leave gaps between
// them, or an entry list that is cut short refuse the file. Bytes in, bytes
// out; no file is touched and nothing throws.
class MpfRewriter
{
public:
    struct Split
    {
        QByteArray primary; // up to the first secondary image, MPF segment included
        std::vector<QByteArray> secondaries; // in file order
        QByteArray trailing; // bytes after the last image
    };

    // Whether the bytes are a JPEG whose primary image carries an MP index
    // that names more images than the primary (well formed or not).
    static bool hasSecondaryImages(const QByteArray& bytes);
    // None when the file holds no secondary image by its index, or the index
    // does not describe the file; `reason` then says why (never a metadata value).
    static std::optional<Split> split(const QByteArray& bytes, QString* reason = nullptr);
    // The primary (with its MPF segment, possibly moved) followed by the
    // secondaries, the index rewritten to match; none when the primary has
    // no index or the index names another number of images.
    static std::optional<QByteArray> join(const QByteArray& primary, const std::vector<QByteArray>& secondaries,
                                          QString* reason = nullptr);
};
