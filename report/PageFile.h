#pragma once

#include "report/Page.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace vetrana::PageFile {

// Our own file of produced pages: a versioned little-endian binary that holds every page
// value exactly (doubles bit for bit, colours as 16-bit RGBA, texts as UTF-8). Colours of
// another colour model than RGB are stored as their RGB equivalent.

QByteArray serialize(const std::vector<Page> &pages);
// Reads what serialize wrote, checking every value; throws vetrana::Error with the reason.
std::vector<Page> parse(const QByteArray &bytes);

// Writes through a temporary file renamed into place, so a failed save leaves the old file.
void save(const std::vector<Page> &pages, const QString &path);
std::vector<Page> load(const QString &path);

} // namespace vetrana::PageFile
