#include "report/pdf/PdfDocument.h"

#include "data/Error.h"
#include "report/output/SaveFileCommit.h"

#include <QIODevice>

#include <new>

namespace vetrana::pdf {

namespace {

// The device gets the file in blocks of about this size.
constexpr std::size_t flushSize = 1 << 20;
// Level 1: most of the size gain at a fraction of the default level's time.
constexpr int deflateLevel = 1;
// qCompress puts the uncompressed length before the zlib stream.
constexpr qsizetype qCompressPrefix = 4;

} // namespace

QByteArray deflate(std::string_view data)
{
    QByteArray compressed = qCompress(reinterpret_cast<const uchar *>(data.data()),
                                      static_cast<qsizetype>(data.size()), deflateLevel);
    // qCompress gives nothing at all when zlib finds no memory.
    if (compressed.size() < qCompressPrefix)
        throw std::bad_alloc();
    return compressed.sliced(qCompressPrefix);
}

PdfDocument::PdfDocument(QIODevice &out)
    : m_out(out)
    , m_offsets(1, 0)
{
    // The comment of high bytes tells transfer programs that the file is binary.
    m_buffer << "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
}

int PdfDocument::reserveObject()
{
    m_offsets.push_back(-1);
    return static_cast<int>(m_offsets.size() - 1);
}

PdfBuffer &PdfDocument::beginObject(int number)
{
    m_offsets[static_cast<std::size_t>(number)]
        = m_written + static_cast<std::int64_t>(m_buffer.size());
    m_buffer.appendInt(number) << " 0 obj\n";
    return m_buffer;
}

void PdfDocument::endObject()
{
    m_buffer << "\nendobj\n";
    flushIfFull();
}

void PdfDocument::writeStream(int number, std::string_view dictionary, std::string_view data,
                              bool compress)
{
    if (compress) {
        writeDeflatedStream(number, dictionary, deflate(data));
        return;
    }
    PdfBuffer &out = beginObject(number);
    out << "<<" << dictionary << "/Length ";
    out.appendInt(static_cast<std::int64_t>(data.size())) << ">>\nstream\n" << data;
    out << "\nendstream";
    endObject();
}

void PdfDocument::writeDeflatedStream(int number, std::string_view dictionary,
                                      const QByteArray &packed)
{
    PdfBuffer &out = beginObject(number);
    out << "<<" << dictionary << "/Filter/FlateDecode/Length ";
    out.appendInt(packed.size()) << ">>\nstream\n" << packed;
    out << "\nendstream";
    endObject();
}

bool PdfDocument::finish(int catalog, int info)
{
    refuseUnwrittenObjects();
    const std::int64_t xref = m_written + static_cast<std::int64_t>(m_buffer.size());
    m_buffer << "xref\n0 ";
    m_buffer.appendInt(static_cast<std::int64_t>(m_offsets.size())) << "\n0000000000 65535 f \n";
    for (std::size_t i = 1; i < m_offsets.size(); ++i) {
        char entry[] = "0000000000 00000 n \n";
        std::int64_t offset = m_offsets[i];
        for (int digit = 9; digit >= 0; --digit, offset /= 10)
            entry[digit] = static_cast<char>('0' + offset % 10);
        m_buffer << std::string_view(entry, 20);
    }
    m_buffer << "trailer\n<</Size ";
    m_buffer.appendInt(static_cast<std::int64_t>(m_offsets.size())) << "/Root ";
    m_buffer.appendReference(catalog) << "/Info ";
    m_buffer.appendReference(info) << ">>\nstartxref\n";
    m_buffer.appendInt(xref) << "\n%%EOF\n";
    flush();
    return m_complete;
}

// An object reserved and never written has no offset for its cross-reference entry: the table
// would be broken for every reader.
void PdfDocument::refuseUnwrittenObjects() const
{
    for (std::size_t i = 1; i < m_offsets.size(); ++i) {
        if (m_offsets[i] < 0)
            throw Error(QStringLiteral("A PDF-fájl hiányos lenne: a(z) %1. objektuma nincs megírva")
                            .arg(i));
    }
}

void PdfDocument::flushIfFull()
{
    if (m_buffer.size() >= flushSize)
        flush();
}

void PdfDocument::flush()
{
    // After a short write the file is discarded whole: nothing more need reach it.
    if (m_complete) {
        const auto size = static_cast<qint64>(m_buffer.size());
        m_complete = writeWhole(m_out, m_buffer.data(), size);
    }
    m_written += static_cast<std::int64_t>(m_buffer.size());
    m_buffer.clear();
}

} // namespace vetrana::pdf
