#include "XlsxReader.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <optional>
#include <stdexcept>

namespace vetrana::test {

namespace {

QByteArray zipEntry(const QString &path, const QString &entry)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, entry});
    if (!unzip.waitForFinished(30000) || unzip.exitStatus() != QProcess::NormalExit
        || unzip.exitCode() != 0)
        throw std::runtime_error("unzip cannot read " + entry.toStdString());
    return unzip.readAllStandardOutput();
}

QString textOfElement(QXmlStreamReader &xml)
{
    const QString closing = xml.name().toString();
    QString text;
    while (!(xml.readNext() == QXmlStreamReader::EndElement && xml.name() == closing)
           && !xml.atEnd()) {
        if (xml.isStartElement() && xml.name() == QLatin1String("t"))
            text += xml.readElementText();
    }
    return text;
}

QStringList sharedStrings(const QByteArray &bytes)
{
    QStringList strings;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            strings.append(textOfElement(xml));
    }
    return strings;
}

struct CellStyle
{
    QString numberFormat;
    bool bold = false;
};

QString builtInNumberFormat(int id)
{
    switch (id) {
    case 0:
        return QStringLiteral("General");
    case 1:
        return QStringLiteral("0");
    case 3:
        return QStringLiteral("#,##0");
    default:
        return QStringLiteral("builtin:%1").arg(id);
    }
}

QList<CellStyle> cellStyles(const QByteArray &bytes)
{
    QMap<int, QString> customFormats;
    QList<bool> boldFonts;
    QList<CellStyle> styles;
    QXmlStreamReader xml(bytes);
    enum class Section { Other, Fonts, CellXfs } section = Section::Other;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()
            && (xml.name() == QLatin1String("fonts") || xml.name() == QLatin1String("cellXfs")))
            section = Section::Other;
        if (!xml.isStartElement())
            continue;
        const auto attributes = xml.attributes();
        if (xml.name() == QLatin1String("numFmt"))
            customFormats.insert(attributes.value(QLatin1String("numFmtId")).toInt(),
                                 attributes.value(QLatin1String("formatCode")).toString());
        else if (xml.name() == QLatin1String("fonts"))
            section = Section::Fonts;
        else if (xml.name() == QLatin1String("cellXfs"))
            section = Section::CellXfs;
        else if (section == Section::Fonts && xml.name() == QLatin1String("font"))
            boldFonts.append(false);
        else if (section == Section::Fonts && xml.name() == QLatin1String("b"))
            boldFonts.last() = true;
        else if (section == Section::CellXfs && xml.name() == QLatin1String("xf")) {
            const int formatId = attributes.value(QLatin1String("numFmtId")).toInt();
            const int fontId = attributes.value(QLatin1String("fontId")).toInt();
            styles.append({customFormats.value(formatId, builtInNumberFormat(formatId)),
                           boldFonts.value(fontId, false)});
        }
    }
    return styles;
}

int rowOf(const QString &reference)
{
    static const QRegularExpression digits(QStringLiteral("[0-9]+$"));
    return digits.match(reference).captured().toInt();
}

} // namespace

XlsxSheet readXlsxSheet(const QString &path)
{
    const QStringList strings
        = sharedStrings(zipEntry(path, QStringLiteral("xl/sharedStrings.xml")));
    const QList<CellStyle> styles = cellStyles(zipEntry(path, QStringLiteral("xl/styles.xml")));
    XlsxSheet sheet;
    QXmlStreamReader xml(zipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("mergeCell")) {
            sheet.mergedRanges.append(xml.attributes().value(QLatin1String("ref")).toString());
            continue;
        }
        if (xml.name() != QLatin1String("c"))
            continue;
        const QString reference = xml.attributes().value(QLatin1String("r")).toString();
        const QString type = xml.attributes().value(QLatin1String("t")).toString();
        const CellStyle style = styles.value(xml.attributes().value(QLatin1String("s")).toInt());
        std::optional<QString> raw;
        while (!(xml.readNext() == QXmlStreamReader::EndElement && xml.name() == QLatin1String("c"))
               && !xml.atEnd()) {
            if (xml.isStartElement() && xml.name() == QLatin1String("v"))
                raw = xml.readElementText();
        }
        XlsxCell cell;
        cell.isNumber = raw && (type.isEmpty() || type == QLatin1String("n"));
        cell.value = type == QLatin1String("s") ? strings.value(raw.value_or(QString()).toInt())
                                                : raw.value_or(QString());
        cell.numberFormat = style.numberFormat;
        cell.bold = style.bold;
        sheet.cells.insert(reference, cell);
        sheet.lastRow = std::max(sheet.lastRow, rowOf(reference));
    }
    if (xml.hasError())
        throw std::runtime_error("broken worksheet XML: " + xml.errorString().toStdString());
    return sheet;
}

} // namespace vetrana::test
