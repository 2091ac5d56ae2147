#include VETRANA_TEST_APP_HEADER

#include "data/platform/HeadlessPlatform.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Widgets and painting run without a display; listing the tests must work too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", vetrana::headlessPlatform());
    // The C library falls back to the "C" locale without a word when the one asked for is not
    // installed; tests of the users' locale would then pass without testing it.
    const char *asked = std::getenv("LC_ALL");
    if (asked && *asked && !std::setlocale(LC_ALL, "")) {
        std::fprintf(stderr, "The locale %s is not installed; scripts/bootstrap generates it.\n",
                     asked);
        return 1;
    }
    VETRANA_TEST_APP app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
