#include "data/pg/PgStatement.h"

namespace vetrana {

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == '_';
}
bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == '_';
}

qsizetype indexOfName(const QStringList &names, const QString &name)
{
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Where a run that must not be scanned for parameters, starting at `from`, ends
// (one past it); `from` itself when no such run starts there.
qsizetype endOfQuotedRun(const QString &sql, qsizetype from)
{
    const qsizetype n = sql.size();
    const QChar c = sql[from];
    const auto endOfQuote = [&](QChar quote, bool backslashEscapes) {
        qsizetype i = from + 1;
        while (i < n) {
            if (backslashEscapes && sql[i] == '\\') {
                i += 2;
            } else if (sql[i] == quote) {
                if (i + 1 < n && sql[i + 1] == quote)
                    i += 2;
                else
                    return i + 1;
            } else {
                ++i;
            }
        }
        return n;
    };
    if (c == '\'') {
        const bool escapeString = from > 0 && (sql[from - 1] == 'E' || sql[from - 1] == 'e')
            && (from < 2 || !isNamePart(sql[from - 2]));
        return endOfQuote('\'', escapeString);
    }
    if (c == '"')
        return endOfQuote('"', false);
    if (c == '-' && from + 1 < n && sql[from + 1] == '-') {
        const qsizetype end = sql.indexOf('\n', from);
        return end < 0 ? n : end;
    }
    if (c == '/' && from + 1 < n && sql[from + 1] == '*') {
        const qsizetype end = sql.indexOf(QStringLiteral("*/"), from + 2);
        return end < 0 ? n : end + 2;
    }
    if (c == '$' && (from == 0 || !isNamePart(sql[from - 1]))) {
        // Dollar quoting: $tag$ ... $tag$ with an optional tag.
        qsizetype i = from + 1;
        while (i < n && sql[i] != '$' && isNamePart(sql[i]) && !(i == from + 1 && sql[i].isDigit()))
            ++i;
        if (i < n && sql[i] == '$') {
            const QString tag = sql.mid(from, i - from + 1);
            const qsizetype end = sql.indexOf(tag, i + 1);
            return end < 0 ? n : end + tag.size();
        }
    }
    return from;
}

} // namespace

PgStatement PgStatement::fromNamedParameters(const QString &sql)
{
    PgStatement statement;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype quotedEnd = endOfQuotedRun(sql, i);
        if (quotedEnd > i) {
            statement.text += QStringView(sql).mid(i, quotedEnd - i);
            i = quotedEnd;
            continue;
        }
        if (sql[i] == ':' && i + 1 < n && sql[i + 1] == ':') {
            statement.text += QStringLiteral("::");
            i += 2;
            continue;
        }
        if (sql[i] == ':' && i + 1 < n && isNameStart(sql[i + 1])) {
            qsizetype end = i + 1;
            while (end < n && isNamePart(sql[end]))
                ++end;
            const QString name = sql.mid(i + 1, end - i - 1);
            qsizetype number = indexOfName(statement.parameterNames, name);
            if (number < 0) {
                statement.parameterNames.append(name);
                number = statement.parameterNames.size() - 1;
            }
            statement.text += '$' + QString::number(number + 1);
            i = end;
            continue;
        }
        statement.text += sql[i];
        ++i;
    }
    return statement;
}

} // namespace vetrana
