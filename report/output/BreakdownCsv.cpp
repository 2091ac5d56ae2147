#include "report/output/BreakdownCsv.h"

#include "data/Error.h"
#include "report/output/SaveFileCommit.h"
#include "report/summary/DatabaseBreakdown.h"

#include <QDir>
#include <QLocale>
#include <QStringList>

#include <cmath>

namespace vetrana {

namespace {

// A spreadsheet opening the file takes a text that starts like this for a formula.
bool readsAsFormula(const QString &text)
{
    return !text.isEmpty() && QStringView(u"=+-@\t\r").contains(text.front());
}

QString csvField(const QString &text)
{
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n')
        && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// A text from the databases is never run as a formula: an apostrophe goes before it.
QString csvText(const QString &text)
{
    return csvField(readsAsFormula(text) ? u'\'' + text : text);
}

// The shortest digits that read back as the same double, never in exponent form.
QString csvNumber(std::optional<double> value)
{
    if (!value || !std::isfinite(*value))
        return {};
    if (*value == 0)
        return QStringLiteral("0");
    QString digits = QString::number(*value, 'f', QLocale::FloatingPointShortest);
    digits.replace(u'.', u',');
    return digits;
}

QStringList lineFields(const BreakdownLine &line)
{
    QStringList fields{csvText(line.name), csvText(line.mee)};
    for (const BreakdownAmount &amount : line.slots)
        fields << csvNumber(amount.quantity) << csvNumber(amount.value);
    fields << csvNumber(line.total.quantity) << csvNumber(line.total.value);
    return fields;
}

void appendLine(QString &csv, const QStringList &fields)
{
    csv += fields.join(u';') + QStringLiteral("\r\n");
}

Error csvError(const QString &path, const QString &reason)
{
    return Error(QStringLiteral("A bontás nem menthető ide: %1 (%2)")
                     .arg(QDir::toNativeSeparators(path), reason));
}

} // namespace

QByteArray breakdownCsv(const DatabaseBreakdown &breakdown)
{
    QString csv;
    QStringList header;
    for (const QString &heading : breakdownHeader(breakdown))
        header << csvText(heading);
    appendLine(csv, header);
    for (const BreakdownLine &line : breakdown.lines)
        appendLine(csv, lineFields(line));
    return QByteArrayLiteral("\xEF\xBB\xBF") + csv.toUtf8();
}

void writeBreakdownCsv(const DatabaseBreakdown &breakdown, const QString &path)
{
    const QByteArray bytes = breakdownCsv(breakdown);
    if (QString reason; !saveWholeFile(path, bytes, reason))
        throw csvError(path, reason);
}

} // namespace vetrana
