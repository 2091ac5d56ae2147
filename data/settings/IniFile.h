#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace vetrana {

// A settings file read by the Windows private-profile rules: section and key names match in
// any letter case, blanks around a value are dropped, a value in a pair of single or double
// quotes loses them, and at most MaxValueLength characters of a value are kept. The first
// section of a name and the first key of a name in it win; ";" starts a comment line.
// Names are looked up by their case-folded form, so a file reads in time linear in its size.
class IniFile
{
public:
    static constexpr qsizetype MaxValueLength = 2047;
    // Six sections of six keys need a few kilobytes; a file this large is no settings file.
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

    // Reads the whole file at once. A file that exists but cannot be read, or is larger than
    // MaxFileSize, throws Error naming it; a missing file reads as an empty one. A stop signal
    // (StopSignals.h) during the reading throws Error too.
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
    // Names and values are views into m_text, which the file's settings share when copied.
    struct Entry
    {
        QStringView key;
        QStringView value;
        bool holdsNul;
    };
    // A section's entries follow one another in m_entries: a repeated section adds none.
    struct Section
    {
        QStringView name;
        qsizetype firstEntry;
        qsizetype entryCount;
    };

    static IniFile parse(QString text);
    qsizetype sectionIndex(const QString &name) const;
    const Entry *entry(qsizetype section, const QString &key) const;

    QString m_text;
    // m_text case-folded: the keys of the indexes below point into it.
    QString m_folded;
    QList<Section> m_sections;
    QList<Entry> m_entries;
    // Case-folded section name -> its index in m_sections, plus one.
    QHash<QStringView, qsizetype> m_sectionIndex;
    // (section's index, case-folded key) -> the entry's index in m_entries, plus one.
    QHash<std::pair<qsizetype, QStringView>, qsizetype> m_entryIndex;
};

} // namespace vetrana
