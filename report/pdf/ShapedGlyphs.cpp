#include "report/pdf/ShapedGlyphs.h"

#include <QGlyphRun>
#include <QTextBoundaryFinder>
#include <QTextLine>

#include <algorithm>
#include <utility>

namespace vetrana::pdf {

namespace {

// A glyph standing for two characters or more (a ligature) is found once for each; only the
// glyphs from the cluster before on may be it.
std::size_t glyphAt(std::vector<ShapedGlyph> &glyphs, std::size_t from, const QRawFont &font,
                    quint32 id, const QPointF &position)
{
    for (std::size_t i = from; i < glyphs.size(); ++i) {
        if (glyphs[i].id == id && glyphs[i].position == position && glyphs[i].font == font)
            return i;
    }
    glyphs.push_back({font, id, position, {}});
    return glyphs.size() - 1;
}

// Where the character of a cluster lies whose own glyph in the font this is (a base letter,
// or a mark drawn apart from it): its start and length, a length of 0 when there is none.
std::pair<qsizetype, qsizetype> characterOf(const ShapedGlyph &glyph, QStringView cluster)
{
    for (qsizetype at = 0; at < cluster.size();) {
        const qsizetype length = cluster[at].isHighSurrogate() && at + 1 < cluster.size() ? 2 : 1;
        const QList<quint32> own
            = glyph.font.glyphIndexesForString(cluster.sliced(at, length).toString());
        if (own.size() == 1 && own.front() == glyph.id)
            return {at, length};
        at += length;
    }
    return {0, 0};
}

// A cluster's characters shared among its glyphs: each glyph that is some character's own
// gets that character, the first glyph the characters left over.
void giveText(std::vector<ShapedGlyph> &glyphs, const std::vector<std::size_t> &drawn,
              QStringView cluster)
{
    if (drawn.empty())
        return;
    if (drawn.size() == 1) {
        glyphs[drawn.front()].text += cluster;
        return;
    }
    QString rest = cluster.toString();
    for (const std::size_t i : drawn) {
        const auto [at, length] = characterOf(glyphs[i], rest);
        glyphs[i].text += QStringView(rest).sliced(at, length);
        rest.remove(at, length);
    }
    glyphs[drawn.front()].text += rest;
}

} // namespace

std::vector<ShapedGlyph> shapedGlyphs(const QTextLine &line, QStringView word, int start)
{
    std::vector<ShapedGlyph> glyphs;
    std::size_t previousCluster = 0;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, word.data(), int(word.size()));
    for (qsizetype from = 0, to = clusters.toNextBoundary(); to > from;
         from = to, to = clusters.toNextBoundary()) {
        std::vector<std::size_t> drawn;
        for (const QGlyphRun &run : line.glyphRuns(start + int(from), int(to - from))) {
            const QRawFont font = run.rawFont();
            const QList<quint32> ids = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < ids.size(); ++i)
                drawn.push_back(glyphAt(glyphs, previousCluster, font, ids[i], positions[i]));
        }
        giveText(glyphs, drawn, word.sliced(from, to - from));
        if (!drawn.empty())
            previousCluster = *std::min_element(drawn.begin(), drawn.end());
    }
    return glyphs;
}

} // namespace vetrana::pdf
