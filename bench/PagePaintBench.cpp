#include "report/output/PagePainter.h"
#include "report/pages/PageFile.h"
#include "report/pages/PageLimits.h"

#include <QImage>
#include <QLocale>

#include <benchmark/benchmark.h>

namespace vetrana {
namespace {

// The preview fitting the page's width into a maximized window on a 1920-pixel screen.
constexpr double previewDotsPerInch = 230;

// The costliest texts the painter meets, each as long as the loader lets one text be.
QString repeatedUpTo(const QString &unit, qsizetype characters)
{
    QString text;
    for (qsizetype i = 0; i < characters; ++i)
        text += unit;
    return text;
}

QString pile(QChar base)
{
    return base + QString(30, QChar(0x0301));
}

// A shaped text the heaviest page is filled with.
struct Filling
{
    const char *name;
    QString shaped;
};

// One page as heavy as a saved file may hold: as many texts as the loader takes, the shaped
// ones first until their budget is spent, then plain ones of the widest kind, then plain
// one-letter texts until the page has its most operations.
Page heaviestPage(const QString &shaped)
{
    const PageLimits limits = PageLimits::ofReport();
    const FontSpec font = limits.fonts.front();
    Page page{limits.sheetsMm.front(), {}};
    const auto add = [&](const QString &text) {
        page.ops.push_back(TextOp{text, font, Qt::black, QPointF(10, double(page.ops.size() % 280)),
                                  TextOp::Align::Left});
    };
    qsizetype shapedUnits = 0;
    while (page.ops.size() < limits.maxOpsPerPage
           && shapedUnits + shaped.size() <= limits.maxShapedUnitsPerPage) {
        add(shaped);
        shapedUnits += shaped.size();
    }
    qsizetype units = shapedUnits;
    const QString plain(limits.maxTextCharacters, u'8');
    while (page.ops.size() < limits.maxOpsPerPage
           && units + plain.size() <= limits.maxTextUnitsPerPage) {
        add(plain);
        units += plain.size();
    }
    while (page.ops.size() < limits.maxOpsPerPage && units < limits.maxTextUnitsPerPage) {
        add(QStringLiteral("8"));
        ++units;
    }
    return page;
}

// One page of the heaviest file the loader takes, loaded back and painted as the preview
// paints it.
void BM_PaintHeaviestSavedPage(benchmark::State &state, const QString &shaped)
{
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    const PageStore loaded
        = PageFile::parse(PageFile::serialize(PageStore({heaviestPage(shaped)})));
    const Page page = loaded.page(0);
    const QSizeF sheet = page.sheetMm;
    QImage image(int(sheet.width() / 25.4 * previewDotsPerInch),
                 int(sheet.height() / 25.4 * previewDotsPerInch),
                 QImage::Format_ARGB32_Premultiplied);
    const PagePainter painter(previewDotsPerInch);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter on(&image);
        painter.paint(on, page);
    }
    state.counters["texts"] = double(page.ops.size());
}

const int registered = [] {
    const Filling fillings[] = {
        {"MarksPiledOnLetters", repeatedUpTo(pile(u'a'), 13)},
        {"TheLongestMarkedText", repeatedUpTo(pile(u'a'), 412)},
        {"ThreeScriptsWithMarks",
         repeatedUpTo(QStringLiteral("a\u0301\u05D0\u0301\u4E2D\u0301"), 60)},
        {"OneMarkedLetterATime", pile(u'a').left(2)},
        {"CyrillicLine", repeatedUpTo(QStringLiteral("\u0436"), 412)},
    };
    for (const auto &filling : fillings) {
        benchmark::RegisterBenchmark(
            (std::string("BM_PaintHeaviestSavedPage/") + filling.name).c_str(),
            BM_PaintHeaviestSavedPage, filling.shaped)
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}();

} // namespace
} // namespace vetrana
