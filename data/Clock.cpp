#include "data/Clock.h"

namespace vetrana {

namespace {
const Clock systemClock;
const Clock *installed = &systemClock;
} // namespace

QDateTime Clock::now() const
{
    return QDateTime::currentDateTime();
}

const Clock &Clock::current()
{
    return *installed;
}

void Clock::install(const Clock *clock)
{
    installed = clock ? clock : &systemClock;
}

} // namespace vetrana
