#pragma once

#include "report/pdf/PdfBuffer.h"

#include <QByteArray>

#include <cstdint>
#include <string_view>
#include <vector>

class QIODevice;

namespace vetrana::pdf {

// The object layer of a PDF file: numbered objects written one after another, each one's
// offset kept for the cross-reference table that closes the file. Objects may be numbered
// before they are written (a page names its parent before the page tree exists), and are
// written in any order.
class PdfDocument
{
public:
    explicit PdfDocument(QIODevice &out);

    int reserveObject();
    // Starts object `number`; its body is then written to out() up to endObject().
    PdfBuffer &beginObject(int number);
    void endObject();
    // A stream object: the dictionary's entries (without the brackets and /Length), the data
    // compressed when it is worth it.
    void writeStream(int number, std::string_view dictionary, std::string_view data,
                     bool compress = true);
    // A stream object of data compressed beforehand by deflate().
    void writeDeflatedStream(int number, std::string_view dictionary, const QByteArray &packed);
    // The cross-reference table and trailer; everything written reaches the device. False
    // when the device took less than it was given (a full disk), whatever its error says.
    // Throws an Error, writing nothing more, when an object reserved was never written.
    bool finish(int catalog, int info);

private:
    void refuseUnwrittenObjects() const;
    void flushIfFull();
    void flush();

    QIODevice &m_out;
    PdfBuffer m_buffer;
    // Bytes already handed to the device.
    std::int64_t m_written = 0;
    bool m_complete = true;
    std::vector<std::int64_t> m_offsets;
};

// Bytes as a zlib stream at a fast level (FlateDecode).
QByteArray deflate(std::string_view data);

} // namespace vetrana::pdf
