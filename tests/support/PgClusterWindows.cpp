#include "tests/support/PgCluster.h"

#include <stdexcept>

namespace vetrana::test {

std::unique_ptr<PgCluster> PgCluster::start(const QString &)
{
    throw std::runtime_error("test server: this system starts no server of its own; give one "
                             "in VETRANA_TEST_PG_PORT and VETRANA_TEST_PG_PASSWORD");
}

} // namespace vetrana::test
