#include "bench/SummaryRows.h"

#include "report/summary/NumberMask.h"

#include <QStringBuilder>

#include <array>
#include <charconv>

namespace vetrana::bench {

namespace {

// The field names, compared as whole strings (length first) like the query's field lookup.
const QString nevTeljes = QStringLiteral("nev_teljes");
const QString mee = QStringLiteral("mee");
const QString sajatText = QStringLiteral("sajat_text");
const QString sajatField = QStringLiteral("sajat");
const QString keszlet = QStringLiteral("keszlet");
const QString keszletErtek = QStringLiteral("keszlet_ertek");

} // namespace

SummaryRows::SummaryRows(int count)
    : m_count(count)
{
    fetchRow();
}

void SummaryRows::first()
{
    m_current = 0;
    fetchRow();
}

void SummaryRows::next()
{
    if (eof())
        return;
    ++m_current;
    fetchRow();
}

void SummaryRows::fetchRow()
{
    if (eof()) {
        m_name.clear();
        return;
    }
    static const QString before = QStringLiteral("Műanyag rekesz ");
    static const QString after = QStringLiteral(" 600x400x150 kék fedeles ");
    std::array<char, 16> digits;
    const char *end = std::to_chars(digits.begin(), digits.end(), m_current).ptr;
    // Written in one go, as the query writes its calculated name.
    m_name = before % QLatin1StringView(digits.data(), end - digits.data()) % after;
    m_quantity = double(m_current % 977) + 0.25;
    m_value = (m_current % 977) * 1234.567;
}

int SummaryRows::sajat() const
{
    return m_current < m_count * 3 / 4 ? 1 : -1;
}

QString SummaryRows::displayText(const QString &field) const
{
    if (eof())
        return {};
    if (field == nevTeljes)
        return m_name;
    if (field == mee)
        return QStringLiteral("db");
    if (field == sajatText)
        return sajat() == 1 ? QStringLiteral("Saját göngyöleg készlet")
                            : QStringLiteral("Itt lévő, más tulajdonában levő göngyöleg készlet");
    if (field == sajatField)
        return QString::number(sajat());
    return formatNumberMask(floatValue(field));
}

std::optional<double> SummaryRows::floatValue(const QString &field) const
{
    if (eof())
        return std::nullopt;
    if (field == keszlet)
        return m_quantity;
    if (field == keszletErtek)
        return m_value;
    return std::nullopt;
}

int SummaryRows::intValue(const QString &field) const
{
    return !eof() && field == sajatField ? sajat() : 0;
}

} // namespace vetrana::bench
