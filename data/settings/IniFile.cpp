#include "data/settings/IniFile.h"

#include "data/Error.h"
#include "data/platform/StopSignals.h"
#include "data/platform/TextConverter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringTokenizer>

namespace vetrana {

namespace {

// A byte-order mark names the encoding, as Windows reads such files: Notepad's "Unicode" is
// UTF-16 little-endian with FF FE, its big-endian variant FE FF, its "UTF-8" EF BB BF. Files
// without one are in Windows' Central European code page unless they are valid UTF-8.
QString decode(QByteArray bytes)
{
    static const QByteArray utf16LittleEndian("\xFF\xFE");
    static const QByteArray utf16BigEndian("\xFE\xFF");
    if (bytes.startsWith(utf16LittleEndian))
        return QStringDecoder(QStringConverter::Utf16LE)(bytes.mid(utf16LittleEndian.size()));
    if (bytes.startsWith(utf16BigEndian))
        return QStringDecoder(QStringConverter::Utf16BE)(bytes.mid(utf16BigEndian.size()));
    static const QByteArray bom("\xEF\xBB\xBF");
    if (bytes.startsWith(bom))
        bytes.remove(0, bom.size());
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return TextConverter("windows-1250").decode(bytes);
}

QStringView unquoted(QStringView value)
{
    if (value.size() >= 2 && value.front() == value.back()
        && (value.front() == u'"' || value.front() == u'\''))
        return value.mid(1, value.size() - 2);
    return value;
}

// Cuts after the first `count` characters, never inside a surrogate pair.
QStringView firstCharacters(QStringView text, qsizetype count)
{
    qsizetype end = 0;
    for (qsizetype kept = 0; end < text.size() && kept < count; ++kept)
        end += text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
    return text.left(end);
}

Error tooLarge(const QString &path)
{
    return Error(QStringLiteral("%1: a fájl nagyobb %2 MiB-nál, nem beállítási fájl")
                     .arg(QDir::toNativeSeparators(path))
                     .arg(IniFile::MaxFileSize / (1024 * 1024)));
}

} // namespace

IniFile IniFile::read(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    // A folder, a pipe or a device is no settings file; opening a pipe would wait for a writer.
    if (!info.isFile())
        throw Error(QStringLiteral("%1: nem közönséges fájl").arg(QDir::toNativeSeparators(path)));
    if (info.size() > MaxFileSize)
        throw tooLarge(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("%1 nem nyitható meg: %2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    // One byte more than allowed tells a file that grew since it was looked at.
    const QByteArray bytes = file.read(MaxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("%1 nem olvasható: %2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    if (bytes.size() > MaxFileSize)
        throw tooLarge(path);
    return fromBytes(bytes);
}

IniFile IniFile::fromBytes(QByteArray bytes)
{
    return parse(decode(std::move(bytes)));
}

IniFile IniFile::parse(QString text)
{
    IniFile ini;
    ini.m_text = std::move(text);
    // Names match as QString::compare with Qt::CaseInsensitive matches them: code point by code
    // point, each case-folded. Folding keeps every code point's length, so a name's folded
    // form stands in the folded text where the name stands in the text.
    ini.m_folded = ini.m_text.toCaseFolded();
    const auto folded = [&ini](QStringView name) {
        return QStringView(ini.m_folded).mid(name.data() - ini.m_text.constData(), name.size());
    };
    // The section whose keys are being read, or -1 before the first and in a repeated one.
    qsizetype current = -1;
    qsizetype lines = 0;
    for (const QStringView rawLine : QStringTokenizer(ini.m_text, u'\n')) {
        // A large file takes a while: a stop signal ends its reading.
        if (++lines % 4096 == 0 && stopSignalReceived())
            throw Error(QStringLiteral("A beállítási fájl olvasása megszakítva (%1)")
                            .arg(stopSignalName(stopSignalReceived())));
        const QStringView line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            const QStringView name = line.mid(1, close < 0 ? line.size() - 1 : close - 1).trimmed();
            // One look-up finds the name or makes its place: 0 there means a new name.
            qsizetype &place = ini.m_sectionIndex[folded(name)];
            current = -1;
            if (place == 0) {
                current = ini.m_sections.size();
                place = current + 1;
                ini.m_sections.append({name, ini.m_entries.size(), 0});
            }
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (current < 0 || equals < 0)
            continue;
        const QStringView key = line.left(equals).trimmed();
        qsizetype &place = ini.m_entryIndex[{current, folded(key)}];
        if (place != 0)
            continue;
        place = ini.m_entries.size() + 1;
        const QStringView value
            = firstCharacters(unquoted(line.mid(equals + 1).trimmed()), MaxValueLength);
        ini.m_entries.append({key, value, value.contains(QChar(0))});
        ++ini.m_sections[current].entryCount;
    }
    return ini;
}

QString IniFile::value(const QString &sectionName, const QString &key) const
{
    const qsizetype found = sectionIndex(sectionName);
    const Entry *e = found < 0 ? nullptr : entry(found, key);
    if (e && e->holdsNul)
        throw Error(QStringLiteral("[%1] %2: NUL karakter az értékben")
                        .arg(m_sections.at(found).name, e->key));
    return e ? e->value.toString() : QString();
}

QStringList IniFile::sectionNames() const
{
    QStringList names;
    for (const Section &s : m_sections)
        names.append(s.name.toString());
    return names;
}

QStringList IniFile::keysOf(const QString &sectionName) const
{
    QStringList keys;
    const qsizetype found = sectionIndex(sectionName);
    if (found < 0)
        return keys;
    const Section &s = m_sections.at(found);
    for (qsizetype i = s.firstEntry; i < s.firstEntry + s.entryCount; ++i)
        keys.append(m_entries.at(i).key.toString());
    return keys;
}

qsizetype IniFile::sectionIndex(const QString &name) const
{
    return m_sectionIndex.value(name.toCaseFolded()) - 1;
}

const IniFile::Entry *IniFile::entry(qsizetype section, const QString &key) const
{
    const QString lookup = key.toCaseFolded();
    const qsizetype place = m_entryIndex.value({section, lookup});
    return place == 0 ? nullptr : &m_entries.at(place - 1);
}

} // namespace vetrana
