/*
 * Renders a tag's value as text, recursing into children: arrays as "(a, b)", structures as "{x =
 * 1; y = 2}", anything else as its text. A null child renders as empty text.
 */
#include "platform/ImageMetadataTag.h"

QString ImageMetadataTag::valueDescription() const
{
    if (isArray()) {
        QStringList parts;
        for (const auto& element : elements)
            parts << (element ? element->valueDescription() : QString());
        return QStringLiteral("(") + parts.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    if (type == Type::Structure) {
        QStringList parts;
        for (const auto& [fieldName, field] : fields)
            parts << fieldName + QStringLiteral(" = ") + (field ? field->valueDescription() : QString());
        return QStringLiteral("{") + parts.join(QStringLiteral("; ")) + QStringLiteral("}");
    }
    return text;
}
