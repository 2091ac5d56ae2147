#pragma once

#include <QCollator>
#include <QString>

namespace vetrana {

class SqliteConnection;

// Text order by a locale: the collator's order, and texts it finds equal but that differ
// ordered by their code points. Only identical texts compare equal, so grouping by a
// column with this collation still tells apart texts that differ in any way.
class LocaleCollation
{
public:
    static constexpr const char *name = "LOCALE";

    explicit LocaleCollation(const QLocale &locale);

    int compare(QStringView a, QStringView b) const;
    // Compares two UTF-8 texts; the form SQLite hands them over in.
    int compareUtf8(const char *a, int aSize, const char *b, int bSize) const;

    // Registers a collation for the locale with the connection, which then owns it.
    static void registerWith(SqliteConnection &connection, const QLocale &locale);

private:
    QCollator m_collator;
};

} // namespace vetrana
