#pragma once

#include <QDateTime>

namespace vetrana {

// The one source of "now" for footers and "today"; tests install their own.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const;

    static const Clock &current();
    // Installs a clock for the rest of the run (nullptr restores the system clock).
    static void install(const Clock *clock);
};

} // namespace vetrana
