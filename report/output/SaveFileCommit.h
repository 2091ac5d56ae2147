#pragma once

class QSaveFile;

namespace vetrana {

// Puts a QSaveFile's file in place only when every byte reached it. QSaveFile's commit()
// alone puts the file in place even when writing its last buffered bytes fails (a full
// disk): an empty or cut file would then stand where the old one was. False, with the
// file's error, when anything failed; the old file then stays as it was.
bool commitWholeFile(QSaveFile &file);

} // namespace vetrana
