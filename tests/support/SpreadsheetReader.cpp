#include "tests/support/SpreadsheetReader.h"

#include <QJsonDocument>
#include <QProcess>

#include <stdexcept>

namespace vetrana::test {

namespace {

// Runs a reader script of tests/support on a workbook; its JSON answer.
QJsonObject runReader(const char *script, const QStringList &arguments, const QString &path,
                      const QProcessEnvironment &environment)
{
    QProcess reader;
    reader.setProcessEnvironment(environment);
    reader.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral(VETRANA_SOURCE_DIR "/tests/support/") + script}
                     + arguments);
    if (!reader.waitForFinished(300000) || reader.exitStatus() != QProcess::NormalExit)
        throw std::runtime_error(std::string(script)
                                 + " did not finish: " + reader.errorString().toStdString());
    if (reader.exitCode() != 0)
        throw std::runtime_error(std::string(script) + " rejects " + path.toStdString() + ": "
                                 + reader.readAllStandardError().toStdString());
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(reader.readAllStandardOutput(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw std::runtime_error(std::string(script) + "'s answer is no JSON object: "
                                 + error.errorString().toStdString());
    return document.object();
}

} // namespace

QJsonObject readWithSpreadsheetReader(const QString &path, const QString &sheet)
{
    QStringList arguments{path};
    if (!sheet.isEmpty())
        arguments << sheet;
    return runReader("read_xlsx.py", arguments, path, QProcessEnvironment::systemEnvironment());
}

QJsonObject sumWithCalc(const QString &path, const QString &sheet)
{
    // Calc keeps a profile of its own in a fresh folder; the users' locale formats the numbers.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("hu_HU.UTF-8"));
    return runReader("calc_sums.py", {path, sheet}, path, environment);
}

} // namespace vetrana::test
