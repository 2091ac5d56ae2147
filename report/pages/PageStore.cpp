/*
 * Packs drawing operations into one growing byte buffer and copies the result out as a block per
 * page, then reads such blocks back into Page values. Packing runs beginPage, then the add
 * functions, then finishPage, with the buffer, its fill mark and the operation count shared
 * between them. Fonts and colours go into two tables that grow with the store, and blocks hold
 * only indexes into them, so a block can be read only with its own store's tables. Writer and
 * Unpacker must agree on field order and widths, since apart from each operation's kind nothing in
 * a block says what follows.
 */
#include "report/pages/PageStore.h"

#include "data/Error.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace vetrana {

namespace {

// Written as the first byte of each operation; page() picks the fields to read by it.
enum class Kind : quint8 { Fill, FrameLine, Text };

// Writes values one after another into room made for them beforehand.
class Writer
{
public:
    explicit Writer(char *room)
        : m_at(room)
    {
    }
    // Sums the fields without the padding a struct would have: a fill takes 1 + 2 + 4 * 8 = 35
    // bytes.
    template<class... Ts> static constexpr std::size_t sizeOf() { return (sizeof(Ts) + ...); }
    template<class T> Writer &put(const T &value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        std::memcpy(m_at, &value, sizeof value);
        m_at += sizeof value;
        return *this;
    }
    // The size is in bytes, not characters, and no length is written here; addText puts the length
    // first.
    Writer &put(const QChar *chars, std::size_t bytes)
    {
        std::memcpy(m_at, chars, bytes);
        m_at += bytes;
        return *this;
    }

private:
    char *m_at;
};

// Walks one block from front to back. It keeps bare pointers, so the block must outlive it.
class Unpacker
{
public:
    explicit Unpacker(const QByteArray &block)
        : m_at(block.constData())
        , m_end(block.constData() + block.size())
    {
    }
    bool atEnd() const { return m_at >= m_end; }
    template<class T> T get()
    {
        static_assert(std::is_trivially_copyable_v<T>);
        T value;
        // Copied rather than read through a cast pointer, because packed fields need not be
        // aligned: the x of a page's first fill stands at byte 20 + 3 = 23.
        std::memcpy(&value, m_at, sizeof value);
        m_at += sizeof value;
        return value;
    }
    QRectF rect()
    {
        // Each read moves the position, and C++ leaves the order of call arguments open, so all
        // but the last value are read into locals first.
        const double x = get<double>();
        const double y = get<double>();
        const double width = get<double>();
        return QRectF(x, y, width, get<double>());
    }
    QString text()
    {
        // The stored length counts UTF-16 units: "abc" is stored as 3 followed by 6 bytes.
        const auto size = qsizetype(get<quint32>());
        QString text(reinterpret_cast<const QChar *>(m_at), size);
        m_at += size * qsizetype(sizeof(QChar));
        return text;
    }

private:
    const char *m_at;
    const char *m_end;
};

// Copies of one colour are alike to the byte, which tells without a call into the colour's
// library; a value held for another that is alike to the byte unpacks exactly as that one.
bool same(const QColor &known, const QColor &color)
{
    return std::memcmp(&known, &color, sizeof(QColor)) == 0 || known == color;
}

bool same(const FontSpec &known, const FontSpec &font)
{
    return known == font;
}

// Where a value stands in a store's table, added at its end when new. Operations repeat a few
// values, so the table is short and the value last found is looked at first.
template<class T> quint16 indexIn(std::vector<T> &table, const T &value, quint16 &lastFound)
{
    // The bounds check also covers an empty table, such as after clear(), which leaves the
    // remembered indexes as they were.
    if (lastFound < table.size() && same(table[lastFound], value))
        return lastFound;
    const auto found = std::size_t(
        std::find_if(table.begin(), table.end(), [&](const T &known) { return same(known, value); })
        - table.begin());
    if (found == table.size()) {
        // The highest index is 65535, the most a quint16 holds, so a full table throws before
        // anything is added.
        if (table.size() == PageStore::maxTableEntries)
            throw Error(QStringLiteral("túl sok különböző szín vagy betűtípus"));
        table.push_back(value);
    }
    lastFound = quint16(found);
    return lastFound;
}

} // namespace

PageStore::PageStore(const std::vector<Page> &pages)
{
    for (const Page &page : pages)
        add(page);
}

// Returns a pointer good only until the next call, as growing may move the buffer. It at least
// doubles when short: from empty, a 20-byte header makes it 20, and a 35-byte fill then makes it
// max(40, 55) = 55.
char *PageStore::packingRoom(std::size_t size)
{
    if (m_packed + size > m_packing.size())
        m_packing.resize(std::max(2 * m_packing.size(), m_packed + size));
    char *room = m_packing.data() + m_packed;
    m_packed += size;
    return room;
}

void PageStore::add(const Page &page)
{
    beginPage(page.sheetMm);
    for (const PageOp &op : page.ops) {
        std::visit(Overloaded{[&](const FillOp &fill) { addFill(fill); },
                              [&](const FrameLineOp &line) { addFrameLine(line); },
                              [&](const TextOp &text) {
                                  addText(text.text, text.font, text.color, text.anchorMm,
                                          text.align);
                              }},
                   op);
    }
    finishPage();
}

// Starts again at the front of the buffer, so a page left unfinished, say because a table was
// full, is dropped.
void PageStore::beginPage(const QSizeF &sheetMm)
{
    m_packed = 0;
    m_packedOps = 0;
    // The number of operations is written when the page is finished.
    Writer(packingRoom(opCountOffset + sizeof m_packedOps))
        .put(sheetMm.width())
        .put(sheetMm.height())
        .put(quint32(0));
}

void PageStore::addFill(const FillOp &fill)
{
    ++m_packedOps;
    const QRectF &rect = fill.rectMm;
    Writer(packingRoom(Writer::sizeOf<Kind, quint16, double, double, double, double>()))
        .put(Kind::Fill)
        .put(indexIn(m_colors, fill.color, m_lastFillColor))
        .put(rect.x())
        .put(rect.y())
        .put(rect.width())
        .put(rect.height());
}

void PageStore::addFrameLine(const FrameLineOp &line)
{
    ++m_packedOps;
    Writer(packingRoom(
               Writer::sizeOf<Kind, quint16, FrameLineOp::Edge, double, double, double, double>()))
        .put(Kind::FrameLine)
        .put(indexIn(m_colors, line.color, m_lastLineColor))
        .put(line.edge)
        .put(line.leftMm)
        .put(line.rightMm)
        .put(line.edgeYMm)
        .put(line.thicknessMm);
}

void PageStore::addText(const QString &text, const FontSpec &font, const QColor &color,
                        const QPointF &anchorMm, TextOp::Align align)
{
    ++m_packedOps;
    const std::size_t textBytes = std::size_t(text.size()) * sizeof(QChar);
    Writer(
        packingRoom(Writer::sizeOf<Kind, quint16, quint16, TextOp::Align, double, double, quint32>()
                    + textBytes))
        .put(Kind::Text)
        .put(indexIn(m_colors, color, m_lastTextColor))
        .put(indexIn(m_fonts, font, m_lastFont))
        .put(align)
        .put(anchorMm.x())
        .put(anchorMm.y())
        .put(quint32(text.size()))
        .put(text.constData(), textBytes);
}

void PageStore::finishPage()
{
    // The address is taken afresh, since the buffer may have moved after beginPage wrote the zero
    // here.
    Writer(m_packing.data() + opCountOffset).put(m_packedOps);
    // QByteArray copies just the packed bytes, which frees the buffer for the next page.
    m_pages.emplace_back(m_packing.data(), qsizetype(m_packed));
}

Page PageStore::page(std::size_t index) const
{
    // at() throws std::out_of_range for an index past the last page.
    Unpacker unpacker(m_pages.at(index));
    Page page;
    const double width = unpacker.get<double>();
    page.sheetMm = QSizeF(width, unpacker.get<double>());
    // The count only sizes the list ahead; the loop ends where the block does.
    page.ops.reserve(unpacker.get<quint32>());
    while (!unpacker.atEnd()) {
        const auto kind = unpacker.get<Kind>();
        // Read before the switch because every kind stores its colour index right after the kind
        // byte.
        const QColor &color = m_colors[unpacker.get<quint16>()];
        switch (kind) {
        case Kind::Fill:
            page.ops.emplace_back(FillOp{unpacker.rect(), color});
            break;
        case Kind::FrameLine: {
            FrameLineOp line;
            line.color = color;
            line.edge = unpacker.get<FrameLineOp::Edge>();
            line.leftMm = unpacker.get<double>();
            line.rightMm = unpacker.get<double>();
            line.edgeYMm = unpacker.get<double>();
            line.thicknessMm = unpacker.get<double>();
            page.ops.emplace_back(line);
            break;
        }
        case Kind::Text: {
            TextOp text;
            text.color = color;
            text.font = m_fonts[unpacker.get<quint16>()];
            text.align = unpacker.get<TextOp::Align>();
            const double x = unpacker.get<double>();
            text.anchorMm = QPointF(x, unpacker.get<double>());
            text.text = unpacker.text();
            page.ops.emplace_back(std::move(text));
            break;
        }
        }
    }
    return page;
}

std::vector<Page> PageStore::unpacked() const
{
    std::vector<Page> pages;
    pages.reserve(m_pages.size());
    for (std::size_t i = 0; i < m_pages.size(); ++i)
        pages.push_back(page(i));
    return pages;
}

// Blocks and tables go together, since the indexes in a block mean nothing without the tables.
void PageStore::clear()
{
    m_pages.clear();
    m_fonts.clear();
    m_colors.clear();
}

} // namespace vetrana
