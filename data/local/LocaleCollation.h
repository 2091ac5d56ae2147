#pragma once

#include <QCollator>
#include <QString>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vetrana {

class SqliteConnection;

// Text order by a locale: the collator's order, and texts it finds equal but that differ
// ordered by their code points. Only identical texts compare equal, so grouping by a
// column with this collation still tells apart texts that differ in any way.
//
// A sort or a grouping compares each text many times: what the collator needs of a text is
// made once and kept (up to a bound): its sort key where the keys order as the collator
// compares (see collatorSortKeysOrderAsCompare()), else the text itself. A sort hands the
// same stored text over again and again, so the texts last seen are found by their place
// first, without hashing them.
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
    struct TextHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept
        {
            return std::hash<std::string_view>()(text);
        }
    };

    // A text as the collator compares it: its sort key, or the text where keys are not used.
    struct Kept
    {
        QString text;
        std::optional<QCollatorSortKey> key;
    };
    using Texts = std::unordered_map<std::string, Kept, TextHash, std::equal_to<>>;
    // A text lately handed over at that address, with what is kept of it.
    struct Recent
    {
        const char *at = nullptr;
        const Texts::value_type *kept = nullptr;
    };

    const Kept &kept(std::string_view utf8) const;
    const Texts::value_type &keptText(std::string_view utf8) const;
    int compareKept(const Kept &a, const Kept &b) const;

    QCollator m_collator;
    bool m_sortKeys;
    mutable Texts m_texts;
    mutable std::array<Recent, 4096> m_recent;
};

} // namespace vetrana
