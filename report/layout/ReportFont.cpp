#include "report/layout/ReportFont.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>

namespace vetrana {

namespace {

// The face the report's Arial is laid out with when the program's folder ships one in
// "fonts" (the Windows folder has Liberation Sans, whose letters are as wide as Arial's and
// which the Linux build draws Arial with): then a name is cut at the same letter on every
// machine, whatever Arial the system has. Empty when none is shipped.
const QString &shippedStandInForArial()
{
    static const QString family = [] {
        const QDir fonts(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
        QString loaded;
        for (const char *file : {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf"}) {
            const QString path = fonts.filePath(QLatin1String(file));
            const int id = QFile::exists(path) ? QFontDatabase::addApplicationFont(path) : -1;
            if (id < 0)
                return QString();
            loaded = QFontDatabase::applicationFontFamilies(id).value(0);
        }
        return loaded;
    }();
    return family;
}

QString familyOf(const FontSpec &face)
{
    if (face.family == QLatin1String("Arial") && !shippedStandInForArial().isEmpty())
        return shippedStandInForArial();
    return face.family;
}

} // namespace

QFont reportFont(const FontSpec &face)
{
    QFont font(familyOf(face));
    font.setPointSizeF(face.pointSize);
    font.setBold(face.bold);
    // Windows' hinted advances are whole pixels of the device; unhinted, every platform
    // measures the same widths (and Windows picks the DirectWrite engine for it).
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace vetrana
