#pragma once

#include <QString>

// Erases the whole XMP packet of the file at `path` in place with the XMP
// toolkit: first through a format handler, else by packet scanning. True when
// an emptied packet was written back. Never throws; logs nothing.
bool eraseAllXMP(const QString& path);
