#include "report/PageFile.h"

#include "data/Error.h"
#include "tests/support/TempDir.h"

#include <QFile>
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
    page.ops.push_back(FrameLineOp{10, 199.97, 30.73, FrameLineOp::Edge::Bottom, 0.35, Qt::black});
    page.ops.push_back(FrameLineOp{-0.0, 1e-300, 0.1 + 0.2, FrameLineOp::Edge::Top, 0, QColor()});
    page.ops.push_back(TextOp{QStringLiteral("Elszámolás dátum: 2026.12.18."),
                              FontSpec{QStringLiteral("Arial"), 10, true}, Qt::black,
                              QPointF(104.985, 17.94), TextOp::Align::Center});
    page.ops.push_back(TextOp{QStringLiteral("\uFEFFŐrölt kávé – 1\u00A0234 €, 🙂"),
                              FontSpec{QStringLiteral("Liberation Sans"), 9.5, false},
                              QColor::fromRgba64(1, 2, 3, 4), QPointF(199.97, 282.5),
                              TextOp::Align::Right});
    page.ops.push_back(TextOp{QString(), FontSpec{QString(), 0.01, false}, QColor(0, 0, 0, 0),
                              QPointF(0, 0), TextOp::Align::Left});
    return page;
}

std::vector<Page> samplePages()
{
    return {samplePage(210, 297), Page{QSizeF(297, 210), {}}, samplePage(297, 210)};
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
    PageFile::save(pages, path);

    const std::vector<Page> loaded = PageFile::load(path);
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
    const std::vector<Page> loaded = PageFile::parse(PageFile::serialize({page}));
    EXPECT_EQ(std::get<FillOp>(loaded[0].ops[0]).color, QColor::fromHsv(120, 255, 255).toRgb());
}

TEST(PageFile, SaveOverAnExistingFileReplacesIt)
{
    const test::TempDir dir;
    const QString path = dir.write(QStringLiteral("regi.vtp"), QByteArray(1000, 'x'));
    PageFile::save({Page{QSizeF(210, 297), {}}}, path);
    EXPECT_EQ(PageFile::load(path).size(), 1u);
}

TEST(PageFile, SaveIntoAMissingFolderFailsWithAMessageAndWritesNothing)
{
    const test::TempDir dir;
    const QString path = dir.file(QStringLiteral("nincs/lapok.vtp"));
    try {
        PageFile::save(samplePages(), path);
        FAIL() << "saved into a missing folder";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("A(z) „%1” nem menthető").arg(path)))
            << e.message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(path));
}

TEST(PageFile, SaveRefusesPagesItsLoaderWouldRefuse)
{
    const test::TempDir dir;
    const QString path = dir.file(QStringLiteral("nan.vtp"));
    Page page{QSizeF(210, 297), {FillOp{QRectF(std::nan(""), 0, 1, 1), Qt::black}}};
    EXPECT_THROW(PageFile::save({page}, path), Error);
    EXPECT_FALSE(QFile::exists(path));
}

// Byte offsets into the serialized sample: header (8 magic + 4 version + 4 count), then the
// first page's width, height and op count, then its first op (a fill).
constexpr qsizetype versionAt = 8;
constexpr qsizetype pageCountAt = 12;
constexpr qsizetype sheetWidthAt = 16;
constexpr qsizetype opCountAt = 32;
constexpr qsizetype firstOpKindAt = 36;
constexpr qsizetype firstFillXAt = 37;
constexpr qsizetype firstFillColourValidAt = 37 + 32;
// The second op, a frame line: kind, left, right, edge y, then its edge byte.
constexpr qsizetype secondOpEdgeAt = firstFillColourValidAt + 9 + 1 + 24;

void putU32(QByteArray &b, qsizetype at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

void putF64(QByteArray &b, qsizetype at, double v)
{
    qToLittleEndian(std::bit_cast<quint64>(v), b.data() + at);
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
    QByteArray bytes = PageFile::serialize(samplePages());
    GetParam().damage(bytes);
    const QString path = dir.write(QStringLiteral("rossz.vtp"), bytes);
    try {
        PageFile::load(path);
        FAIL() << "a damaged file loaded";
    } catch (const Error &e) {
        const QString expected = QStringLiteral("A(z) „%1” nem tölthető be: %2")
                                     .arg(path, QString::fromUtf8(GetParam().reason));
        EXPECT_EQ(e.message(), expected);
    }
}

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, PageFileCorrupt,
    testing::Values(
        CorruptCase{"Empty", [](QByteArray &b) { b.clear(); }, "ez nem Vetrana oldalfájl"},
        CorruptCase{"WrongMagic", [](QByteArray &b) { b[0] = '%'; }, "ez nem Vetrana oldalfájl"},
        CorruptCase{"AnotherVersion", [](QByteArray &b) { putU32(b, versionAt, 2); },
                    "ismeretlen fájlverzió (2)"},
        CorruptCase{"CutInsideTheHeader", [](QByteArray &b) { b.truncate(10); },
                    "a fájl csonka, a vége hiányzik"},
        CorruptCase{"CutInsideTheLastOp", [](QByteArray &b) { b.chop(30); },
                    "a fájl csonka, a vége hiányzik"},
        CorruptCase{"CutByOneByte", [](QByteArray &b) { b.chop(1); },
                    "a fájl csonka, a vége hiányzik"},
        CorruptCase{"TrailingBytes", [](QByteArray &b) { b.append('\0'); },
                    "sérült adat: fölösleges bájtok a fájl végén"},
        CorruptCase{"HugePageCount", [](QByteArray &b) { putU32(b, pageCountAt, 0xFFFFFFFF); },
                    "sérült adat: túl sok oldal"},
        CorruptCase{"HugeOpCount", [](QByteArray &b) { putU32(b, opCountAt, 50000000); },
                    "sérült adat: túl sok rajzelem"},
        CorruptCase{"ZeroSheetWidth", [](QByteArray &b) { putF64(b, sheetWidthAt, 0); },
                    "sérült adat: érvénytelen lapméret"},
        CorruptCase{"NanSheetWidth", [](QByteArray &b) { putF64(b, sheetWidthAt, nan); },
                    "sérült adat: érvénytelen lapméret"},
        CorruptCase{"HugeSheetWidth", [](QByteArray &b) { putF64(b, sheetWidthAt, 1e9); },
                    "sérült adat: érvénytelen lapméret"},
        CorruptCase{"InfiniteCoordinate", [](QByteArray &b) { putF64(b, firstFillXAt, inf); },
                    "sérült adat: érvénytelen koordináta"},
        CorruptCase{"AbsurdCoordinate", [](QByteArray &b) { putF64(b, firstFillXAt, -1e12); },
                    "sérült adat: érvénytelen koordináta"},
        CorruptCase{"UnknownOpKind", [](QByteArray &b) { b[firstOpKindAt] = 9; },
                    "sérült adat: ismeretlen rajzelem"},
        CorruptCase{"ColourFlagOutOfRange", [](QByteArray &b) { b[firstFillColourValidAt] = 7; },
                    "sérült adat: érvénytelen szín"},
        CorruptCase{"UnknownFrameEdge", [](QByteArray &b) { b[secondOpEdgeAt] = 2; },
                    "sérült adat: ismeretlen keretél"},
        CorruptCase{"HugeTextLength",
                    [](QByteArray &b) {
                        const qsizetype at = b.indexOf("Elsz") - 4;
                        putU32(b, at, 0x7FFFFFFF);
                    },
                    "sérült adat: túl hosszú szöveg"},
        CorruptCase{"TextLengthPastTheEnd",
                    [](QByteArray &b) {
                        const qsizetype at = b.indexOf("Elsz") - 4;
                        putU32(b, at, quint32(b.size()));
                    },
                    "a fájl csonka, a vége hiányzik"},
        CorruptCase{"InvalidUtf8", [](QByteArray &b) { b[b.indexOf("Elsz")] = char(0xC3); },
                    "sérült adat: érvénytelen szövegkódolás"},
        CorruptCase{"ZeroFontSize", [](QByteArray &b) { putF64(b, b.indexOf("Arial") + 5, 0); },
                    "sérült adat: érvénytelen betűméret"},
        CorruptCase{"BoldFlagOutOfRange", [](QByteArray &b) { b[b.indexOf("Arial") + 13] = 2; },
                    "sérült adat: érvénytelen betűstílus"},
        CorruptCase{"UnknownAlignment",
                    [](QByteArray &b) { b[b.indexOf("Arial") + 14 + 9 + 16] = 3; },
                    "sérült adat: ismeretlen igazítás"}),
    [](const testing::TestParamInfo<CorruptCase> &info) { return info.param.name; });

TEST(PageFile, FilesThatAreNotRegularFilesAreRefusedWithoutOpening)
{
    const test::TempDir dir;
    for (const QString &path :
         {dir.path(), dir.file(QStringLiteral("nincs.vtp")), QStringLiteral("/dev/zero")})
        EXPECT_THROW(PageFile::load(path), Error) << path.toStdString();
}

TEST(PageFile, AFileOverTheSizeLimitIsRefusedBeforeReading)
{
    const test::TempDir dir;
    const QString path = dir.file(QStringLiteral("nagy.vtp"));
    QFile big(path);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(65 * 1024 * 1024)); // sparse: costs no disk
    big.close();
    try {
        PageFile::load(path);
        FAIL() << "an oversized file loaded";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("a fájl túl nagy")));
    }
}

} // namespace
} // namespace vetrana
