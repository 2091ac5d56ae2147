#pragma once

#include "report/pages/PageStore.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace vetrana::PageFile {

// Our own file of produced pages: a versioned little-endian binary that holds every page
// value exactly (doubles bit for bit, colours as 16-bit RGBA, texts as UTF-8). Colours of
// another colour model than RGB are stored as their RGB equivalent.

QByteArray serialize(const PageStore &pages);
// Reads what serialize wrote, checking every value; throws vetrana::Error with the reason.
PageStore parse(const QByteArray &bytes);

// Writes through a temporary file renamed into place, so a failed save leaves the old file.
void save(const PageStore &pages, const QString &path);
PageStore load(const QString &path);

} // namespace vetrana::PageFile
