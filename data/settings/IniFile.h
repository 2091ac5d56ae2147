#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vetrana {

// A settings file read by the Windows private-profile rules: section and key names match in
// any letter case, blanks around a value are dropped, a value in a pair of single or double
// quotes loses them, and at most MaxValueLength characters of a value are kept. The first
// section of a name and the first key of a name in it win; ";" starts a comment line.
class IniFile
{
public:
    static constexpr qsizetype MaxValueLength = 2047;

    // Reads the whole file at once. A file that exists but cannot be read throws Error;
    // a missing file reads as an empty one.
    static IniFile read(const QString &path);
    // The settings in a file's bytes.
    static IniFile fromBytes(QByteArray bytes);

    // The value of key in section, or the empty text when either is missing. A value with a NUL
    // character in it throws Error: read by the rules above it would end there, silently cut
    // short.
    QString value(const QString &section, const QString &key) const;
    // The names as written, first of each name only, in the file's order.
    QStringList sectionNames() const;
    QStringList keysOf(const QString &section) const;

private:
    struct Entry
    {
        QString key;
        QString value;
        bool holdsNul;
    };
    struct Section
    {
        QString name;
        QList<Entry> entries;
    };

    static IniFile parse(const QString &text);
    const Section *section(const QString &name) const;
    static const Entry *entry(const Section &section, const QString &key);

    QList<Section> m_sections;
};

} // namespace vetrana
