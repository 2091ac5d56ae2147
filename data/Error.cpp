#include "data/Error.h"

namespace vetrana {

Error::Error(QString message, QString cause)
    : m_message(std::move(message))
    , m_cause(std::move(cause))
    , m_utf8(m_message.toUtf8())
{
}

QString errorMessage(const std::exception &error)
{
    if (const auto *ours = dynamic_cast<const Error *>(&error))
        return ours->message();
    return QString::fromLocal8Bit(error.what());
}

QString errorBoxText(const QString &message)
{
    static const QString endsASentence = QStringLiteral("?:;\u2026");
    if (message.isEmpty() || message.back() <= QLatin1Char('.')
        || endsASentence.contains(message.back()))
        return message;
    return message + QLatin1Char('.');
}

} // namespace vetrana
