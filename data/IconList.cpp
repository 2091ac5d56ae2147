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
        return QStringLiteral(":/icons/printer.png");
    case Help:
        return QStringLiteral(":/icons/help.png");
    case Refresh:
        return QStringLiteral(":/icons/refresh.png");
    case Power:
        return QStringLiteral(":/icons/power.png");
    default:
        return {};
    }
}

} // namespace vetrana
