#pragma once

#include "report/pdf/PdfFace.h"
#include "report/pdf/PdfFont.h"

#include <QRawFont>

#include <array>
#include <memory>
#include <vector>

namespace vetrana::pdf {

class PdfBuffer;
class PdfDocument;

// What the pages' content streams name: the font resources over the faces embedded, and the
// graphics states of translucent colours. All pages share one resource dictionary, written
// when the last page is done and every face's subset is known.
class PdfResources
{
public:
    explicit PdfResources(PdfDocument &document);

    int objectNumber() const { return m_objectNumber; }
    // The font resource of a face with the face's own widths, for shaped text.
    PdfFont &shapingFont(const QRawFont &face);
    // A new font resource of a face with the advances given, for plain text of one size.
    PdfFont &layoutFont(const QRawFont &face, const PdfFont::Advances &advances);
    // Selects the graphics state that paints at an alpha of 0 to 255.
    void appendAlphaState(PdfBuffer &out, int alpha);

    void write();

private:
    struct Face
    {
        QRawFont font;
        std::unique_ptr<PdfFace> embedded;
        PdfFont *shaping = nullptr;
    };

    Face &face(const QRawFont &font);
    PdfFont &addFont(std::unique_ptr<PdfFont> font);

    PdfDocument &m_document;
    int m_objectNumber;
    std::vector<Face> m_faces;
    std::vector<std::unique_ptr<PdfFont>> m_fonts;
    std::array<bool, 256> m_alphaUsed{};
};

} // namespace vetrana::pdf
