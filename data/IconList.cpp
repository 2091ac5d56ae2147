#include "data/IconList.h"

namespace vetrana {

IconList::IconList(QObject *parent)
    : QObject(parent)
{
}

QString IconList::path(int position) const
{
    switch (position) {
    case Printer:
        return QStringLiteral(":/icons/printer.svg");
    case Help:
        return QStringLiteral(":/icons/help.svg");
    case Refresh:
        return QStringLiteral(":/icons/refresh.svg");
    case Power:
        return QStringLiteral(":/icons/power.svg");
    default:
        return {};
    }
}

} // namespace vetrana
