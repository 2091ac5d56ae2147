/*
 * Turns a store of pages into a binary file and back. The layout is a header with magic, version
 * and page count, then each page as its sheet size and its drawing operations, and a checksum at
 * the end. Writer and Reader mirror each other field by field, so a change to one needs the same
 * change in the other. Reader holds every value against the sheet or PageLimits and throws at the
 * first that doesn't fit. Saving runs each page through that same Reader before its bytes reach
 * the file, while loading checks the checksum before it reads a page.
 */
#include "report/pages/PageFile.h"

#include "data/Error.h"
#include "report/output/SaveFileCommit.h"
#include "report/pages/PageLimits.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRgba64>
#include <QStringDecoder>
#include <QtEndian>

#include <bit>
#include <cstring>
#include <limits>

namespace vetrana::PageFile {

namespace {

// Eight characters without a closing zero, so sizeof magic is exactly what stands in the file.
constexpr char magic[8] = {'V', 'T', 'R', 'N', 'P', 'A', 'G', 'E'};
// The reader accepts this number and no other.
constexpr quint32 currentVersion = 2;

// These numbers are stored in the file; giving one to another kind would make existing files of
// the same version read wrongly.
enum OpKind : quint8 { FillKind = 1, FrameLineKind = 2, TextKind = 3 };

// The file ends in the SHA-256 of everything before it, so a changed file is told apart
// from the one we saved.
constexpr auto checksumKind = QCryptographicHash::Sha256;
// The length of a SHA-256 result; it has to change together with checksumKind.
constexpr qsizetype checksumBytes = 32;

// The fewest bytes a page and an operation can take, to bound counts by what is left.
constexpr qsizetype minPageBytes = 8 + 8 + 4;
// The valid flag and four channels of two bytes: 9.
constexpr qsizetype colorBytes = 1 + 4 * 2;
// 1 + 32 + 9 = 42, which is just what a fill takes; a frame line takes 43 and a text at least 44.
// A new kind smaller than this must lower it, or count() would refuse good pages.
constexpr qsizetype minOpBytes = 1 + 4 * 8 + colorBytes;

// Appends values to one byte array, numbers in little-endian order whatever the machine. It checks
// nothing itself; limits are the Reader's matter.
class Writer
{
public:
    void bytes(const char *data, qsizetype size) { m_out.append(data, size); }
    void u8(quint8 v) { m_out.append(char(v)); }
    void u16(quint16 v)
    {
        const quint16 le = qToLittleEndian(v);
        bytes(reinterpret_cast<const char *>(&le), sizeof le);
    }
    void u32(quint32 v)
    {
        const quint32 le = qToLittleEndian(v);
        bytes(reinterpret_cast<const char *>(&le), sizeof le);
    }
    // The bit pattern is stored, not a decimal text, so the number reads back exactly as it was.
    void f64(double v)
    {
        const quint64 le = qToLittleEndian(std::bit_cast<quint64>(v));
        bytes(reinterpret_cast<const char *>(&le), sizeof le);
    }
    void text(const QString &s)
    {
        const QByteArray utf8 = s.toUtf8();
        // The length counts UTF-8 bytes, not characters: "ár" is stored with the length 3.
        u32(quint32(utf8.size()));
        m_out.append(utf8);
    }
    void color(const QColor &c)
    {
        // An invalid colour is written as flag 0 and four zero channels, so a colour takes the
        // same 9 bytes either way and the Reader can insist on the zeros.
        const QRgba64 rgba = c.isValid() ? c.toRgb().rgba64() : QRgba64::fromRgba64(0);
        u8(c.isValid() ? 1 : 0);
        u16(rgba.red());
        u16(rgba.green());
        u16(rgba.blue());
        u16(rgba.alpha());
    }
    void rect(const QRectF &r)
    {
        f64(r.x());
        f64(r.y());
        f64(r.width());
        f64(r.height());
    }

    void op(const FillOp &fill)
    {
        u8(FillKind);
        rect(fill.rectMm);
        color(fill.color);
    }
    void op(const FrameLineOp &line)
    {
        u8(FrameLineKind);
        f64(line.leftMm);
        f64(line.rightMm);
        f64(line.edgeYMm);
        u8(quint8(line.edge));
        f64(line.thicknessMm);
        color(line.color);
    }
    void op(const TextOp &run)
    {
        u8(TextKind);
        text(run.text);
        text(run.font.family);
        f64(run.font.pointSize);
        u8(run.font.bold ? 1 : 0);
        color(run.color);
        f64(run.anchorMm.x());
        f64(run.anchorMm.y());
        u8(quint8(run.align));
    }
    void page(const Page &page)
    {
        f64(page.sheetMm.width());
        f64(page.sheetMm.height());
        u32(quint32(page.ops.size()));
        // The visit picks the op() overload for the kind held, so a kind added to PageOp without
        // its own overload doesn't compile.
        for (const PageOp &each : page.ops)
            std::visit([this](const auto &o) { op(o); }, each);
    }

    // Hands the bytes over without copying them; the Writer is finished after this.
    QByteArray take() { return std::move(m_out); }

private:
    QByteArray m_out;
};

Error damaged(const QString &what)
{
    return Error(QStringLiteral("sérült adat: %1").arg(what));
}

// Reads and checks one value at a time; every read first makes sure the bytes are there.
class Reader
{
public:
    // Keeps only a view of the bytes and a reference to the limits, so both must outlive the
    // Reader.
    Reader(QByteArrayView in, const PageLimits &limits)
        : m_in(in)
        , m_limits(limits)
    {
    }

    qsizetype remaining() const { return m_in.size() - m_pos; }
    // Returns a pointer into the input and steps past the bytes. All reading goes through here, so
    // the check for a cut file stands in one place.
    const char *take(qsizetype size)
    {
        if (remaining() < size)
            throw Error(QStringLiteral("a fájl csonka, a vége hiányzik"));
        const char *at = m_in.constData() + m_pos;
        m_pos += size;
        return at;
    }
    template<typename T> T integer()
    {
        T v;
        // Copied out rather than read through a cast pointer, since a value can start at any byte
        // and need not be aligned.
        std::memcpy(&v, take(sizeof v), sizeof v);
        return qFromLittleEndian(v);
    }
    bool flag(const QString &what)
    {
        const quint8 v = integer<quint8>();
        // Only 0 and 1 are accepted, so a flag has a single written form for each meaning.
        if (v > 1)
            throw damaged(what);
        return v == 1;
    }
    // Lets any bit pattern through, infinity and not-a-number included; the callers do the range
    // check.
    double f64() { return std::bit_cast<double>(integer<quint64>()); }
    // A position on the sheet, from its top or left edge to the other.
    double coordinate(double sheetMm)
    {
        const double v = f64();
        // Written as a negated "inside" test because comparisons with a NaN are false: asking
        // whether v is below 0 or above the edge would let a NaN pass.
        if (!(v >= 0 && v <= sheetMm))
            throw damaged(QStringLiteral("érvénytelen koordináta"));
        return v;
    }
    double x() { return coordinate(m_sheetMm.width()); }
    double y() { return coordinate(m_sheetMm.height()); }
    double bounded(double low, double high, const QString &what)
    {
        const double v = f64();
        if (!(v >= low && v <= high))
            throw damaged(what);
        return v;
    }
    // Bounds a count before anything is reserved or looped over by it: with 420 bytes left and at
    // least 42 for each item, 10 is accepted and 11 is refused.
    quint32 count(qsizetype minItemBytes, std::size_t most, const QString &what)
    {
        const quint32 n = integer<quint32>();
        if (n > remaining() / minItemBytes || n > most)
            throw damaged(what);
        return n;
    }
    QString text(qsizetype maxBytes)
    {
        const quint32 size = integer<quint32>();
        if (size > maxBytes)
            throw damaged(QStringLiteral("túl hosszú szöveg"));
        const char *at = take(size);
        // Stateless makes a character cut off at the end an error instead of a remainder kept for
        // a next call; ConvertInitialBom keeps a leading U+FEFF as part of the text, so it comes
        // back as it was saved.
        QStringDecoder utf8(QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless
                                | QStringDecoder::Flag::ConvertInitialBom);
        QString s = utf8.decode(QByteArrayView(at, size));
        if (utf8.hasError())
            throw damaged(QStringLiteral("érvénytelen szövegkódolás"));
        return s;
    }
    QColor color()
    {
        const bool valid = flag(QStringLiteral("érvénytelen szín"));
        // Read one statement at a time, because the order in which a call's arguments are
        // evaluated is not fixed.
        const quint16 r = integer<quint16>();
        const quint16 g = integer<quint16>();
        const quint16 b = integer<quint16>();
        const quint16 a = integer<quint16>();
        if (!valid) {
            if (r || g || b || a)
                throw damaged(QStringLiteral("érvénytelen szín"));
            return QColor();
        }
        return QColor::fromRgba64(r, g, b, a);
    }
    // A rectangle that lies on the sheet.
    QRectF rect()
    {
        const double left = x();
        const double top = y();
        const double width = f64();
        const double height = f64();
        // The size is held against the room left of the sheet: on one 210 mm wide, a left edge at
        // 200 allows a width of 10 but not 10.5. A NaN fails here too.
        if (!(width >= 0 && width <= m_sheetMm.width() - left && height >= 0
              && height <= m_sheetMm.height() - top))
            throw damaged(QStringLiteral("érvénytelen koordináta"));
        return QRectF(left, top, width, height);
    }

    FillOp fill()
    {
        FillOp fill;
        fill.rectMm = rect();
        fill.color = color();
        return fill;
    }
    FrameLineOp frameLine()
    {
        FrameLineOp line;
        line.leftMm = x();
        line.rightMm = x();
        line.edgeYMm = y();
        const quint8 edge = integer<quint8>();
        // Checked as a number before the cast, so no value outside the enum gets into the line.
        if (edge > quint8(FrameLineOp::Edge::Bottom))
            throw damaged(QStringLiteral("ismeretlen keretél"));
        line.edge = FrameLineOp::Edge(edge);
        line.thicknessMm
            = bounded(0, m_limits.maxLineThicknessMm, QStringLiteral("érvénytelen vonalvastagság"));
        line.color = color();
        return line;
    }
    TextOp textRun()
    {
        TextOp run;
        // The byte limit stops an overlong text before it is decoded; allowsText then judges the
        // decoded one.
        run.text = text(m_limits.maxTextBytes());
        if (!m_limits.allowsText(run.text))
            throw damaged(QStringLiteral("túl hosszú szöveg"));
        countOnPage(run.text);
        run.font.family = text(m_limits.maxTextBytes());
        run.font.pointSize = f64();
        run.font.bold = flag(QStringLiteral("érvénytelen betűstílus"));
        if (!m_limits.allowsFont(run.font))
            throw damaged(QStringLiteral("ismeretlen betűtípus"));
        run.color = color();
        // Two statements, since inside QPointF(x(), y()) the compiler could read y first and swap
        // them.
        const double left = x();
        const double top = y();
        run.anchorMm = QPointF(left, top);
        const quint8 align = integer<quint8>();
        if (align > quint8(TextOp::Align::Center))
            throw damaged(QStringLiteral("ismeretlen igazítás"));
        run.align = TextOp::Align(align);
        return run;
    }
    // The page's texts together, so that no page costs more to paint than the budget allows.
    void countOnPage(const QString &text)
    {
        // Counts UTF-16 units. A text that needs shaping counts in both sums: one of 100 units
        // adds 100 to each.
        m_pageUnits += text.size();
        if (m_pageUnits > m_limits.maxTextUnitsPerPage)
            throw damaged(QStringLiteral("túl sok szöveg egy oldalon"));
        if (PageLimits::needsShaping(text)) {
            m_pageShapedUnits += text.size();
            if (m_pageShapedUnits > m_limits.maxShapedUnitsPerPage)
                throw damaged(QStringLiteral("túl sok összetett írású szöveg egy oldalon"));
        }
    }
    PageOp op()
    {
        // The leading byte decides which fields follow. An unknown kind can't be skipped, as its
        // length isn't stored, so reading ends there.
        switch (integer<quint8>()) {
        case FillKind:
            return fill();
        case FrameLineKind:
            return frameLine();
        case TextKind:
            return textRun();
        default:
            throw damaged(QStringLiteral("ismeretlen rajzelem"));
        }
    }
    Page page()
    {
        Page page;
        const QString badSheet = QStringLiteral("érvénytelen lapméret");
        const double width = f64();
        const double height = f64();
        if (!m_limits.allowsSheet(QSizeF(width, height)))
            throw damaged(badSheet);
        page.sheetMm = QSizeF(width, height);
        // Set before any operation is read, because x(), y() and rect() measure against it.
        m_sheetMm = page.sheetMm;
        // One Reader goes through many pages, so the text budgets start again with each.
        m_pageUnits = 0;
        m_pageShapedUnits = 0;
        const quint32 ops
            = count(minOpBytes, m_limits.maxOpsPerPage, QStringLiteral("túl sok rajzelem"));
        // The count has passed its bounds by now, so the reservation can't grow past what the
        // input and the limits allow.
        page.ops.reserve(ops);
        for (quint32 i = 0; i < ops; ++i)
            page.ops.push_back(op());
        return page;
    }

    void header()
    {
        if (remaining() < qsizetype(sizeof magic)
            || std::memcmp(m_in.data(), magic, sizeof magic) != 0)
            throw Error(QStringLiteral("ez nem Vetrana oldalfájl"));
        take(sizeof magic);
        // The version is looked at before the checksum, so a file of another version is reported
        // as that and not as a damaged one.
        const quint32 version = integer<quint32>();
        if (version != currentVersion)
            throw Error(QStringLiteral("ismeretlen fájlverzió (%1)").arg(version));
        // Ensures that the checksum lies wholly after the 12 bytes already read.
        if (remaining() < checksumBytes)
            throw Error(QStringLiteral("a fájl csonka, a vége hiányzik"));
        const QByteArrayView body = m_in.first(m_in.size() - checksumBytes);
        if (QCryptographicHash::hash(body, checksumKind) != m_in.last(checksumBytes))
            throw Error(QStringLiteral("a fájl sérült"));
        // Cuts the checksum off the input while m_pos stays where it is: of a 1000-byte file 968
        // remain, and reading goes on at byte 12. The end of the input is then the end of the last
        // page.
        m_in = body;
    }
    PageStore pages()
    {
        header();
        // The page count has no limit of its own beyond the bytes left, at least 20 for a page.
        const quint32 n = count(minPageBytes, std::numeric_limits<quint32>::max(),
                                QStringLiteral("túl sok oldal"));
        PageStore pages;
        for (quint32 i = 0; i < n; ++i) {
            pages.add(page());
            // Asked after each page, so a file with too many colours is refused without reading
            // the rest.
            if (pages.colorCount() > m_limits.maxColors)
                throw damaged(QStringLiteral("túl sok különböző szín"));
        }
        // The pages must use up the body exactly; bytes left over mean that the count and the
        // content disagree.
        if (remaining() != 0)
            throw damaged(QStringLiteral("fölösleges bájtok a fájl végén"));
        return pages;
    }

private:
    QByteArrayView m_in;
    const PageLimits &m_limits;
    QSizeF m_sheetMm;
    qsizetype m_pageUnits = 0;
    qsizetype m_pageShapedUnits = 0;
    qsizetype m_pos = 0;
};

Error cannotLoad(const QString &path, const QString &reason)
{
    return Error(QStringLiteral("A(z) „%1” nem tölthető be: %2")
                     .arg(QDir::toNativeSeparators(path), reason));
}

Error cannotSave(const QString &path, const QString &reason)
{
    return Error(
        QStringLiteral("A(z) „%1” nem menthető: %2").arg(QDir::toNativeSeparators(path), reason));
}

// The file's bytes piece by piece, to `put`: the header, each page in turn, then the checksum
// of all before it. `checkPage` sees each page's bytes before they are put and may refuse
// them by throwing; only one page's bytes are held at a time.
template<typename Put, typename CheckPage>
void writeFile(const PageStore &pages, Put put, CheckPage checkPage)
{
    QCryptographicHash checksum(checksumKind);
    // Each piece enters the checksum and goes out in the same step, so the sum covers just what
    // was put, in the same order.
    const auto putSummed = [&](const QByteArray &piece) {
        checksum.addData(piece);
        put(piece);
    };
    Writer header;
    header.bytes(magic, sizeof magic);
    header.u32(currentVersion);
    header.u32(quint32(pages.size()));
    putSummed(header.take());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        Writer page;
        page.page(pages.page(i));
        const QByteArray bytes = page.take();
        checkPage(bytes);
        putSummed(bytes);
    }
    // Goes straight to put, as the checksum can't cover itself.
    put(checksum.result());
}

} // namespace

// Keeps the whole file in memory and refuses nothing, unlike save(); parse() may therefore reject
// what this returns.
QByteArray serialize(const PageStore &pages)
{
    QByteArray bytes;
    writeFile(
        pages, [&](const QByteArray &piece) { bytes.append(piece); }, [](const QByteArray &) {});
    return bytes;
}

PageStore parse(const QByteArray &bytes)
{
    const PageLimits limits = PageLimits::ofReport();
    return Reader(bytes, limits).pages();
}

void save(const PageStore &pages, const QString &path)
{
    SaveFile file(path);
    if (!file.open())
        throw cannotSave(path,
                         QStringLiteral("a fájl nem hozható létre (%1)").arg(file.failureReason()));
    // A file that its own loader would refuse is not worth writing: each page is read back as
    // the loader reads it before it is written, and an uncommitted file is dropped.
    const PageLimits limits = PageLimits::ofReport();
    // Colours are counted over all pages, which the check of a single page can't see, so this is
    // asked once, before the first byte is written.
    if (pages.colorCount() > limits.maxColors)
        throw cannotSave(path, damaged(QStringLiteral("túl sok különböző szín")).message());
    const auto checkPage = [&](const QByteArray &bytes) {
        try {
            // Starts directly at the page, without header(), since these bytes are one page and
            // nothing else.
            Reader(bytes, limits).page();
        } catch (const Error &e) {
            // The Reader's message knows no file, so it is wrapped with the path here.
            throw cannotSave(path, e.message());
        }
    };
    const auto put = [&](const QByteArray &piece) {
        if (!writeWhole(file, piece.constData(), piece.size()))
            throw cannotSave(
                path, QStringLiteral("a fájl írása nem sikerült (%1)").arg(cancelWithReason(file)));
    };
    writeFile(pages, put, checkPage);
    QString reason;
    if (!commitWholeFile(file, reason))
        throw cannotSave(path, QStringLiteral("a fájl írása nem sikerült (%1)").arg(reason));
}

PageStore load(const QString &path)
{
    const QFileInfo info(path);
    // Only regular files: opening a pipe or a device could block or never end.
    if (!info.isFile())
        throw cannotLoad(path, QStringLiteral("nincs ilyen fájl"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw cannotLoad(path, file.errorString());
    const QByteArray bytes = file.readAll();
    // A read that broke off still returns bytes, so the error state is asked before they are
    // parsed; otherwise a disk error would be reported as a damaged file.
    if (file.error() != QFileDevice::NoError)
        throw cannotLoad(path, file.errorString());
    try {
        return parse(bytes);
    } catch (const Error &e) {
        throw cannotLoad(path, e.message());
    }
}

} // namespace vetrana::PageFile
