#pragma once

#include "data/pg/PgField.h"

#include <QString>

namespace vetrana {

// What a result column's PostgreSQL type (its OID) means for the persistent fields.
namespace PgColumnType {

// The field type name of a column type: "String", "Float", "Integer", "Date"...
QString name(unsigned typeOid);
QString name(PgField::Kind kind);
bool suits(PgField::Kind kind, unsigned typeOid);

} // namespace PgColumnType

} // namespace vetrana
