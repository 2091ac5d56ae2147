#include "data/pg/PgConnectParams.h"

#include <cstring>

namespace vetrana {

namespace {

constexpr int defaultPort = 5432;

} // namespace

PgConnectParams::PgConnectParams(const QString &hostName, int port, const QString &database,
                                 const QString &user, const QString &password)
{
    add("host", hostName);
    add("port", QString::number(port == 0 ? defaultPort : port));
    add("dbname", database);
    add("user", user);
    add("password", password);
    m_keywords.push_back(nullptr);
    m_values.push_back(nullptr);
}

void PgConnectParams::add(const char *keyword, const QString &value)
{
    if (value.isEmpty())
        return;
    m_texts.append(value.toUtf8());
    m_keywords.push_back(keyword);
    m_values.push_back(m_texts.last().constData());
}

std::optional<QByteArray> PgConnectParams::value(const char *keyword) const
{
    for (std::size_t i = 0; i + 1 < m_keywords.size(); ++i) {
        if (std::strcmp(m_keywords[i], keyword) == 0)
            return QByteArray(m_values[i]);
    }
    return std::nullopt;
}

} // namespace vetrana
