#include "report/pdf/TrueTypeFont.h"

#include "data/Error.h"

#include <QFile>
#include <QPainterPath>
#include <QRawFont>

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace vetrana::pdf {
namespace {

// The report's face as Debian installs it (fonts-liberation2).
const QString fontPath
    = QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");

QByteArray fontFile()
{
    QFile file(fontPath);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fontPath.toStdString();
    return file.readAll();
}

std::uint32_t read16(const QByteArray &data, qsizetype at)
{
    return std::uint32_t(std::uint8_t(data[at])) << 8 | std::uint8_t(data[at + 1]);
}

std::uint32_t read32(const QByteArray &data, qsizetype at)
{
    return read16(data, at) << 16 | read16(data, at + 2);
}

void write16(QByteArray &data, qsizetype at, std::uint32_t value)
{
    data[at] = char(value >> 8);
    data[at + 1] = char(value);
}

void write32(QByteArray &data, qsizetype at, std::uint32_t value)
{
    write16(data, at, value >> 16);
    write16(data, at + 2, value & 0xffff);
}

// Where the font file's directory records a table: its record, offset and length.
struct TableRecord
{
    qsizetype record;
    qsizetype offset;
    qsizetype length;
};

TableRecord tableIn(const QByteArray &file, const char *tag)
{
    for (qsizetype i = 0, count = read16(file, 4); i < count; ++i) {
        const qsizetype record = 12 + 16 * i;
        if (file.mid(record, 4) == tag)
            return {record, qsizetype(read32(file, record + 8)),
                    qsizetype(read32(file, record + 12))};
    }
    ADD_FAILURE() << "no table " << tag;
    return {0, 0, 0};
}

// At one pixel a font unit, unhinted: the design's own outlines and advances.
QRawFont designFont(const QByteArray &file)
{
    QRawFont probe(file, 12, QFont::PreferNoHinting);
    return QRawFont(file, probe.isValid() ? probe.unitsPerEm() : 12, QFont::PreferNoHinting);
}

std::vector<quint32> glyphsOf(const QRawFont &font, const QString &text)
{
    const QList<quint32> glyphs = font.glyphIndexesForString(text);
    return {glyphs.begin(), glyphs.end()};
}

// Where a glyph's outline starts in the glyf table.
qsizetype outlineAt(const QRawFont &font, quint32 glyph)
{
    const QByteArray loca = font.fontTable("loca");
    return read16(font.fontTable("head"), 50) != 0 ? read32(loca, glyph * 4)
                                                   : read16(loca, glyph * 2) * 2;
}

// A composite glyph is built of others (its outline counts -1 contours); its first part.
std::optional<quint32> firstComponent(const QRawFont &font, quint32 glyph)
{
    const QByteArray glyf = font.fontTable("glyf");
    const qsizetype at = outlineAt(font, glyph);
    if (std::int16_t(read16(glyf, at)) >= 0)
        return std::nullopt;
    return read16(glyf, at + 12);
}

void expectSameOutline(const QPainterPath &subset, const QPainterPath &original, quint32 glyph)
{
    ASSERT_EQ(subset.elementCount(), original.elementCount()) << "glyph " << glyph;
    for (int i = 0; i < original.elementCount(); ++i) {
        EXPECT_EQ(subset.elementAt(i).type, original.elementAt(i).type) << "glyph " << glyph;
        EXPECT_EQ(QPointF(subset.elementAt(i)), QPointF(original.elementAt(i)))
            << "glyph " << glyph;
    }
}

// The subset reloaded draws and advances every glyph kept as the whole font does, composites
// (letters built of a base and an accent) with their parts, and keeps nothing of the others.
TEST(TrueTypeFontTest, TheSubsetKeepsTheOutlinesAndAdvancesOfTheGlyphsUsed)
{
    const QRawFont original = designFont(fontFile());
    ASSERT_TRUE(original.isValid());
    const TrueTypeFont font(original);
    ASSERT_TRUE(font.isValid());

    // Neither "o" nor "U" alone, only built into "ő" and "Ű".
    const QString text = QStringLiteral("Rekesz Ű ő 1 234,50 Ft");
    std::vector<bool> marked(std::size_t(font.glyphCount()), false);
    for (const quint32 glyph : glyphsOf(original, text))
        marked[glyph] = true;
    std::vector<quint32> parts;
    for (const QString &accented : {QStringLiteral("ő"), QStringLiteral("Ű")}) {
        const auto part = firstComponent(original, glyphsOf(original, accented).front());
        ASSERT_TRUE(part.has_value()) << accented.toStdString() << " is not a composite";
        ASSERT_FALSE(marked[*part]);
        parts.push_back(*part);
    }

    const QByteArray subset = font.subset(marked);
    EXPECT_LT(subset.size(), fontFile().size() / 4);
    const QRawFont reloaded(subset, original.pixelSize(), QFont::PreferNoHinting);
    ASSERT_TRUE(reloaded.isValid());
    for (quint32 glyph = 0; glyph < quint32(font.glyphCount()); ++glyph) {
        const QPainterPath kept = reloaded.pathForGlyph(glyph);
        const QList<quint32> one{glyph};
        // Beyond the glyphs used only the parts of composites are kept; the others are left
        // out whole, outline and metrics.
        if (glyph == 0 || marked[glyph] || !kept.isEmpty()) {
            expectSameOutline(kept, original.pathForGlyph(glyph), glyph);
            EXPECT_EQ(reloaded.advancesForGlyphIndexes(one), original.advancesForGlyphIndexes(one))
                << "glyph " << glyph;
        } else {
            EXPECT_EQ(reloaded.advancesForGlyphIndexes(one).front(), QPointF())
                << "glyph " << glyph;
        }
    }
    for (const quint32 part : parts)
        EXPECT_FALSE(reloaded.pathForGlyph(part).isEmpty()) << "part " << part;
    EXPECT_TRUE(reloaded.pathForGlyph(glyphsOf(original, QStringLiteral("W")).front()).isEmpty());
}

struct Damage
{
    const char *name;
    std::function<void(QByteArray &)> apply;
};

// How a font file goes bad: cut short, offsets past its end, tables shorter than they claim,
// outlines out of order.
const Damage damages[] = {
    {"CutInsideTheOutlines",
     [](QByteArray &file) {
         file.truncate(tableIn(file, "glyf").offset + 1000);
     }},
    {"CutInsideTheGlyphOffsets",
     [](QByteArray &file) {
         file.truncate(tableIn(file, "loca").offset + 100);
     }},
    {"LastOutlineEndsPastTheOutlines",
     [](QByteArray &file) {
         const TableRecord loca = tableIn(file, "loca");
         write16(file, loca.offset + loca.length - 2, 0xffff);
     }},
    {"OutlinesOutOfOrder",
     [](QByteArray &file) {
         write16(file, tableIn(file, "loca").offset + 200, 0xfff0);
     }},
    {"MoreGlyphsThanOffsets",
     [](QByteArray &file) {
         write16(file, tableIn(file, "maxp").offset + 4, 0xffff);
     }},
    {"MoreMetricsThanTheMetricsTableHolds",
     [](QByteArray &file) {
         write16(file, tableIn(file, "hhea").offset + 34, 0xffff);
     }},
    {"NoMetrics",
     [](QByteArray &file) {
         write16(file, tableIn(file, "hhea").offset + 34, 0);
     }},
    {"HeaderTableShorterThanItsFields",
     [](QByteArray &file) {
         write32(file, tableIn(file, "head").record + 12, 20);
     }},
    {"MetricsTableShorterThanItsMetrics",
     [](QByteArray &file) {
         write32(file, tableIn(file, "hmtx").record + 12, 16);
     }},
    {"OffsetTableLengthPastTheEnd",
     [](QByteArray &file) {
         write32(file, tableIn(file, "loca").record + 12, 0x7fffffff);
     }},
    {"UnknownOffsetFormat",
     [](QByteArray &file) {
         write16(file, tableIn(file, "head").offset + 50, 7);
     }},
    {"NoUnitsPerEm",
     [](QByteArray &file) {
         write16(file, tableIn(file, "head").offset + 18, 0);
     }},
};

// Failures name the damage, not the bytes of its function.
void PrintTo(const Damage &damage, std::ostream *out)
{
    *out << damage.name;
}

class DamagedFontTest : public ::testing::TestWithParam<Damage>
{
};

// A damaged file is never embedded. Either the font engine refuses it, and then there are no
// tables to embed; or the subsetter throws an Error that says what is damaged. It never reads
// outside the tables it was given.
TEST_P(DamagedFontTest, IsNeverEmbedded)
{
    QByteArray file = fontFile();
    GetParam().apply(file);
    const QRawFont damaged(file, 12, QFont::PreferNoHinting);
    try {
        const TrueTypeFont font(damaged);
        EXPECT_FALSE(damaged.isValid()) << "a damaged font read as sound";
        EXPECT_FALSE(font.isValid());
    } catch (const Error &error) {
        EXPECT_TRUE(damaged.isValid());
        EXPECT_TRUE(error.message().contains(QStringLiteral("sérült")))
            << error.message().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedFontTest, ::testing::ValuesIn(damages),
                         [](const auto &info) { return std::string(info.param.name); });

// A composite that names itself or a glyph past the font's last is subset without looping
// or reading past the outlines.
TEST(TrueTypeFontTest, CompositesNamingThemselvesOrNothingAreSubsetSafely)
{
    QByteArray file = fontFile();
    const QRawFont intact = designFont(file);
    const quint32 accented = glyphsOf(intact, QStringLiteral("ő")).front();
    ASSERT_TRUE(firstComponent(intact, accented).has_value());
    const qsizetype outline = tableIn(file, "glyf").offset + outlineAt(intact, accented);
    // The first component names the glyph itself, the second one past the last glyph.
    write16(file, outline + 12, accented);
    const std::uint32_t firstFlags = read16(file, outline + 10);
    const qsizetype second = outline + 10 + 4 + ((firstFlags & 1) ? 4 : 2);
    write16(file, second + 2, 0xfffe);

    const TrueTypeFont font(designFont(file));
    std::vector<bool> marked(std::size_t(font.glyphCount()), false);
    marked[accented] = true;
    const QRawFont reloaded(font.subset(marked), 12, QFont::PreferNoHinting);
    EXPECT_TRUE(reloaded.isValid());
}

} // namespace
} // namespace vetrana::pdf
