#include "report/CNumericLocale.h"

#include "data/Error.h"

#include <QString>

#include <cerrno>
#include <cstring>

namespace vetrana {

namespace {

// The thread's locale with its numeric part replaced by the C locale's.
locale_t numericCOf(locale_t current)
{
    locale_t base = duplocale(current);
    locale_t numericC = base ? newlocale(LC_NUMERIC_MASK, "C", base) : locale_t(nullptr);
    if (!numericC) {
        const int error = errno;
        if (base)
            freelocale(base);
        throw Error(QStringLiteral("A C nyelvi környezet nem állítható be: %1")
                        .arg(QString::fromLocal8Bit(std::strerror(error))));
    }
    return numericC;
}

} // namespace

CNumericLocale::CNumericLocale()
    : m_numericC(numericCOf(uselocale(locale_t(nullptr))))
    , m_previous(uselocale(m_numericC))
{
}

CNumericLocale::~CNumericLocale()
{
    uselocale(m_previous);
    freelocale(m_numericC);
}

} // namespace vetrana
