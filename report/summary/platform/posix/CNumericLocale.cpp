/*
 * Gives the calling thread the C numeric locale while an object lives, then restores the former
 * one. uselocale() acts on the calling thread alone, so an object must be destroyed on the thread
 * that made it, nested ones in reverse order.
 */
#include "report/summary/CNumericLocale.h"

#include "data/Error.h"

#include <QString>

#include <cerrno>
#include <cstring>
#include <locale.h>

namespace vetrana {

namespace {

// The thread's locale with its numeric part replaced by the C locale's.
locale_t numericCOf(locale_t current)
{
    locale_t base = duplocale(current);
    locale_t numericC = base ? newlocale(LC_NUMERIC_MASK, "C", base) : locale_t(nullptr);
    if (!numericC) {
        // Saved first, as freelocale() could change errno.
        const int error = errno;
        if (base)
            freelocale(base);
        throw Error(QStringLiteral("A C nyelvi környezet nem állítható be: %1")
                        .arg(QString::fromLocal8Bit(std::strerror(error))));
    }
    return numericC;
}

} // namespace

struct CNumericLocale::Saved
{
    locale_t numericC;
    locale_t previous;
};

CNumericLocale::CNumericLocale()
    : m_saved(std::make_unique<Saved>())
{
    m_saved->numericC = numericCOf(uselocale(locale_t(nullptr)));
    m_saved->previous = uselocale(m_saved->numericC);
}

CNumericLocale::~CNumericLocale()
{
    // The thread must leave numericC before it is freed.
    uselocale(m_saved->previous);
    freelocale(m_saved->numericC);
}

} // namespace vetrana
