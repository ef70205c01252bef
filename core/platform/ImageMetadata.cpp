#include "platform/ImageMetadata.h"

struct ImageMetadata::Native
{
};

ImageMetadata::ImageMetadata()
    : m_native(std::make_unique<Native>())
{
}

ImageMetadata::~ImageMetadata() = default;

const QList<ImageMetadataTagRef>& ImageMetadata::tags() const
{
    return m_tags;
}

bool ImageMetadata::isEmpty() const
{
    return m_tags.isEmpty();
}

std::shared_ptr<ImageMetadata> ImageMetadata::mutableCopy() const
{
    auto copy = std::make_shared<ImageMetadata>();
    copy->m_tags = m_tags;
    return copy;
}

void ImageMetadata::removeTagWithPath(const QString& path)
{
    m_tags.removeIf([&](const ImageMetadataTagRef& tag) { return tag->prefix + QLatin1Char(':') + tag->name == path; });
}

ImageMetadata::Native& ImageMetadata::native()
{
    return *m_native;
}

const ImageMetadata::Native& ImageMetadata::native() const
{
    return *m_native;
}

void ImageMetadata::appendTag(ImageMetadataTagRef tag)
{
    m_tags.append(std::move(tag));
}
