#include "report/summary/CNumericLocale.h"

#include <clocale>
#include <locale.h>
#include <string>

namespace vetrana {

// The thread gets a locale of its own, whose numeric part is then the C locale's.
struct CNumericLocale::Saved
{
    int threadConfig;
    std::string numeric;
};

CNumericLocale::CNumericLocale()
    : m_saved(std::make_unique<Saved>())
{
    m_saved->threadConfig = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    const char *numeric = std::setlocale(LC_NUMERIC, nullptr);
    m_saved->numeric = numeric ? numeric : "C";
    std::setlocale(LC_NUMERIC, "C");
}

CNumericLocale::~CNumericLocale()
{
    std::setlocale(LC_NUMERIC, m_saved->numeric.c_str());
    _configthreadlocale(m_saved->threadConfig);
}

} // namespace vetrana
