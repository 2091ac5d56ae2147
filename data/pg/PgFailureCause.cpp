#include "data/pg/PgFailureCause.h"

namespace vetrana {

namespace {

struct CodeCause
{
    const char *sqlState;
    PgFailureCause cause;
};
constexpr CodeCause codeCauses[] = {
    {"28P01", PgFailureCause::WrongLogin}, // invalid_password
    {"3D000", PgFailureCause::NoDatabase}, // invalid_catalog_name
    {"42501", PgFailureCause::NoRight}, // insufficient_privilege
    {"53300", PgFailureCause::TooManyConnections}, // too_many_connections
};

struct CauseText
{
    PgFailureCause cause;
    const char *text;
};
constexpr CauseText causeTexts[] = {
    {PgFailureCause::Unreachable,
     "A kiszolgáló nem érhető el: nem fut, a címe vagy a portja más, "
     "vagy tűzfal zárja el."},
    {PgFailureCause::TimedOut,
     "A kiszolgáló nem válaszolt időben: a hálózat vagy a kiszolgáló "
     "nem működik."},
    {PgFailureCause::UnknownHost,
     "Ismeretlen kiszolgálónév: a Host beállítás hibás, vagy a névfeloldás "
     "nem működik."},
    {PgFailureCause::WrongLogin, "Hibás felhasználónév vagy jelszó (User, Password)."},
    {PgFailureCause::NoDatabase, "Ezen a kiszolgálón nincs ilyen nevű adatbázis (Database)."},
    {PgFailureCause::NoRight,
     "A felhasználónak nincs joga ehhez az adatbázishoz vagy a "
     "tábláihoz."},
    {PgFailureCause::TooManyConnections,
     "A kiszolgálón elfogytak a szabad kapcsolatok: próbálja újra "
     "később."},
    {PgFailureCause::RefusedUnencrypted,
     "A kiszolgáló hozzáférési szabályai nem engedik be ezt a "
     "titkosítatlan kapcsolatot: titkosított (SSL) kapcsolatot kérnek, "
     "vagy innen nem fogadnak."},
};

} // namespace

PgFailureCause causeOfSqlState(const QByteArray &sqlState)
{
    for (const CodeCause &known : codeCauses) {
        if (sqlState == known.sqlState)
            return known.cause;
    }
    return PgFailureCause::Unknown;
}

PgFailureCause causeOfConnectFailure(const PgConnectFacts &facts)
{
    if (facts.timedOut)
        return PgFailureCause::TimedOut;
    // invalid_authorization_specification: before any password the access rules (pg_hba.conf)
    // turned the connection away, where unencrypted a rule asking for SSL is the usual one;
    // after it the role may not log in.
    if (facts.sqlState == "28000")
        return facts.passwordUsed || facts.encrypted ? PgFailureCause::NoRight
                                                     : PgFailureCause::RefusedUnencrypted;
    if (!facts.sqlState.isEmpty())
        return causeOfSqlState(facts.sqlState);
    // The server's errors after the login always come with their code; one that came after
    // the password without a code was the answer to the password.
    if (facts.connectionMade && (facts.passwordUsed || facts.passwordNeeded))
        return PgFailureCause::WrongLogin;
    if (facts.connectionMade)
        return PgFailureCause::Unknown;
    if (facts.hostIsName && !facts.addressFound)
        return PgFailureCause::UnknownHost;
    return PgFailureCause::Unreachable;
}

QString causeText(PgFailureCause cause)
{
    for (const CauseText &known : causeTexts) {
        if (known.cause == cause)
            return QString::fromUtf8(known.text);
    }
    return {};
}

} // namespace vetrana
