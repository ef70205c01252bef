#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// Independent views of an image file for cleaning tests: what exiftool
// finds in it, and its decoded pixels through libvips.
namespace testsupport {

using ExifFields = QMap<QString, QString>; // "Group:Name" -> value, as `exiftool -a -G1 -s` shows them

ExifFields exiftoolFields(const QString& path);

QString fieldGroup(const QString& key);
QString fieldName(const QString& key);
// Fields exiftool derives from the file system or from other fields.
bool isDerivedField(const QString& key);
bool isGpsField(const QString& key);
bool isProfileField(const QString& key);
// XMP that names the software or editing history behind a file (toolkit,
// creator tool, history, document and instance ids).
bool isXmpSoftwareTrace(const QString& key);
// What may survive a clear-all: how the picture is laid out and shown.
// `reencoded`: the file went through libvips, whose Exif block carries fixed fields.
bool allowedAfterClearAll(const QString& key, bool reencoded);

// Decoded pixels of every page, compared exactly. For damaged JPEGs no
// decoder reads to the end, their scan data must be unchanged instead.
bool samePixels(const QByteArray& a, const QByteArray& b);

} // namespace testsupport
