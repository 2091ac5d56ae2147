#include "tests/support/SpreadsheetReader.h"

#include <QJsonDocument>
#include <QProcess>

#include <stdexcept>

namespace vetrana::test {

QJsonObject readWithSpreadsheetReader(const QString &path, const QString &sheet)
{
    QStringList arguments{QStringLiteral(VETRANA_SOURCE_DIR "/tests/support/read_xlsx.py"), path};
    if (!sheet.isEmpty())
        arguments << sheet;
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!reader.waitForFinished(60000) || reader.exitStatus() != QProcess::NormalExit)
        throw std::runtime_error("the spreadsheet reader did not finish: "
                                 + reader.errorString().toStdString());
    if (reader.exitCode() != 0)
        throw std::runtime_error("the spreadsheet reader rejects " + path.toStdString() + ": "
                                 + reader.readAllStandardError().toStdString());
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(reader.readAllStandardOutput(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw std::runtime_error("the spreadsheet reader's answer is no JSON object: "
                                 + error.errorString().toStdString());
    return document.object();
}

} // namespace vetrana::test
