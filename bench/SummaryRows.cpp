#include "bench/SummaryRows.h"

#include "report/NumberMask.h"

namespace vetrana::bench {

SummaryRows::SummaryRows(int count)
    : m_count(count)
{
}

void SummaryRows::next()
{
    if (!eof())
        ++m_current;
}

int SummaryRows::sajat() const
{
    return m_current < m_count * 3 / 4 ? 1 : -1;
}

QString SummaryRows::displayText(const QString &field) const
{
    if (eof())
        return {};
    if (field == u"nev_teljes")
        return QStringLiteral("Műanyag rekesz %1 600x400x150 kék fedeles ").arg(m_current);
    if (field == u"mee")
        return QStringLiteral("db");
    if (field == u"sajat_text")
        return sajat() == 1 ? QStringLiteral("Saját göngyöleg készlet")
                            : QStringLiteral("Itt lévő, más tulajdonában levő göngyöleg készlet");
    if (field == u"sajat")
        return QString::number(sajat());
    return formatNumberMask(floatValue(field));
}

std::optional<double> SummaryRows::floatValue(const QString &field) const
{
    if (eof())
        return std::nullopt;
    if (field == u"keszlet")
        return double(m_current % 977) + 0.25;
    if (field == u"keszlet_ertek")
        return (m_current % 977) * 1234.567;
    return std::nullopt;
}

int SummaryRows::intValue(const QString &field) const
{
    return !eof() && field == u"sajat" ? sajat() : 0;
}

} // namespace vetrana::bench
