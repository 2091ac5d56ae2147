#include "data/pg/PgConnectParams.h"

#include <cstring>
#include <libpq-fe.h>

namespace vetrana {

namespace {

constexpr int defaultPort = 5432;

// So that a server that stops answering, or a host that vanishes, ends in an error within
// about half a minute instead of the operating system's TCP time-outs: at most 10 s to
// connect to each address; on a quiet connection a probe after 10 s, then every 5 s, three
// unanswered ones end it; data sent but not acknowledged for 30 s ends it too.
struct SafetyDefault
{
    const char *keyword;
    const char *value;
};
constexpr SafetyDefault safetyDefaults[] = {
    {"connect_timeout", "10"},    {"keepalives", "1"},       {"keepalives_idle", "10"},
    {"keepalives_interval", "5"}, {"keepalives_count", "3"}, {"tcp_user_timeout", "30000"},
};

// The options that the user's environment (PGCONNECT_TIMEOUT...) or service file
// (PGSERVICE) sets; libpq reads them as it would for a connection.
QList<QByteArray> optionsSetByUser()
{
    QList<QByteArray> set;
    PQconninfoOption *defaults = PQconndefaults();
    for (PQconninfoOption *option = defaults; option && option->keyword; ++option) {
        if (option->val && *option->val)
            set.append(option->keyword);
    }
    PQconninfoFree(defaults);
    return set;
}

} // namespace

PgConnectParams::PgConnectParams(const QString &hostName, int port, const QString &database,
                                 const QString &user, const QString &password)
{
    add("host", hostName);
    add("port", QString::number(port == 0 ? defaultPort : port));
    add("dbname", database);
    add("user", user);
    add("password", password);
    const QList<QByteArray> userSet = optionsSetByUser();
    for (const SafetyDefault &safety : safetyDefaults) {
        if (!userSet.contains(safety.keyword))
            add(safety.keyword, QString::fromLatin1(safety.value));
    }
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
