#include "report/pages/PageFile.h"

#include "data/Error.h"
#include "report/pages/PageLimits.h"
#include "tests/support/ReportFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClock.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <bit>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace vetrana {
namespace {

Page samplePage(double widthMm, double heightMm)
{
    Page page;
    page.sheetMm = QSizeF(widthMm, heightMm);
    page.ops.push_back(FillOp{QRectF(10, 25.6, 189.97, 5.03), QColor(228, 228, 228)});
    page.ops.push_back(
        FrameLineOp{10, 199.97, 30.73, FrameLineOp::Edge::Bottom, 25.4 / 72, Qt::black});
    page.ops.push_back(FrameLineOp{-0.0, 1e-300, 0.1 + 0.2, FrameLineOp::Edge::Top, 0, QColor()});
    page.ops.push_back(TextOp{QStringLiteral("Elszámolás dátum: 2026.12.18."),
                              FontSpec{QStringLiteral("Arial"), 10, true}, Qt::black,
                              QPointF(104.985, 17.94), TextOp::Align::Center});
    page.ops.push_back(TextOp{QStringLiteral("\uFEFFŐrölt kávé – 1\u00A0234 €, 🙂"),
                              FontSpec{QStringLiteral("Arial"), 9, true},
                              QColor::fromRgba64(1, 2, 3, 4), QPointF(199.97, 282.5),
                              TextOp::Align::Right});
    page.ops.push_back(TextOp{QString(), FontSpec{QStringLiteral("Arial"), 14, true},
                              QColor(0, 0, 0, 0), QPointF(0, 0), TextOp::Align::Left});
    return page;
}

std::vector<Page> samplePages()
{
    return {samplePage(210, 297), Page{QSizeF(297, 210), {}}, samplePage(210, 297)};
}

std::uint64_t bits(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

TEST(PageFile, SavedPagesLoadEqualPageByPageWithDoublesBitForBit)
{
    const test::TempDir dir;
    const std::vector<Page> pages = samplePages();
    const QString path = dir.file(QStringLiteral("lapok.vtp"));
    PageFile::save(PageStore(pages), path);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), PageFile::serialize(PageStore(pages))) << "written page by page";

    const std::vector<Page> loaded = PageFile::load(path).unpacked();
    ASSERT_EQ(loaded.size(), pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i)
        EXPECT_EQ(loaded[i], pages[i]) << "page " << i + 1;
    const auto &line = std::get<FrameLineOp>(loaded[0].ops[2]);
    EXPECT_EQ(bits(line.leftMm), bits(-0.0));
    EXPECT_EQ(bits(line.rightMm), bits(1e-300));
    EXPECT_EQ(bits(line.edgeYMm), bits(0.1 + 0.2));
}

TEST(PageFile, NoPagesRoundTrip)
{
    const test::TempDir dir;
    const QString path = dir.file(QStringLiteral("ures.vtp"));
    PageFile::save({}, path);
    EXPECT_TRUE(PageFile::load(path).empty());
}

TEST(PageFile, ColoursOfAnotherSpecAreKeptAsTheirRgb)
{
    Page page{QSizeF(210, 297), {FillOp{QRectF(0, 0, 1, 1), QColor::fromHsv(120, 255, 255)}}};
    const std::vector<Page> loaded
        = PageFile::parse(PageFile::serialize(PageStore({page}))).unpacked();
    EXPECT_EQ(std::get<FillOp>(loaded[0].ops[0]).color, QColor::fromHsv(120, 255, 255).toRgb());
}

TEST(PageFile, SaveOverAnExistingFileReplacesIt)
{
    const test::TempDir dir;
    const QString path = dir.write(QStringLiteral("regi.vtp"), QByteArray(1000, 'x'));
    PageFile::save(PageStore({Page{QSizeF(210, 297), {}}}), path);
    EXPECT_EQ(PageFile::load(path).size(), 1u);
}

TEST(PageFile, SaveIntoAMissingFolderFailsWithAMessageAndWritesNothing)
{
    const test::TempDir dir;
    const QString path = dir.file(QStringLiteral("nincs/lapok.vtp"));
    try {
        PageFile::save(PageStore(samplePages()), path);
        FAIL() << "saved into a missing folder";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("A(z) „%1” nem menthető").arg(QDir::toNativeSeparators(path))))
            << e.message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(path));
}

TEST(PageFile, SaveRefusesPagesItsLoaderWouldRefuse)
{
    const test::TempDir dir;
    const QString path = dir.file(QStringLiteral("nan.vtp"));
    Page page{QSizeF(210, 297), {FillOp{QRectF(std::nan(""), 0, 1, 1), Qt::black}}};
    EXPECT_THROW(PageFile::save(PageStore({page}), path), Error);
    EXPECT_FALSE(QFile::exists(path));

    // A refused last page, after the others went to the file, leaves the older file as it was.
    const QByteArray older(1000, 'x');
    const QString kept = dir.write(QStringLiteral("regi.vtp"), older);
    std::vector<Page> pages = samplePages();
    pages.push_back(page);
    EXPECT_THROW(PageFile::save(PageStore(pages), kept), Error);
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), older);
}

// Byte offsets into the serialized sample: header (8 magic + 4 version + 4 count), then the
// first page's width, height and op count, then its first op (a fill). The file ends in the
// checksum of what comes before.
constexpr qsizetype versionAt = 8;
constexpr qsizetype pageCountAt = 12;
constexpr qsizetype sheetWidthAt = 16;
constexpr qsizetype opCountAt = 32;
constexpr qsizetype firstOpKindAt = 36;
constexpr qsizetype firstFillXAt = 37;
constexpr qsizetype firstFillWidthAt = 37 + 16;
constexpr qsizetype firstFillColourValidAt = 37 + 32;
// The second op, a frame line: kind, left, right, edge y, then its edge byte and thickness.
constexpr qsizetype secondOpEdgeAt = firstFillColourValidAt + 9 + 1 + 24;
constexpr qsizetype checksumSize = 32;

void putU32(QByteArray &b, qsizetype at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

void putF64(QByteArray &b, qsizetype at, double v)
{
    qToLittleEndian(std::bit_cast<quint64>(v), b.data() + at);
}

// A changed file with its checksum made anew: what a hostile file looks like, as against one
// changed by accident.
void resealed(QByteArray &b)
{
    b.chop(checksumSize);
    b.append(QCryptographicHash::hash(b, QCryptographicHash::Sha256));
}

struct CorruptCase
{
    const char *name;
    std::function<void(QByteArray &)> damage;
    const char *reason;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const CorruptCase &c, std::ostream *out)
{
    *out << c.name;
}

class PageFileCorrupt : public testing::TestWithParam<CorruptCase>
{
};

TEST_P(PageFileCorrupt, LoadRefusesWithAHungarianReason)
{
    const test::TempDir dir;
    QByteArray bytes = PageFile::serialize(PageStore(samplePages()));
    GetParam().damage(bytes);
    const QString path = dir.write(QStringLiteral("rossz.vtp"), bytes);
    try {
        PageFile::load(path);
        FAIL() << "a damaged file loaded";
    } catch (const Error &e) {
        const QString expected
            = QStringLiteral("A(z) „%1” nem tölthető be: %2")
                  .arg(QDir::toNativeSeparators(path), QString::fromUtf8(GetParam().reason));
        EXPECT_EQ(e.message(), expected);
    }
}

// A change made after saving, and a change resealed, for one value.
#define DAMAGE(body)                                                                               \
    [](QByteArray &b) {                                                                            \
        body;                                                                                      \
    }
#define RESEALED(body)                                                                             \
    [](QByteArray &b) {                                                                            \
        body;                                                                                      \
        resealed(b);                                                                               \
    }

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, PageFileCorrupt,
    testing::Values(
        CorruptCase{"Empty", DAMAGE(b.clear()), "ez nem Vetrana oldalfájl"},
        CorruptCase{"WrongMagic", DAMAGE(b[0] = '%'), "ez nem Vetrana oldalfájl"},
        CorruptCase{"EarlierVersion", DAMAGE(putU32(b, versionAt, 1)), "ismeretlen fájlverzió (1)"},
        CorruptCase{"CutInsideTheHeader", DAMAGE(b.truncate(10)), "a fájl csonka, a vége hiányzik"},
        CorruptCase{"CutInsideTheChecksum", DAMAGE(b.truncate(20)),
                    "a fájl csonka, a vége hiányzik"},
        CorruptCase{"CutByOneByte", DAMAGE(b.chop(1)), "a fájl sérült"},
        CorruptCase{"OneByteChanged", DAMAGE(b[b.indexOf("Elsz")] = 'e'), "a fájl sérült"},
        CorruptCase{"ChecksumChanged", DAMAGE(b[b.size() - 1] ^= 1), "a fájl sérült"},
        CorruptCase{"TrailingBytes", DAMAGE(b.append('\0')), "a fájl sérült"},
        CorruptCase{"CutInsideTheLastOp", RESEALED(b.remove(b.size() - 62, 30)),
                    "a fájl csonka, a vége hiányzik"},
        CorruptCase{"TrailingBytesResealed", RESEALED(b.insert(b.size() - checksumSize, '\0')),
                    "sérült adat: fölösleges bájtok a fájl végén"},
        CorruptCase{"HugePageCount", RESEALED(putU32(b, pageCountAt, 0xFFFFFFFF)),
                    "sérült adat: túl sok oldal"},
        CorruptCase{"HugeOpCount", RESEALED(putU32(b, opCountAt, 50000000)),
                    "sérült adat: túl sok rajzelem"},
        CorruptCase{"ZeroSheetWidth", RESEALED(putF64(b, sheetWidthAt, 0)),
                    "sérült adat: érvénytelen lapméret"},
        CorruptCase{"NanSheetWidth", RESEALED(putF64(b, sheetWidthAt, nan)),
                    "sérült adat: érvénytelen lapméret"},
        CorruptCase{"SheetOfNoOrientation", RESEALED(putF64(b, sheetWidthAt, 211)),
                    "sérült adat: érvénytelen lapméret"},
        CorruptCase{"InfiniteCoordinate", RESEALED(putF64(b, firstFillXAt, inf)),
                    "sérült adat: érvénytelen koordináta"},
        CorruptCase{"LeftOfTheSheet", RESEALED(putF64(b, firstFillXAt, -1)),
                    "sérült adat: érvénytelen koordináta"},
        CorruptCase{"FillPastTheRightEdge", RESEALED(putF64(b, firstFillWidthAt, 200.5)),
                    "sérült adat: érvénytelen koordináta"},
        CorruptCase{"TextBelowTheSheet",
                    RESEALED(putF64(b, b.indexOf("Arial") + 5 + 8 + 1 + 9 + 8, 297.5)),
                    "sérült adat: érvénytelen koordináta"},
        CorruptCase{"UnknownOpKind", RESEALED(b[firstOpKindAt] = 9),
                    "sérült adat: ismeretlen rajzelem"},
        CorruptCase{"ColourFlagOutOfRange", RESEALED(b[firstFillColourValidAt] = 7),
                    "sérült adat: érvénytelen szín"},
        CorruptCase{"UnknownFrameEdge", RESEALED(b[secondOpEdgeAt] = 2),
                    "sérült adat: ismeretlen keretél"},
        CorruptCase{"ThickFrameLine", RESEALED(putF64(b, secondOpEdgeAt + 1, 5)),
                    "sérült adat: érvénytelen vonalvastagság"},
        CorruptCase{"HugeTextLength", RESEALED(putU32(b, b.indexOf("Elsz") - 4, 0x7FFFFFFF)),
                    "sérült adat: túl hosszú szöveg"},
        CorruptCase{"TextLengthPastTheEnd",
                    RESEALED(putU32(b, b.indexOf("Elsz") - 4, quint32(b.size()))),
                    "a fájl csonka, a vége hiányzik"},
        CorruptCase{"InvalidUtf8", RESEALED(b[b.indexOf("Elsz")] = char(0xC3)),
                    "sérült adat: érvénytelen szövegkódolás"},
        CorruptCase{"ZeroFontSize", RESEALED(putF64(b, b.indexOf("Arial") + 5, 0)),
                    "sérült adat: ismeretlen betűtípus"},
        CorruptCase{"FontOfNoItem", RESEALED(putF64(b, b.indexOf("Arial") + 5, 500)),
                    "sérült adat: ismeretlen betűtípus"},
        CorruptCase{"AnotherFamily", RESEALED(b[b.indexOf("Arial")] = 'B'),
                    "sérült adat: ismeretlen betűtípus"},
        CorruptCase{"BoldFlagOutOfRange", RESEALED(b[b.indexOf("Arial") + 13] = 2),
                    "sérült adat: érvénytelen betűstílus"},
        CorruptCase{"UnknownAlignment", RESEALED(b[b.indexOf("Arial") + 14 + 9 + 16] = 3),
                    "sérült adat: ismeretlen igazítás"}),
    [](const testing::TestParamInfo<CorruptCase> &info) { return info.param.name; });

#undef DAMAGE
#undef RESEALED

// Pages that no report of ours can hold are refused even with a true checksum; the bounds
// come from the report template.
struct HostilePage
{
    const char *name;
    std::function<Page()> make;
    const char *reason;
};

void PrintTo(const HostilePage &c, std::ostream *out)
{
    *out << c.name;
}

class PageFileHostile : public testing::TestWithParam<HostilePage>
{
};

TEST_P(PageFileHostile, ParseRefusesWhatTheTemplateCannotProduce)
{
    const QByteArray bytes = PageFile::serialize(PageStore({GetParam().make()}));
    try {
        PageFile::parse(bytes);
        FAIL() << "a hostile page parsed";
    } catch (const Error &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("sérült adat: ") + QString::fromUtf8(GetParam().reason));
    }
}

Page withText(const QString &text, FontSpec font = {QStringLiteral("Arial"), 10, false})
{
    return Page{QSizeF(210, 297),
                {TextOp{text, font, Qt::black, QPointF(10, 10), TextOp::Align::Left}}};
}

// The same text this many times down the page.
Page withTexts(const QString &text, qsizetype count)
{
    Page page{QSizeF(210, 297), {}};
    for (qsizetype i = 0; i < count; ++i)
        page.ops.push_back(TextOp{text,
                                  {QStringLiteral("Arial"), 10, false},
                                  Qt::black,
                                  QPointF(10, double(i % 280)),
                                  TextOp::Align::Left});
    return page;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageFileHostile,
    testing::Values(
        HostilePage{"MegabyteOfText", [] { return withText(QString(1024 * 1024, u'W')); },
                    "túl hosszú szöveg"},
        HostilePage{
            "OneCharacterPastTheLongest",
            [] { return withText(QString(PageLimits::ofReport().maxTextCharacters + 1, u'1')); },
            "túl hosszú szöveg"},
        HostilePage{"AccentsPiledOnOneLetter",
                    [] { return withText(u'a' + QString(100000, QChar(0x0301))); },
                    "túl hosszú szöveg"},
        HostilePage{"FiveHundredPoints",
                    [] {
                        return withText(QStringLiteral("Végösszesen:"),
                                        {QStringLiteral("Arial"), 500, true});
                    },
                    "ismeretlen betűtípus"},
        HostilePage{"ShortTextsPastThePagesBudget",
                    [] {
                        const PageLimits limits = PageLimits::ofReport();
                        return withTexts(QString(limits.maxTextCharacters, u'8'),
                                         limits.maxTextUnitsPerPage / limits.maxTextCharacters + 1);
                    },
                    "túl sok szöveg egy oldalon"},
        HostilePage{"MarkedTextsPastThePagesShapingBudget",
                    [] {
                        const PageLimits limits = PageLimits::ofReport();
                        // 13 letters of 31 code points each: a few hundred units per text.
                        QString marked;
                        for (int i = 0; i < 13; ++i)
                            marked += u'a' + QString(30, QChar(0x0301));
                        return withTexts(marked, limits.maxShapedUnitsPerPage / marked.size() + 1);
                    },
                    "túl sok összetett írású szöveg egy oldalon"},
        HostilePage{"MoreColoursThanAReportDraws",
                    [] {
                        Page page{QSizeF(210, 297), {}};
                        for (std::size_t i = 0; i <= PageLimits::ofReport().maxColors; ++i)
                            page.ops.push_back(FillOp{QRectF(10, 10, 1, 1),
                                                      QColor::fromRgb(int(i), 0, int(i >> 8))});
                        return page;
                    },
                    "túl sok különböző szín"},
        HostilePage{"MoreOpsThanAPageHolds",
                    [] {
                        Page page{QSizeF(210, 297), {}};
                        page.ops.assign(PageLimits::ofReport().maxOpsPerPage + 1,
                                        FillOp{QRectF(10, 10, 1, 1), Qt::white});
                        return page;
                    },
                    "túl sok rajzelem"}),
    [](const testing::TestParamInfo<HostilePage> &info) { return info.param.name; });

// The longest line, the widest characters, the largest numbers and the most rows a page holds,
// in both orientations: whatever the engine lays out, the loader takes back.
TEST(PageFile, TheMostAReportPageCanHoldLoadsBack)
{
    const test::TestClock clock(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
    const QString widest = QString(200, u'W');
    const QString accented = QString(60, u'e') + QString(60 * 3, QChar(0x0301));
    std::vector<MemoryRowSource::Row> rows;
    for (int i = 0; i < 80; ++i) {
        rows.push_back(test::stockRow(1, i % 2 ? widest : accented,
                                      -std::numeric_limits<double>::max(),
                                      std::numeric_limits<double>::max(), QString(10, u'M')));
    }
    // Every row shaped: quotation marks and the narrowest Cyrillic letter, as many as fit.
    const QString narrowShaped = u'\u201E' + QString(200, QChar(0x0456));
    for (int i = 0; i < 80; ++i)
        rows.push_back(test::stockRow(1, narrowShaped, 1, 1, u'\u201E' + QString(9, u'i')));
    for (const Orientation orientation : {Orientation::Portrait, Orientation::Landscape}) {
        const std::vector<Page> pages = test::produce(rows, orientation);
        ASSERT_GT(pages.size(), 3u);
        EXPECT_EQ(PageFile::parse(PageFile::serialize(PageStore(pages))).unpacked(), pages);
    }
}

// The old loader refused files over 64 MiB, and the tool wrote such files for large ledgers.
TEST(PageFile, AFileLargerThanAnyRoundLimitLoads)
{
    const test::TestClock clock(QDateTime(QDate(2026, 12, 31), QTime(12, 0)));
    std::vector<MemoryRowSource::Row> rows;
    for (int i = 0; i < 60; ++i)
        rows.push_back(test::stockRow(1, QString(200, QChar(0x0150)), 1e15, 1e15));
    const Page full = test::produce(rows).front();
    const qsizetype pageBytes = PageFile::serialize(PageStore({full})).size();
    const std::vector<Page> pages(std::size_t(65 * 1024 * 1024 / pageBytes) + 1, full);
    const test::TempDir dir;
    const QString path = dir.file(QStringLiteral("nagy.vtp"));
    PageFile::save(PageStore(pages), path);
    ASSERT_GT(QFileInfo(path).size(), 64 * 1024 * 1024);
    const PageStore loaded = PageFile::load(path);
    EXPECT_EQ(loaded.size(), pages.size());
    EXPECT_EQ(loaded.page(loaded.size() - 1), full);
}

TEST(PageFile, FilesThatAreNotRegularFilesAreRefusedWithoutOpening)
{
    const test::TempDir dir;
    for (const QString &path :
         {dir.path(), dir.file(QStringLiteral("nincs.vtp")), QStringLiteral("/dev/zero")})
        EXPECT_THROW(PageFile::load(path), Error) << path.toStdString();
}

} // namespace
} // namespace vetrana
