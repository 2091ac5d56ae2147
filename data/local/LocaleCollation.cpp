#include "data/local/LocaleCollation.h"

#include "data/local/SqliteConnection.h"
#include "data/platform/CollatorKeys.h"

#include <cstdint>
#include <cstring>
#include <sqlite3.h>

namespace vetrana {

namespace {

// Enough for the distinct texts of a large summary; beyond it they are kept anew.
constexpr std::size_t keptTexts = 1 << 16;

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
    , m_sortKeys(collatorSortKeysOrderAsCompare())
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
    // Both must stay while they are compared: room is made before either is looked up.
    if (m_texts.size() + 2 > keptTexts) {
        m_recent.fill({});
        m_texts.clear();
    }
    const Kept &aKept = kept(std::string_view(a, std::size_t(aSize)));
    const Kept &bKept = kept(std::string_view(b, std::size_t(bSize)));
    const int byLocale = compareKept(aKept, bKept);
    return byLocale != 0 ? byLocale : exact;
}

int LocaleCollation::compareKept(const Kept &a, const Kept &b) const
{
    return sign(m_sortKeys ? a.key->compare(*b.key) : m_collator.compare(a.text, b.text));
}

const LocaleCollation::Kept &LocaleCollation::kept(std::string_view utf8) const
{
    // The address alone proves nothing (the memory may hold another text by now): the text
    // must be the same too.
    Recent &recent
        = m_recent[(reinterpret_cast<std::uintptr_t>(utf8.data()) >> 3) % m_recent.size()];
    if (recent.at == utf8.data() && recent.kept->first == utf8)
        return recent.kept->second;
    const Texts::value_type &found = keptText(utf8);
    recent = {utf8.data(), &found};
    return found.second;
}

const LocaleCollation::Texts::value_type &LocaleCollation::keptText(std::string_view utf8) const
{
    if (const auto found = m_texts.find(utf8); found != m_texts.end())
        return *found;
    const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    Kept made = m_sortKeys ? Kept{QString(), m_collator.sortKey(text)} : Kept{text, std::nullopt};
    return *m_texts.emplace(std::string(utf8), std::move(made)).first;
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
