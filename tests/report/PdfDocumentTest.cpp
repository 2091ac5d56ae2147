#include "report/pdf/PdfDocument.h"

#include "data/Error.h"

#include <QBuffer>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace vetrana::pdf {
namespace {

void writeDictionary(PdfDocument &document, int number)
{
    document.beginObject(number) << "<<>>";
    document.endObject();
}

// Each entry of the cross-reference table gives the offset where its object begins.
TEST(PdfDocumentTest, EveryObjectWrittenHasItsOffsetInTheCrossReference)
{
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    PdfDocument document(file);
    const int catalog = document.reserveObject();
    const int info = document.reserveObject();
    writeDictionary(document, info);
    writeDictionary(document, catalog);
    ASSERT_TRUE(document.finish(catalog, info));

    const QByteArray bytes = file.data();
    const auto entries = QRegularExpression("(\\d{10}) 00000 n \n").globalMatch(bytes);
    int number = 0;
    for (const auto &entry : entries) {
        ++number;
        const qsizetype offset = entry.captured(1).toLongLong();
        EXPECT_TRUE(bytes.mid(offset).startsWith(QByteArray::number(number) + " 0 obj\n"));
    }
    EXPECT_EQ(number, 2);
}

// An object reserved and never written would leave an entry pointing nowhere: finishing
// refuses, and the file gets no cross-reference table.
TEST(PdfDocumentTest, AnObjectReservedAndNeverWrittenIsRefused)
{
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    PdfDocument document(file);
    const int catalog = document.reserveObject();
    const int info = document.reserveObject();
    const int forgotten = document.reserveObject();
    writeDictionary(document, catalog);
    writeDictionary(document, info);
    try {
        document.finish(catalog, info);
        FAIL() << "finished with object " << forgotten << " unwritten";
    } catch (const Error &error) {
        EXPECT_TRUE(error.message().contains(QString::number(forgotten)))
            << error.message().toStdString();
    }
    EXPECT_FALSE(file.data().contains("xref"));
}

} // namespace
} // namespace vetrana::pdf
