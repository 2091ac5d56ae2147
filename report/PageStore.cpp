#include "report/PageStore.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace vetrana {

namespace {

enum class Kind : quint8 { Fill, FrameLine, Text };

template<class... Fs> struct Overloaded : Fs...
{
    using Fs::operator()...;
};
template<class... Fs> Overloaded(Fs...) -> Overloaded<Fs...>;

class Packer
{
public:
    explicit Packer(std::vector<char> &room)
        : m_room(room)
    {
    }
    template<class T> void put(const T &value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        append(reinterpret_cast<const char *>(&value), sizeof value);
    }
    void put(const QRectF &rect)
    {
        put(rect.x());
        put(rect.y());
        put(rect.width());
        put(rect.height());
    }
    void put(const QString &text)
    {
        put(quint32(text.size()));
        append(reinterpret_cast<const char *>(text.constData()),
               std::size_t(text.size()) * sizeof(QChar));
    }
    // The block, at exactly its size; the bytes keep their room for the next page.
    QByteArray block() const { return QByteArray(m_room.data(), qsizetype(m_used)); }

private:
    void append(const char *data, std::size_t size)
    {
        if (m_used + size > m_room.size())
            m_room.resize(std::max(2 * m_room.size(), m_used + size));
        std::memcpy(m_room.data() + m_used, data, size);
        m_used += size;
    }

    std::vector<char> &m_room;
    std::size_t m_used = 0;
};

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
        std::memcpy(&value, m_at, sizeof value);
        m_at += sizeof value;
        return value;
    }
    QRectF rect()
    {
        const double x = get<double>();
        const double y = get<double>();
        const double width = get<double>();
        return QRectF(x, y, width, get<double>());
    }
    QString text()
    {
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
    if (lastFound < table.size() && same(table[lastFound], value))
        return lastFound;
    lastFound = quint16(
        std::find_if(table.begin(), table.end(), [&](const T &known) { return same(known, value); })
        - table.begin());
    if (lastFound == table.size())
        table.push_back(value);
    return lastFound;
}

} // namespace

PageStore::PageStore(const std::vector<Page> &pages)
{
    for (const Page &page : pages)
        add(page);
}

void PageStore::add(const Page &page)
{
    Packer packer(m_packing);
    packer.put(page.sheetMm.width());
    packer.put(page.sheetMm.height());
    packer.put(quint32(page.ops.size()));
    for (const PageOp &op : page.ops) {
        std::visit(Overloaded{[&](const FillOp &fill) {
                                  packer.put(Kind::Fill);
                                  packer.put(indexIn(m_colors, fill.color, m_lastFillColor));
                                  packer.put(fill.rectMm);
                              },
                              [&](const FrameLineOp &line) {
                                  packer.put(Kind::FrameLine);
                                  packer.put(indexIn(m_colors, line.color, m_lastLineColor));
                                  packer.put(line.edge);
                                  packer.put(line.leftMm);
                                  packer.put(line.rightMm);
                                  packer.put(line.edgeYMm);
                                  packer.put(line.thicknessMm);
                              },
                              [&](const TextOp &text) {
                                  packer.put(Kind::Text);
                                  packer.put(indexIn(m_colors, text.color, m_lastTextColor));
                                  packer.put(indexIn(m_fonts, text.font, m_lastFont));
                                  packer.put(text.align);
                                  packer.put(text.anchorMm.x());
                                  packer.put(text.anchorMm.y());
                                  packer.put(text.text);
                              }},
                   op);
    }
    m_pages.push_back(packer.block());
}

Page PageStore::page(std::size_t index) const
{
    Unpacker unpacker(m_pages.at(index));
    Page page;
    const double width = unpacker.get<double>();
    page.sheetMm = QSizeF(width, unpacker.get<double>());
    page.ops.reserve(unpacker.get<quint32>());
    while (!unpacker.atEnd()) {
        const auto kind = unpacker.get<Kind>();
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

void PageStore::clear()
{
    m_pages.clear();
    m_fonts.clear();
    m_colors.clear();
    m_packing.clear();
}

} // namespace vetrana
