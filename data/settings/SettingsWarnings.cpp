/*
 * Goes through the sections of a settings file and collects a warning line for each one that is
 * nearly a database section and for each unknown key in a real one. A cheap text search comes
 * first, then the exact pattern, then the loose one. Sections that match neither pattern are
 * passed over without a word.
 */
#include "data/settings/SettingsWarnings.h"

#include "data/settings/IniFile.h"

#include <QRegularExpression>

namespace vetrana {

namespace {

const QStringList keys
    = {QStringLiteral("Host"), QStringLiteral("Database"), QStringLiteral("Protocol"),
       QStringLiteral("User"), QStringLiteral("Password"), QStringLiteral("Port")};

bool isDatabaseSection(const QString &name)
{
    static const QRegularExpression exact(QStringLiteral("^database[1-6]$"),
                                          QRegularExpression::CaseInsensitiveOption);
    return exact.match(name).hasMatch();
}

// "DataBase" or "Adatbázis" in any spelling, with or without blanks, signs or a number.
bool looksLikeDatabaseSection(const QString &name)
{
    static const QRegularExpression alike(
        QStringLiteral("^\\s*(data[\\s_.-]*base|adatb[aá]zis)[\\s_.#-]*\\d*\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return alike.match(name).hasMatch();
}

// What both patterns above need: a quick look that spares the patterns the other sections of
// a large file.
bool mentionsData(const QString &name)
{
    // Must let through whatever either pattern could match, or a warning is lost. "adatb" is
    // needed beside "data", which "Adatbazis1" does not contain, and it ends before the letter
    // that may be a or á.
    return name.contains(u"data", Qt::CaseInsensitive)
        || name.contains(u"adatb", Qt::CaseInsensitive);
}

// Letter case is ignored here as in IniFile's own look-ups, so "HOST" is read and brings no
// warning.
bool isKnownKey(const QString &key)
{
    return keys.contains(key, Qt::CaseInsensitive);
}

} // namespace

QStringList settingsWarnings(const IniFile &ini)
{
    QStringList warnings;
    bool anyDatabaseSection = false;
    for (const QString &section : ini.sectionNames()) {
        if (!mentionsData(section))
            continue;
        // "Database7" fails the exact pattern but fits the loose one and is reported; "Metadata"
        // fits neither and is skipped. The keys of such sections are not checked.
        if (!isDatabaseSection(section)) {
            if (looksLikeDatabaseSection(section))
                warnings << QStringLiteral("Figyelmeztetés: a [%1] szakasz nem adatbázis-szakasz "
                                           "(DataBase1 ... DataBase6 lehet), kimarad")
                                .arg(section);
            continue;
        }
        anyDatabaseSection = true;
        for (const QString &key : ini.keysOf(section))
            if (!isKnownKey(key))
                warnings << QStringLiteral("Figyelmeztetés: a [%1] szakaszban ismeretlen kulcs: %2 "
                                           "(%3 lehet), kimarad")
                                .arg(section, key, keys.join(QStringLiteral(", ")));
    }
    // Look-alikes do not count: a file with only [Database7] gets two lines, one for the section
    // and this one. An empty file gets this one alone.
    if (!anyDatabaseSection)
        warnings << QStringLiteral("Figyelmeztetés: a beállítási fájlban nincs adatbázis-szakasz "
                                   "(DataBase1 ... DataBase6)");
    return warnings;
}

} // namespace vetrana
