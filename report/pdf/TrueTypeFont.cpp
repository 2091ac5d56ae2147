#include "report/pdf/TrueTypeFont.h"

#include "data/Error.h"

#include <QRawFont>

#include <algorithm>
#include <string_view>

namespace vetrana::pdf {

namespace {

constexpr std::uint32_t tagOf(std::string_view name)
{
    return std::uint32_t(std::uint8_t(name[0])) << 24 | std::uint32_t(std::uint8_t(name[1])) << 16
        | std::uint32_t(std::uint8_t(name[2])) << 8 | std::uint32_t(std::uint8_t(name[3]));
}

// Reads past the end give zero: callers check sizes where a wrong value would matter.
std::uint32_t u16(const QByteArray &data, qsizetype at)
{
    if (at < 0 || at + 2 > data.size())
        return 0;
    return std::uint32_t(std::uint8_t(data.at(at))) << 8 | std::uint8_t(data.at(at + 1));
}

std::int32_t s16(const QByteArray &data, qsizetype at)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(u16(data, at)));
}

std::uint32_t u32(const QByteArray &data, qsizetype at)
{
    return u16(data, at) << 16 | u16(data, at + 2);
}

void put16(QByteArray &data, qsizetype at, std::uint32_t value)
{
    data[at] = static_cast<char>(value >> 8);
    data[at + 1] = static_cast<char>(value);
}

void put32(QByteArray &data, qsizetype at, std::uint32_t value)
{
    put16(data, at, value >> 16);
    put16(data, at + 2, value & 0xffff);
}

void append32(QByteArray &data, std::uint32_t value)
{
    const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    data.append(bytes, 4);
}

void padTo4(QByteArray &data)
{
    while (data.size() % 4 != 0)
        data.append('\0');
}

std::uint32_t checksum(const QByteArray &data)
{
    std::uint32_t sum = 0;
    for (qsizetype at = 0; at < data.size(); at += 4) {
        std::uint32_t word = 0;
        for (int i = 0; i < 4; ++i) {
            const qsizetype byte = at + i;
            word = word << 8 | (byte < data.size() ? std::uint8_t(data[byte]) : 0);
        }
        sum += word;
    }
    return sum;
}

// Composite glyph component flags.
constexpr std::uint32_t argsAreWords = 0x0001;
constexpr std::uint32_t hasScale = 0x0008;
constexpr std::uint32_t moreComponents = 0x0020;
constexpr std::uint32_t hasXYScale = 0x0040;
constexpr std::uint32_t hasTwoByTwo = 0x0080;

constexpr qsizetype headLocaFormat = 50;
constexpr qsizetype headChecksumAdjustment = 8;

} // namespace

TrueTypeFont::TrueTypeFont(const QRawFont &font)
{
    const QByteArray glyf = font.fontTable("glyf");
    const QByteArray loca = font.fontTable("loca");
    if (glyf.isEmpty() && loca.isEmpty())
        return;
    if (const char *fault = read(font, glyf, loca))
        throw damaged(font, fault);
    m_valid = true;
}

Error TrueTypeFont::damaged(const QRawFont &font, const char *table)
{
    // A file damaged in its name table gives no name at all.
    const QString face = (font.familyName() + QLatin1Char(' ') + font.styleName()).trimmed();
    return Error(
        QStringLiteral("A(z) „%1” betűtípus fájlja sérült (%2 tábla), a PDF-be nem "
                       "ágyazható be")
            .arg(face.isEmpty() ? QStringLiteral("névtelen") : face, QLatin1String(table)));
}

// The table found inconsistent, or nullptr.
const char *TrueTypeFont::read(const QRawFont &font, const QByteArray &glyf, const QByteArray &loca)
{
    const QByteArray head = font.fontTable("head");
    const QByteArray hhea = font.fontTable("hhea");
    const QByteArray maxp = font.fontTable("maxp");
    m_glyf = glyf;
    m_loca = loca;
    m_hmtx = font.fontTable("hmtx");
    if (head.size() < 54)
        return "head";
    m_unitsPerEm = static_cast<int>(u16(head, 18));
    const std::uint32_t locaFormat = u16(head, headLocaFormat);
    if (m_unitsPerEm < 16 || m_unitsPerEm > 16384 || locaFormat > 1)
        return "head";
    m_longOffsets = locaFormat == 1;
    // Fields past a table's end read as zero.
    m_glyphCount = static_cast<int>(u16(maxp, 4));
    if (m_glyphCount == 0)
        return "maxp";
    m_longMetrics = static_cast<int>(u16(hhea, 34));
    if (m_longMetrics == 0)
        return "hhea";
    if (m_hmtx.size() < qsizetype(m_longMetrics) * 4)
        return "hmtx";
    if (!outlinesInOrder())
        return "loca";
    m_ascent = s16(hhea, 4);
    m_descent = s16(hhea, 6);
    m_boundingBox
        = QRectF(QPointF(s16(head, 36), s16(head, 38)), QPointF(s16(head, 40), s16(head, 42)));
    m_postScriptName = postScriptNameIn(font.fontTable("name"));
    m_kept.push_back({tagOf("head"), head});
    m_kept.push_back({tagOf("hhea"), hhea});
    m_kept.push_back({tagOf("maxp"), maxp});
    // The hinting programs, which the glyphs' own instructions call.
    for (const char *tag : {"cvt ", "fpgm", "prep"}) {
        const QByteArray table = font.fontTable(tag);
        if (!table.isEmpty())
            m_kept.push_back({tagOf(tag), table});
    }
    return nullptr;
}

// Every glyph's outline lies inside the glyf table, each after the one before.
bool TrueTypeFont::outlinesInOrder() const
{
    if (m_loca.size() < qsizetype(m_glyphCount + 1) * (m_longOffsets ? 4 : 2))
        return false;
    std::uint32_t previous = 0;
    for (int glyph = 0; glyph <= m_glyphCount; ++glyph) {
        const std::uint32_t offset = glyphOffset(glyph);
        if (offset < previous)
            return false;
        previous = offset;
    }
    return previous <= std::uint32_t(m_glyf.size());
}

// Name id 6 as Windows (UTF-16) or Macintosh (Roman) records it. A PostScript name is printable
// ASCII without spaces or delimiters; anything else in the table is not taken.
QByteArray TrueTypeFont::postScriptNameIn(const QByteArray &names)
{
    constexpr std::uint32_t postScriptNameId = 6;
    qsizetype count = u16(names, 2);
    const qsizetype strings = u16(names, 4);
    for (qsizetype record = 6; record + 12 <= names.size() && count-- > 0; record += 12) {
        const std::uint32_t platform = u16(names, record);
        if (u16(names, record + 6) != postScriptNameId || (platform != 1 && platform != 3))
            continue;
        const qsizetype length = u16(names, record + 8);
        const qsizetype at = strings + u16(names, record + 10);
        const int step = platform == 3 ? 2 : 1;
        QByteArray name;
        for (qsizetype i = 0; i + step <= length && at + i + step <= names.size(); i += step) {
            const std::uint32_t c = step == 2 ? u16(names, at + i) : std::uint8_t(names[at + i]);
            if (c <= 0x20 || c >= 0x7f
                || std::string_view("[](){}<>/%#").find(char(c)) != std::string_view::npos)
                return {};
            name.append(static_cast<char>(c));
        }
        return name;
    }
    return {};
}

int TrueTypeFont::advance(std::uint16_t glyph) const
{
    const int metric = std::min<int>(glyph, m_longMetrics - 1);
    return static_cast<int>(u16(m_hmtx, qsizetype(metric) * 4));
}

std::uint32_t TrueTypeFont::glyphOffset(int glyph) const
{
    return m_longOffsets ? u32(m_loca, qsizetype(glyph) * 4)
                         : u16(m_loca, qsizetype(glyph) * 2) * 2;
}

// The glyphs used and every glyph a composite among them is built of.
std::vector<bool> TrueTypeFont::withComponents(const std::vector<bool> &used) const
{
    std::vector<bool> kept(static_cast<std::size_t>(m_glyphCount), false);
    std::vector<int> pending;
    const auto keep = [&](int glyph) {
        if (glyph < m_glyphCount && !kept[static_cast<std::size_t>(glyph)]) {
            kept[static_cast<std::size_t>(glyph)] = true;
            pending.push_back(glyph);
        }
    };
    keep(0);
    for (std::size_t glyph = 0; glyph < used.size(); ++glyph) {
        if (used[glyph])
            keep(static_cast<int>(glyph));
    }
    while (!pending.empty()) {
        const int glyph = pending.back();
        pending.pop_back();
        const qsizetype start = glyphOffset(glyph);
        const qsizetype end = glyphOffset(glyph + 1);
        if (end - start < 10 || s16(m_glyf, start) >= 0)
            continue;
        std::uint32_t flags = moreComponents;
        for (qsizetype at = start + 10; (flags & moreComponents) && at + 4 <= end;) {
            flags = u16(m_glyf, at);
            keep(static_cast<int>(u16(m_glyf, at + 2)));
            at += 4 + ((flags & argsAreWords) ? 4 : 2);
            at += (flags & hasScale) ? 2 : (flags & hasXYScale) ? 4 : (flags & hasTwoByTwo) ? 8 : 0;
        }
    }
    return kept;
}

// The glyf table with the outlines of the kept glyphs only, and its loca (long offsets).
QByteArray TrueTypeFont::subsetGlyphs(const std::vector<bool> &kept, QByteArray &loca) const
{
    QByteArray glyf;
    loca.clear();
    loca.reserve(qsizetype(m_glyphCount + 1) * 4);
    for (int glyph = 0; glyph < m_glyphCount; ++glyph) {
        append32(loca, static_cast<std::uint32_t>(glyf.size()));
        if (!kept[static_cast<std::size_t>(glyph)])
            continue;
        const qsizetype start = glyphOffset(glyph);
        const qsizetype end = glyphOffset(glyph + 1);
        if (end > start) {
            glyf.append(m_glyf.constData() + start, end - start);
            padTo4(glyf);
        }
    }
    append32(loca, static_cast<std::uint32_t>(glyf.size()));
    return glyf;
}

// The hmtx table with the metrics of the glyphs left out as zeros, which compress to
// nothing: the metrics of a face's thousands of glyphs weigh more than a report's outlines.
// A PDF reader takes the advances from the font dictionary's widths.
QByteArray TrueTypeFont::subsetMetrics(const std::vector<bool> &kept) const
{
    QByteArray hmtx = m_hmtx;
    for (int glyph = 0; glyph < m_glyphCount; ++glyph) {
        if (kept[static_cast<std::size_t>(glyph)])
            continue;
        if (glyph < m_longMetrics)
            put32(hmtx, qsizetype(glyph) * 4, 0);
        else if (const qsizetype at = qsizetype(m_longMetrics) * 2 + qsizetype(glyph) * 2;
                 at + 2 <= hmtx.size())
            put16(hmtx, at, 0);
    }
    return hmtx;
}

QByteArray TrueTypeFont::subset(const std::vector<bool> &used) const
{
    std::vector<Table> tables = m_kept;
    QByteArray loca;
    const std::vector<bool> kept = withComponents(used);
    tables.push_back({tagOf("glyf"), subsetGlyphs(kept, loca)});
    tables.push_back({tagOf("loca"), loca});
    tables.push_back({tagOf("hmtx"), subsetMetrics(kept)});
    std::sort(tables.begin(), tables.end(),
              [](const Table &a, const Table &b) { return a.tag < b.tag; });
    Table &head = *std::find_if(tables.begin(), tables.end(),
                                [](const Table &t) { return t.tag == tagOf("head"); });
    put16(head.data, headLocaFormat, 1);
    put32(head.data, headChecksumAdjustment, 0);

    const auto count = static_cast<std::uint32_t>(tables.size());
    std::uint32_t entrySelector = 0;
    while ((2u << entrySelector) <= count)
        ++entrySelector;
    const std::uint32_t searchRange = 16u << entrySelector;
    QByteArray file;
    append32(file, 0x00010000);
    append32(file, count << 16 | searchRange);
    append32(file, entrySelector << 16 | (count * 16 - searchRange));
    auto offset = static_cast<std::uint32_t>(12 + 16 * count);
    for (const Table &table : tables) {
        append32(file, table.tag);
        append32(file, checksum(table.data));
        append32(file, offset);
        append32(file, static_cast<std::uint32_t>(table.data.size()));
        offset += static_cast<std::uint32_t>((table.data.size() + 3) / 4 * 4);
    }
    qsizetype headAt = 0;
    for (const Table &table : tables) {
        if (table.tag == tagOf("head"))
            headAt = file.size();
        file.append(table.data);
        padTo4(file);
    }
    put32(file, headAt + headChecksumAdjustment, 0xB1B0AFBAu - checksum(file));
    return file;
}

} // namespace vetrana::pdf
