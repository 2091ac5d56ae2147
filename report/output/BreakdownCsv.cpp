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

QString csvField(const QString &text)
{
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n')
        && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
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
    QStringList fields{line.name, line.mee};
    for (const BreakdownAmount &amount : line.slots)
        fields << csvNumber(amount.quantity) << csvNumber(amount.value);
    fields << csvNumber(line.total.quantity) << csvNumber(line.total.value);
    return fields;
}

void appendLine(QString &csv, const QStringList &fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            csv += u';';
        csv += csvField(fields[i]);
    }
    csv += QStringLiteral("\r\n");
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
    appendLine(csv, breakdownHeader(breakdown));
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
