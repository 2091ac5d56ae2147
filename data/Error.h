#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace vetrana {

// A failure that ends the current handler; its message is what the user reads. A database
// failure may also carry its likely cause in a Hungarian sentence, shown on a line of its own.
class Error : public std::exception
{
public:
    explicit Error(QString message, QString cause = {});

    const QString &message() const noexcept { return m_message; }
    const QString &cause() const noexcept { return m_cause; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QString m_cause;
    QByteArray m_utf8;
};

// What the user reads of a failure: an Error's message, or the text of any other exception,
// which the C++ library writes in the system's encoding.
QString errorMessage(const std::exception &error);

// The message as the error box shows it: a full stop is added when the message is not empty
// and its last character sorts after "." (letters and digits do; "!", ")", "," and "-" do not),
// except after a question mark, a colon, a semicolon or an ellipsis, which it would only double.
QString errorBoxText(const QString &message);

} // namespace vetrana
