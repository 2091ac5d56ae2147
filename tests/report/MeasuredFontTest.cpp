#include "report/layout/MeasuredFont.h"

#include "report/layout/ReportFont.h"

#include <QImage>
#include <QRawFont>

#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace vetrana::test {
namespace {

QImage deviceAt(int dotsPerInch)
{
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(dotsPerInch / 0.0254));
    device.setDotsPerMeterY(qRound(dotsPerInch / 0.0254));
    return device;
}

// Report texts, pairs that fonts kern or join, and texts the shaper must see whole.
QStringList corpus()
{
    QStringList texts = {
        "Vetrana",
        "Elszámolás dátum: 2026.11.30.",
        "Műanyag rekesz 1234 600x400x150 kék fedeles ",
        "Itt lévő, más tulajdonában levő göngyöleg készlet",
        "Saját göngyöleg készlet",
        "Végösszesen:",
        "Készlet érték",
        "1 234 567 890",
        "-12 345",
        "2026.01.31. 14:05:09",
        "AVATAR Tyúk Yoyo WAW LT Te Vo P. F, r. y, \"Ő\" 'ű'",
        "office affluent ffi ffl fi fl ff",
        "Öt ÖŐÜŰ öőüű ÁÉÍÓÚ áéíóú – dash",
        "KEG 50 l rozsdamentes hordó (DIN 6647-1)",
        "  two  spaces  ",
        QString::fromUtf8("non\u00A0breaking\u00A0space"),
        QString::fromUtf8("soft\u00ADhyphen"),
        QString::fromUtf8("e\u0301 combining"),
        QString::fromUtf8("emoji \xF0\x9F\x98\x80 and €"),
        QString::fromUtf8("Ελληνικά кириллица"),
        "tab\there",
    };
    std::mt19937 random(11);
    std::uniform_int_distribution<int> character(0x20, 0x17f);
    std::uniform_int_distribution<int> length(1, 50);
    for (int i = 0; i < 300; ++i) {
        QString text;
        for (int n = length(random); n > 0; --n)
            text += QChar(char16_t(character(random)));
        texts.append(text);
    }
    return texts;
}

struct Face
{
    const char *name;
    FontSpec font;
    int dotsPerInch;
};

// The case's name, not its bytes, in the test's name.
void PrintTo(const Face &c, std::ostream *out)
{
    *out << c.name;
}

class MeasuredFontTest : public ::testing::TestWithParam<Face>
{
};

// The shaper's widths at the font's design size, one pixel a design unit, where they are the
// design's whole units on every platform; the measured widths are those scaled to the device.
class DesignShaper
{
public:
    DesignShaper(const Face &face, const QPaintDevice *device)
        : m_font(reportFont(face.font))
        , m_unitsPerEm(QRawFont::fromFont(m_font).unitsPerEm())
        , m_metrics(atDesignSize(), device)
        , m_scale(face.font.pointSize * face.dotsPerInch / 72 / m_unitsPerEm)
    {
    }

    const QFont &font() const { return m_font; }
    double units(const QString &text) const { return m_metrics.horizontalAdvance(text); }
    double width(const QString &text) const { return units(text) * m_scale; }

private:
    QFont atDesignSize() const
    {
        QFont design(m_font);
        design.setPixelSize(qRound(m_unitsPerEm));
        return design;
    }

    QFont m_font;
    double m_unitsPerEm;
    QFontMetricsF m_metrics;
    double m_scale;
};

TEST_P(MeasuredFontTest, MeasuresEveryTextAndItsPrefixesAsTheShaperDoesAtTheDesignSize)
{
    const QImage device = deviceAt(GetParam().dotsPerInch);
    const DesignShaper shaper(GetParam(), &device);
    const MeasuredFont measured(shaper.font(), &device);
    for (const QString &text : corpus()) {
        MeasuredFont::PenPositions pens;
        const bool plain = measured.penPositions(text, pens);
        EXPECT_EQ(plain, MeasuredFont::isPlain(text)) << text.toStdString();
        for (qsizetype end = 1; end <= text.size(); ++end) {
            const QString prefix = text.left(end);
            ASSERT_EQ(measured.width(prefix), shaper.width(prefix)) << prefix.toStdString();
        }
        if (plain) {
            EXPECT_EQ(shaper.units(text), std::round(shaper.units(text))) << text.toStdString();
            EXPECT_EQ(pens.front(), 0);
            EXPECT_EQ(pens.back(), shaper.width(text)) << text.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Faces, MeasuredFontTest,
                         ::testing::Values(Face{"Arial9At1200", {"Arial", 9, false}, 1200},
                                           Face{"Arial9BoldAt1200", {"Arial", 9, true}, 1200},
                                           Face{"Arial14BoldAt1200", {"Arial", 14, true}, 1200},
                                           Face{"Arial10At96", {"Arial", 10, false}, 96},
                                           Face{"Arial9BoldAt254", {"Arial", 9, true}, 254}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace vetrana::test
