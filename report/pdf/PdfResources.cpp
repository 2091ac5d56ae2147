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

PdfResources::Face &PdfResources::face(const QRawFont &font)
{
    for (Face &known : m_faces) {
        if (sameFace(known.font, font))
            return known;
    }
    return m_faces.emplace_back(Face{font, std::make_unique<PdfFace>(font, m_document)});
}

PdfFont &PdfResources::addFont(std::unique_ptr<PdfFont> font)
{
    return *m_fonts.emplace_back(std::move(font));
}

PdfFont &PdfResources::shapingFont(const QRawFont &font)
{
    Face &known = face(font);
    if (!known.shaping) {
        known.shaping = &addFont(std::make_unique<PdfFont>(*known.embedded, m_document,
                                                           static_cast<int>(m_fonts.size())));
    }
    return *known.shaping;
}

PdfFont &PdfResources::layoutFont(const QRawFont &font, const PdfFont::Advances &advances)
{
    return addFont(std::make_unique<PdfFont>(*face(font).embedded, advances, m_document,
                                             static_cast<int>(m_fonts.size())));
}

void PdfResources::appendAlphaState(PdfBuffer &out, int alpha)
{
    m_alphaUsed[static_cast<std::size_t>(alpha)] = true;
    out << "/A";
    out.appendInt(alpha) << " gs\n";
}

void PdfResources::write()
{
    for (const auto &font : m_fonts)
        font->passCharactersToFace();
    for (const Face &known : m_faces) {
        if (known.embedded->canEmbed())
            known.embedded->write(m_document);
    }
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
        out.appendReference(font->objectNumber());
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
