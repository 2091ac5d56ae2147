#include "data/settings/IniFile.h"

#include "data/Error.h"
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

QString unquoted(const QString &value)
{
    if (value.size() >= 2 && value.front() == value.back()
        && (value.front() == u'"' || value.front() == u'\''))
        return value.mid(1, value.size() - 2);
    return value;
}

// Cuts after the first `count` characters, never inside a surrogate pair.
QString firstCharacters(const QString &text, qsizetype count)
{
    qsizetype end = 0;
    for (qsizetype kept = 0; end < text.size() && kept < count; ++kept)
        end += text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
    return text.left(end);
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniFile IniFile::read(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    // A folder, a pipe or a device is no settings file; opening a pipe would wait for a writer.
    if (!info.isFile())
        throw Error(QStringLiteral("Cannot read %1: not a regular file")
                        .arg(QDir::toNativeSeparators(path)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot open %1: %2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Cannot read %1: %2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    return fromBytes(bytes);
}

IniFile IniFile::fromBytes(QByteArray bytes)
{
    return parse(decode(std::move(bytes)));
}

IniFile IniFile::parse(const QString &text)
{
    IniFile ini;
    Section *current = nullptr;
    for (const QStringView rawLine : QStringTokenizer(text, u'\n')) {
        const QString line = rawLine.trimmed().toString();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            current = nullptr;
            if (!ini.section(name)) {
                ini.m_sections.append({name, {}});
                current = &ini.m_sections.back();
            }
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!current || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (entry(*current, key))
            continue;
        const QString value
            = firstCharacters(unquoted(line.mid(equals + 1).trimmed()), MaxValueLength);
        current->entries.append({key, value, value.contains(QChar(0))});
    }
    return ini;
}

QString IniFile::value(const QString &sectionName, const QString &key) const
{
    const Section *found = section(sectionName);
    const Entry *e = found ? entry(*found, key) : nullptr;
    if (e && e->holdsNul)
        throw Error(
            QStringLiteral("[%1] %2: NUL character inside the value").arg(found->name, e->key));
    return e ? e->value : QString();
}

QStringList IniFile::sectionNames() const
{
    QStringList names;
    for (const Section &s : m_sections)
        names.append(s.name);
    return names;
}

QStringList IniFile::keysOf(const QString &sectionName) const
{
    QStringList keys;
    if (const Section *found = section(sectionName))
        for (const Entry &e : found->entries)
            keys.append(e.key);
    return keys;
}

const IniFile::Section *IniFile::section(const QString &name) const
{
    for (const Section &s : m_sections)
        if (sameName(s.name, name))
            return &s;
    return nullptr;
}

const IniFile::Entry *IniFile::entry(const Section &section, const QString &key)
{
    for (const Entry &e : section.entries)
        if (sameName(e.key, key))
            return &e;
    return nullptr;
}

} // namespace vetrana
