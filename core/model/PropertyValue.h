#pragma once

#include "platform/ImageMetadata.h"
#include "platform/ImageMetadataTag.h"

#include <QVariant>

#include <variant>

// The dynamically typed value a property node stands for: nothing, an image
// metadata container, one metadata tag, or a plain value (QVariantMap for a
// dictionary, QVariantList for an array, anything else a scalar).
class PropertyValue
{
public:
    PropertyValue() = default;
    PropertyValue(ImageMetadataRef container)
        : m_value(std::move(container))
    {
    }
    PropertyValue(ImageMetadataTagRef tag)
        : m_value(std::move(tag))
    {
    }
    PropertyValue(QVariant plain)
    {
        if (plain.isValid())
            m_value = std::move(plain);
    }

    bool isNull() const
    {
        if (std::holds_alternative<std::monostate>(m_value))
            return true;
        if (auto c = container())
            return false;
        if (auto t = tag())
            return false;
        return !std::holds_alternative<QVariant>(m_value);
    }
    ImageMetadataRef container() const
    {
        auto p = std::get_if<ImageMetadataRef>(&m_value);
        return p ? *p : nullptr;
    }
    ImageMetadataTagRef tag() const
    {
        auto p = std::get_if<ImageMetadataTagRef>(&m_value);
        return p ? *p : nullptr;
    }
    bool isPlain() const { return std::holds_alternative<QVariant>(m_value); }
    QVariant plain() const
    {
        auto p = std::get_if<QVariant>(&m_value);
        return p ? *p : QVariant();
    }

private:
    std::variant<std::monostate, ImageMetadataRef, ImageMetadataTagRef, QVariant> m_value;
};
