#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

// Small previews of files through libvips. Thread-safe.
class Thumbnailer
{
public:
    static constexpr int kSidePixels = 60;

    // A PNG that fits in kSidePixels x kSidePixels; none when the file cannot
    // be decoded or the work takes longer than `limit`.
    static std::optional<QByteArray> pngThumbnail(const QString& path,
                                                  std::chrono::milliseconds limit = std::chrono::seconds(3));
};
