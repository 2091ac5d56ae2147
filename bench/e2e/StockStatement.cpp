// Prints the program's own stock statement for one warehouse type with the settlement
// date written in, for psql to run as the program would send it.
//
//   vetrana_stock_statement 1|5 YYYY-MM-DD

#include "data/stock/StockQueries.h"

#include <QDate>
#include <QString>

#include <cstdio>
#include <cstring>

namespace {

int usage()
{
    std::fputs("usage: vetrana_stock_statement 1|5 YYYY-MM-DD\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "1") != 0 && std::strcmp(argv[1], "5") != 0))
        return usage();
    const QString format = QStringLiteral("yyyy-MM-dd");
    const QDate date = QDate::fromString(QString::fromLatin1(argv[2]), format);
    if (!date.isValid())
        return usage();

    QString text = vetrana::stockStatement(argv[1][0] - '0').join(u'\n');
    text.replace(QStringLiteral(":datum"), "'" + date.toString(format) + "'::date");
    std::fputs(qPrintable(text + QStringLiteral(";\n")), stdout);
    return 0;
}
