#pragma once

#include <QStringDecoder>

#include <gtest/gtest.h>

// Skips the test where this Qt has no converter for the Central European encodings: Qt
// reads them through ICU, and the Windows build's Qt has no ICU.
#define VETRANA_SKIP_WITHOUT_CENTRAL_EUROPEAN_CONVERTERS()                                         \
    if (!QStringDecoder("windows-1250").isValid() || !QStringDecoder("ISO-8859-2").isValid())      \
    GTEST_SKIP() << "this Qt has no converter for windows-1250 and ISO-8859-2 (no ICU)"
