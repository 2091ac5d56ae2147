#include "data/local/LocaleCollation.h"

#include "data/local/SqliteConnection.h"

#include <cstring>
#include <sqlite3.h>

namespace vetrana {

namespace {

int sign(int value)
{
    return (value > 0) - (value < 0);
}

// UTF-8 byte order is code point order.
int compareCodePoints(const char *a, int aSize, const char *b, int bSize)
{
    const int common = std::memcmp(a, b, size_t(std::min(aSize, bSize)));
    return common != 0 ? sign(common) : sign(aSize - bSize);
}

int collate(void *context, int aSize, const void *a, int bSize, const void *b)
{
    return static_cast<const LocaleCollation *>(context)->compareUtf8(
        static_cast<const char *>(a), aSize, static_cast<const char *>(b), bSize);
}

void destroy(void *context)
{
    delete static_cast<LocaleCollation *>(context);
}

} // namespace

LocaleCollation::LocaleCollation(const QLocale &locale)
    : m_collator(locale)
{
}

int LocaleCollation::compare(QStringView a, QStringView b) const
{
    const QByteArray aUtf8 = a.toUtf8();
    const QByteArray bUtf8 = b.toUtf8();
    return compareUtf8(aUtf8.constData(), int(aUtf8.size()), bUtf8.constData(), int(bUtf8.size()));
}

int LocaleCollation::compareUtf8(const char *a, int aSize, const char *b, int bSize) const
{
    const int exact = compareCodePoints(a, aSize, b, bSize);
    if (exact == 0)
        return 0;
    const int byLocale
        = sign(m_collator.compare(QString::fromUtf8(a, aSize), QString::fromUtf8(b, bSize)));
    return byLocale != 0 ? byLocale : exact;
}

void LocaleCollation::registerWith(SqliteConnection &connection, const QLocale &locale)
{
    auto *collation = new LocaleCollation(locale);
    const int rc = sqlite3_create_collation_v2(connection.handle(), name, SQLITE_UTF8, collation,
                                               collate, destroy);
    // SQLite takes ownership only when the registration succeeds.
    if (rc != SQLITE_OK)
        delete collation;
    connection.check(rc);
}

} // namespace vetrana
