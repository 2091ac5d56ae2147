#pragma once

#include "report/pdf/PdfFont.h"

#include <QRawFont>

#include <array>
#include <memory>
#include <vector>

namespace vetrana::pdf {

class PdfBuffer;
class PdfDocument;

// What the pages' content streams name: the fonts embedded and the graphics states of
// translucent colours. All pages share one resource dictionary, written when the last page
// is done and every font's subset is known.
class PdfResources
{
public:
    explicit PdfResources(PdfDocument &document);

    int objectNumber() const { return m_objectNumber; }
    // The embedded font of a face (one per face, whatever the sizes it is used at).
    PdfFont &font(const QRawFont &face);
    // Selects the graphics state that paints at an alpha of 0 to 255.
    void appendAlphaState(PdfBuffer &out, int alpha);

    void write();

private:
    PdfDocument &m_document;
    int m_objectNumber;
    std::vector<std::unique_ptr<PdfFont>> m_fonts;
    std::vector<QRawFont> m_faces;
    std::array<bool, 256> m_alphaUsed{};
};

} // namespace vetrana::pdf
