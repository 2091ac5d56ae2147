#pragma once

#include "report/pages/Page.h"

#include <QString>

namespace vetrana {

// Width and line height of a text in a font, in millimetres, as the output device that the
// pages are for would lay it out.
class TextMeasurer
{
public:
    virtual ~TextMeasurer() = default;

    virtual double widthMm(const QString &text, const FontSpec &font) const = 0;
    virtual double lineHeightMm(const FontSpec &font) const = 0;
};

} // namespace vetrana
