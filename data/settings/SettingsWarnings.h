#pragma once

#include <QStringList>

namespace vetrana {

class IniFile;

// Mistakes in a settings file that reading by its rules passes over in silence, so that a
// database drops out of the report unnoticed: a section whose name looks like a database
// section but is none ("DataBase 2", "Database7", "Adatbazis1"), a key that no database section
// knows ("Adatbazis=" for "Database="), a file with no database section at all. One Hungarian
// line each, in the file's order.
QStringList settingsWarnings(const IniFile &ini);

} // namespace vetrana
