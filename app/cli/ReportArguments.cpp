#include "app/cli/ReportArguments.h"

#include <QFileInfo>

#include <limits>

namespace vetrana {

namespace {

// The value after an option, either "--opt value" or "--opt=value".
QString takeValue(const QStringList &arguments, qsizetype &i, const QString &option)
{
    const QString &argument = arguments[i];
    const qsizetype equals = argument.indexOf(u'=');
    QString value;
    if (equals >= 0)
        value = argument.mid(equals + 1);
    else if (i + 1 < arguments.size())
        value = arguments[++i];
    // An empty value would silently stand for the default.
    if (value.isEmpty())
        throw UsageError(QStringLiteral("Hiányzó érték: %1").arg(option));
    return value;
}

QDate parseDate(const QString &text)
{
    static const QString format = QStringLiteral("yyyy-MM-dd");
    const QDate date = QDate::fromString(text, format);
    if (!date.isValid() || date.toString(format) != text)
        throw UsageError(
            QStringLiteral("Érvénytelen dátum: '%1' (ÉÉÉÉ-HH-NN formában kell)").arg(text));
    return date;
}

// The limit is kept by a timer that counts milliseconds in an int.
constexpr int longestLimitSeconds = std::numeric_limits<int>::max() / 1000;

int parseSeconds(const QString &text)
{
    bool ok = false;
    const qlonglong seconds = text.toLongLong(&ok);
    if (!ok || seconds <= 0 || QString::number(seconds) != text)
        throw UsageError(
            QStringLiteral("Érvénytelen időkorlát: '%1' (másodpercek száma kell)").arg(text));
    if (seconds > longestLimitSeconds)
        throw UsageError(QStringLiteral("Túl nagy időkorlát: '%1' (legfeljebb %2 másodperc)")
                             .arg(text)
                             .arg(longestLimitSeconds));
    return int(seconds);
}

qint64 parseRowLimit(const QString &text)
{
    bool ok = false;
    const qint64 rows = text.toLongLong(&ok);
    if (!ok || rows <= 0 || rows > largestRowLimit || QString::number(rows) != text)
        throw UsageError(
            QStringLiteral("Érvénytelen sorkorlát: '%1' (1 és %2 közötti egész szám kell)")
                .arg(text)
                .arg(largestRowLimit));
    return rows;
}

QString csvPath(const QString &path)
{
    if (QFileInfo(path).suffix().compare(u"csv", Qt::CaseInsensitive) != 0)
        throw UsageError(
            QStringLiteral("A bontás fájljának neve .csv végű kell legyen: '%1'").arg(path));
    return path;
}

} // namespace

OutputKind outputKindFor(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"pdf")
        return OutputKind::Pdf;
    if (suffix == u"xlsx")
        return OutputKind::Xlsx;
    if (suffix == QStringView(pagesFileSuffix))
        return OutputKind::Pages;
    throw UsageError(
        QStringLiteral("Ismeretlen kimeneti fájltípus: '%1' (.pdf, .%2 vagy .xlsx lehet)")
            .arg(path, QStringView(pagesFileSuffix)));
}

ReportArguments parseReportArguments(const QStringList &arguments, QDate today)
{
    ReportArguments result;
    result.date = today;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const QString option = argument.section(u'=', 0, 0);
        if (argument == u"--help" || argument == u"-h") {
            result.action = ReportArguments::Action::Help;
            return result;
        }
        if (argument == u"--version") {
            result.action = ReportArguments::Action::Version;
            return result;
        }
        if (option == u"--ini") {
            result.iniPath = takeValue(arguments, i, option);
        } else if (option == u"--date") {
            result.date = parseDate(takeValue(arguments, i, option));
        } else if (option == u"--out") {
            result.outPath = takeValue(arguments, i, option);
        } else if (option == u"--breakdown") {
            result.breakdownPath = csvPath(takeValue(arguments, i, option));
        } else if (option == u"--time-limit") {
            result.timeLimitSeconds = parseSeconds(takeValue(arguments, i, option));
        } else if (argument == u"--one-connection") {
            result.oneConnection = true;
        } else if (option == u"--row-limit") {
            result.rowLimit = parseRowLimit(takeValue(arguments, i, option));
        } else {
            throw UsageError(QStringLiteral("Ismeretlen argumentum: %1").arg(argument));
        }
    }
    if (result.outPath.isEmpty() && result.breakdownPath.isEmpty())
        throw UsageError(QStringLiteral("Hiányzik a kimeneti fájl (--out vagy --breakdown)"));
    if (!result.outPath.isEmpty())
        result.kind = outputKindFor(result.outPath);
    return result;
}

QString reportUsageText()
{
    return QStringLiteral(
               "Használat: vetrana-report [--ini FÁJL] [--date ÉÉÉÉ-HH-NN] [--time-limit MP] "
               "[--row-limit SOR] [--one-connection] [--out FÁJL] [--breakdown FÁJL.csv]\n"
               "\n"
               "A göngyölegkészlet-kimutatás ablak nélkül, a beállítási fájl adatbázisaiból.\n"
               "\n"
               "  --ini FÁJL        a beállítási fájl (alapból a program melletti vetrana.ini)\n"
               "  --date ÉÉÉÉ-HH-NN az elszámolás dátuma (alapból a mai nap)\n"
               "  --out FÁJL        a kimenet: .pdf (nyomtatási oldalak), .%1 (mentett oldalak)\n"
               "                    vagy .xlsx (munkafüzet, a második lapon adatbázisonként)\n"
               "  --breakdown FÁJL.csv\n"
               "                    a kimutatás adatbázisonként, CSV-ben (UTF-8, pontosvessző,\n"
               "                    tizedesvessző); az --out és a --breakdown közül legalább az\n"
               "                    egyik kell\n"
               "  --time-limit MP   ennyi másodperc után feladja a várakozást az adatbázisok\n"
               "                    válaszára (alapból 1800, fél óra)\n"
               "  --row-limit SOR   legfeljebb ennyi sort fogad egy lekérdezésből "
               "adatbázisonként;\n"
               "                    a több hiba (alapból 10000000)\n"
               "  --one-connection  adatbázisonként egy kapcsolat: a két lekérdezés egymás után,\n"
               "                    nem egyszerre két kapcsolaton\n"
               "  --help            ez a leírás\n"
               "  --version         a program változata\n"
               "\n"
               "Kilépési kód: 0 kész, 1 beállítási, kapcsolódási vagy adatbázis-hiba,\n"
               "2 hibás parancssor.\n")
        .arg(QStringView(pagesFileSuffix));
}

} // namespace vetrana
