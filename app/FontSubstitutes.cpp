#include "app/FontSubstitutes.h"

#include <QFont>
#include <QStringList>

namespace vetrana {

void useFontSubstitutes()
{
    const QStringList narrowSans{QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                                 QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans")};
    for (const QString &family : {QStringLiteral("Tahoma"), QStringLiteral("MS Sans Serif")})
        if (QFont::substitutes(family).isEmpty())
            QFont::insertSubstitutions(family, narrowSans);
}

} // namespace vetrana
