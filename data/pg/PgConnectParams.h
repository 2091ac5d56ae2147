#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace vetrana {

// The keywords and values a connection hands to libpq: each setting under its own
// keyword, its value intact; an empty setting is left out so that libpq's defaults
// (environment, service and password files) apply. Port 0 stands for 5432. A connect
// time-out and TCP keep-alives are asked for unless the environment or a service file
// sets them.
class PgConnectParams
{
public:
    PgConnectParams(const QString &hostName, int port, const QString &database, const QString &user,
                    const QString &password);

    // NULL-terminated arrays for PQconnectdbParams; valid while this object lives.
    const char *const *keywords() const { return m_keywords.data(); }
    const char *const *values() const { return m_values.data(); }
    // The value given for a keyword, if any (for checks).
    std::optional<QByteArray> value(const char *keyword) const;

private:
    void add(const char *keyword, const QString &value);

    QList<QByteArray> m_texts;
    std::vector<const char *> m_keywords;
    std::vector<const char *> m_values;
};

} // namespace vetrana
