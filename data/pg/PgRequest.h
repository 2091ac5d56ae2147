#pragma once

#include "data/pg/PgParameter.h"

#include <QList>
#include <QString>

namespace vetrana {

// A statement as it goes to the server: libpq's $1, $2... and their values.
struct PgRequest
{
    QString statement;
    QList<PgParameter> parameters;
};

} // namespace vetrana
