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
    // The rows are handed over one by one as they arrive, instead of gathered into one
    // result, so that a result of any size takes no more memory than one row.
    bool rowByRow = false;
};

} // namespace vetrana
