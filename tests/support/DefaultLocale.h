#pragma once

#include <QLocale>

namespace vetrana::test {

// Sets the default locale for as long as it lives; widgets read it when they are built, so
// it must come before them.
class DefaultLocale
{
public:
    explicit DefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(QLocale::c()); }

    DefaultLocale(const DefaultLocale &) = delete;
    DefaultLocale &operator=(const DefaultLocale &) = delete;
};

} // namespace vetrana::test
