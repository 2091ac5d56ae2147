#include "data/pg/PgColumnType.h"

namespace vetrana::PgColumnType {

namespace {

// Built-in type OIDs (pg_type.oid); they never change between server versions.
enum Oid : unsigned {
    Bool = 16,
    Bytea = 17,
    Name = 19,
    Int8 = 20,
    Int2 = 21,
    Int4 = 23,
    Text = 25,
    Oid = 26,
    Float4 = 700,
    Float8 = 701,
    Money = 790,
    Bpchar = 1042,
    Varchar = 1043,
    Date = 1082,
    Time = 1083,
    Timestamp = 1114,
    Timestamptz = 1184,
    Timetz = 1266,
    Numeric = 1700,
    Uuid = 2950,
};

} // namespace

QString name(unsigned typeOid)
{
    switch (typeOid) {
    case Name:
    case Text:
    case Bpchar:
    case Varchar:
        return QStringLiteral("String");
    case Int2:
        return QStringLiteral("SmallInt");
    case Int4:
    case Oid:
        return QStringLiteral("Integer");
    case Int8:
        return QStringLiteral("LargeInt");
    case Float4:
    case Float8:
    case Numeric:
        return QStringLiteral("Float");
    case Money:
        return QStringLiteral("Currency");
    case Bool:
        return QStringLiteral("Boolean");
    case Date:
        return QStringLiteral("Date");
    case Time:
    case Timetz:
        return QStringLiteral("Time");
    case Timestamp:
    case Timestamptz:
        return QStringLiteral("DateTime");
    case Bytea:
        return QStringLiteral("Blob");
    case Uuid:
        return QStringLiteral("Guid");
    default:
        return QStringLiteral("Unknown");
    }
}

QString name(PgField::Kind kind)
{
    return kind == PgField::Kind::String ? QStringLiteral("String") : QStringLiteral("Float");
}

bool suits(PgField::Kind kind, unsigned typeOid)
{
    switch (kind) {
    case PgField::Kind::String:
        return typeOid == Name || typeOid == Text || typeOid == Bpchar || typeOid == Varchar;
    case PgField::Kind::Float:
        return typeOid == Int2 || typeOid == Int4 || typeOid == Int8 || typeOid == Float4
            || typeOid == Float8 || typeOid == Numeric;
    }
    return false;
}

} // namespace vetrana::PgColumnType
