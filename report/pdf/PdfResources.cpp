#include "report/pdf/PdfResources.h"

#include "report/pdf/PdfDocument.h"

namespace vetrana::pdf {

namespace {

bool sameFace(const QRawFont &a, const QRawFont &b)
{
    return a.familyName() == b.familyName() && a.styleName() == b.styleName()
        && a.weight() == b.weight() && a.style() == b.style();
}

} // namespace

PdfResources::PdfResources(PdfDocument &document)
    : m_document(document)
    , m_objectNumber(document.reserveObject())
{
}

PdfFont &PdfResources::font(const QRawFont &face)
{
    for (std::size_t i = 0; i < m_faces.size(); ++i) {
        if (sameFace(m_faces[i], face))
            return *m_fonts[i];
    }
    m_faces.push_back(face);
    return *m_fonts.emplace_back(
        std::make_unique<PdfFont>(face, m_document, static_cast<int>(m_fonts.size())));
}

void PdfResources::appendAlphaState(PdfBuffer &out, int alpha)
{
    m_alphaUsed[static_cast<std::size_t>(alpha)] = true;
    out << "/A";
    out.appendInt(alpha) << " gs\n";
}

void PdfResources::write()
{
    for (const auto &font : m_fonts) {
        if (font->canEmbed())
            font->write(m_document);
    }
    PdfBuffer &out = m_document.beginObject(m_objectNumber);
    out << "<</Font<<";
    for (const auto &font : m_fonts) {
        if (!font->canEmbed())
            continue;
        out << "/F";
        out.appendInt(font->resourceIndex()) << ' ';
        out.appendInt(font->objectNumber()) << " 0 R";
    }
    out << ">>/ExtGState<<";
    for (int alpha = 0; alpha < 256; ++alpha) {
        if (!m_alphaUsed[static_cast<std::size_t>(alpha)])
            continue;
        out << "/A";
        out.appendInt(alpha) << "<</ca ";
        out.appendFixed<4>(alpha / 255.0) << "/CA ";
        out.appendFixed<4>(alpha / 255.0) << ">>";
    }
    out << ">>>>";
    m_document.endObject();
}

} // namespace vetrana::pdf
