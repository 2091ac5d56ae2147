#include "report/layout/TextLayout.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace vetrana {

namespace {

constexpr double heightToleranceMm = 0.1;

QStringList splitAtCarriageReturns(const QString &text)
{
    QString withoutLineFeeds = text;
    withoutLineFeeds.remove(QLatin1Char('\n'));
    return withoutLineFeeds.split(QLatin1Char('\r'));
}

// Words end after a space or a hyphen, which belong to the word.
QStringList wordsOf(const QString &line)
{
    QStringList words;
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == QLatin1Char(' ') || line[i] == QLatin1Char('-')) {
            words.append(line.mid(start, i + 1 - start));
            start = i + 1;
        }
    }
    if (start < line.size())
        words.append(line.mid(start));
    return words;
}

// The longest run of whole characters from the word's start that fits the width.
QString leadingCharactersThatFit(const QString &word, double widthMm, const FontSpec &font,
                                 const TextMeasurer &measurer)
{
    std::vector<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
    while (finder.toNextBoundary() > 0)
        ends.push_back(finder.position());
    // Widths grow with the length, so the last fitting end is found by halving.
    const auto firstTooWide = std::partition_point(ends.begin(), ends.end(), [&](qsizetype end) {
        return measurer.widthMm(word.left(end), font) <= widthMm;
    });
    return firstTooWide == ends.begin() ? QString() : word.left(*(firstTooWide - 1));
}

// Appends the line's wrapped lines to the box's lines, so a line that fits costs no list of its
// own.
void wrapLine(const QString &line, double widthMm, const FontSpec &font,
              const TextMeasurer &measurer, QStringList &lines)
{
    if (measurer.widthMm(line, font) <= widthMm) {
        lines.append(line);
        return;
    }
    QString current;
    for (const QString &word : wordsOf(line)) {
        if (!current.isEmpty() && measurer.widthMm(current + word, font) <= widthMm) {
            current += word;
            continue;
        }
        if (!current.isEmpty())
            lines.append(current);
        current = measurer.widthMm(word, font) <= widthMm
            ? word
            : leadingCharactersThatFit(word, widthMm, font, measurer);
    }
    if (!current.isEmpty())
        lines.append(current);
}

} // namespace

BoxText layOutBoxText(const QString &text, const QSizeF &boxMm, bool autoSize, const FontSpec &font,
                      const TextMeasurer &measurer)
{
    BoxText laidOut;
    layOutBoxText(text, boxMm, autoSize, font, measurer, laidOut);
    return laidOut;
}

void layOutBoxText(const QString &text, const QSizeF &boxMm, bool autoSize, const FontSpec &font,
                   const TextMeasurer &measurer, BoxText &laidOut)
{
    laidOut.lines.clear();
    laidOut.widthMm = boxMm.width();
    laidOut.lineHeightMm = measurer.lineHeightMm(font);
    if (text.isEmpty())
        return;
    const auto layOutLine = [&](const QString &line) {
        if (autoSize) {
            laidOut.lines.append(line);
            laidOut.widthMm = std::max(laidOut.widthMm, measurer.widthMm(line, font));
        } else {
            wrapLine(line, boxMm.width(), font, measurer, laidOut.lines);
        }
    };
    // Most texts are one line, laid out without splitting; one look at each character tells.
    const bool breaksLines = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == QLatin1Char('\r') || c == QLatin1Char('\n');
    });
    if (breaksLines) {
        for (const QString &line : splitAtCarriageReturns(text))
            layOutLine(line);
    } else {
        layOutLine(text);
    }
    const auto fitting = static_cast<qsizetype>(
        std::max(0.0, (boxMm.height() + heightToleranceMm) / laidOut.lineHeightMm));
    if (laidOut.lines.size() > fitting)
        laidOut.lines.resize(fitting);
}

} // namespace vetrana
