#pragma once

#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QStringView>

#include <vector>

class QTextLine;

namespace vetrana::pdf {

// A glyph the shaper placed, with the characters it stands for: one letter, a letter and its
// marks drawn as one, or the letters of a ligature.
struct ShapedGlyph
{
    QRawFont font;
    quint32 id;
    // From the line's origin.
    QPointF position;
    QString text;
};

// The glyphs of a word of a shaped line (its characters from `start` on), in the order of
// the word's characters rather than on the line, so that readers taking the glyphs one by one
// read the word as written in any direction.
std::vector<ShapedGlyph> shapedGlyphs(const QTextLine &line, QStringView word, int start);

} // namespace vetrana::pdf
