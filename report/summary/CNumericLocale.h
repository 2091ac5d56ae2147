#pragma once

#include <memory>

namespace vetrana {

// While it lives, the C library's number formatting on the calling thread is that of the C
// locale ("." before decimals, no grouping), whatever the user's locale says. Libraries that
// write file formats with printf ("%.16G" in a workbook's XML) need it. Only this thread is
// switched: other threads, and everything but number formatting, keep the process's locale.
// Throws Error when the C library cannot make the locale.
class CNumericLocale
{
public:
    CNumericLocale();
    ~CNumericLocale();

    CNumericLocale(const CNumericLocale &) = delete;
    CNumericLocale &operator=(const CNumericLocale &) = delete;

private:
    // What the constructor changed, kept to be put back (report/platform/ has a POSIX side,
    // with uselocale, and a Windows side, with a locale of the thread's own).
    struct Saved;
    std::unique_ptr<Saved> m_saved;
};

} // namespace vetrana
