#pragma once

#include "report/pages/Page.h"

#include <QByteArray>
#include <QColor>

#include <cstddef>
#include <vector>

namespace vetrana {

// Produced pages kept for painting later, each packed into one block of exactly its size:
// coordinates as they are, text as its characters, fonts and colours held once for the whole
// store. A page takes about a fifth of the room of its drawing operations as values.
class PageStore
{
public:
    PageStore() = default;
    explicit PageStore(const std::vector<Page> &pages);

    void add(const Page &page);
    // A page packed straight into the store, one operation at a time: begun, given its
    // operations in drawing order, and kept once finished. One page is packed at a time; add()
    // packs its page the same way.
    void beginPage(const QSizeF &sheetMm);
    void addFill(const FillOp &fill);
    void addFrameLine(const FrameLineOp &line);
    void addText(const QString &text, const FontSpec &font, const QColor &color,
                 const QPointF &anchorMm, TextOp::Align align);
    void finishPage();

    Page page(std::size_t index) const;
    // Every page unpacked, for comparing whole reports.
    std::vector<Page> unpacked() const;
    std::size_t size() const { return m_pages.size(); }
    // Distinct colours among all pages.
    std::size_t colorCount() const { return m_colors.size(); }
    // Fonts and colours are found by 16-bit indexes; adding one more distinct value than that
    // throws vetrana::Error.
    static constexpr std::size_t maxTableEntries = 65536;
    bool empty() const { return m_pages.empty(); }
    void clear();

private:
    // Where a page's number of operations stands, after the sheet's width and height.
    static constexpr std::size_t opCountOffset = 2 * sizeof(double);

    // Room for a page's next bytes, at the end of what it has so far.
    char *packingRoom(std::size_t size);

    std::vector<QByteArray> m_pages;
    std::vector<FontSpec> m_fonts;
    std::vector<QColor> m_colors;
    // Where the last font and each kind of operation's last colour were found in their tables:
    // each kind mostly repeats one colour.
    quint16 m_lastFont = 0;
    quint16 m_lastFillColor = 0;
    quint16 m_lastLineColor = 0;
    quint16 m_lastTextColor = 0;
    // Room a page is packed in before it is copied to its block, kept for the next page, and how
    // much of it and how many operations the page has so far.
    std::vector<char> m_packing;
    std::size_t m_packed = 0;
    quint32 m_packedOps = 0;
};

} // namespace vetrana
