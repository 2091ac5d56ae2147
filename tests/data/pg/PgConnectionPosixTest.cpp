#include "PgTestDatabase.h"
#include "data/Error.h"
#include "data/pg/PgConnection.h"
#include "tests/support/LoopbackPort.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace vetrana::test {
namespace {

// The client library words a refused connection as the C library does (errno's text).
TEST(PgConnection, ARefusedConnectionIsToldInTheSystemsWords)
{
    test::ClosedPort closed;
    auto connection = connectionTo("postgres");
    connection->setPort(closed.port());
    try {
        connection->open();
        FAIL() << "no error";
    } catch (const Error &error) {
        EXPECT_TRUE(error.message().contains(qt_error_string(ECONNREFUSED)))
            << error.message().toStdString();
    }
}

} // namespace
} // namespace vetrana::test
