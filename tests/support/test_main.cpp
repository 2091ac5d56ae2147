#include VETRANA_TEST_APP_HEADER

#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Widgets and painting run without a display; listing the tests must work too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    VETRANA_TEST_APP app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
