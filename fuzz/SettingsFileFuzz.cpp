#include "data/Error.h"
#include "data/settings/IniFile.h"

#include <cstddef>
#include <cstdint>

namespace {

const char *const keys[] = {"Host", "Database", "Protocol", "User", "Password", "Port"};

// What every value read from a settings file must be: within the length limit (characters of
// up to two UTF-16 units each), on one line, without a NUL (that is an Error instead).
void checkValue(const QString &value)
{
    if (value.size() > 2 * vetrana::IniFile::MaxValueLength || value.contains(u'\n')
        || value.contains(QChar(0)))
        __builtin_trap();
}

} // namespace

// Any bytes read as a settings file: every section and key that is listed can be read back,
// and reading never fails but with an Error.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const vetrana::IniFile ini = vetrana::IniFile::fromBytes(
        QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    QStringList sections = ini.sectionNames();
    for (int n = 1; n <= 6; ++n)
        sections.append(QStringLiteral("DataBase%1").arg(n));
    for (const QString &section : sections) {
        QStringList names = ini.keysOf(section);
        for (const char *key : keys)
            names.append(QLatin1String(key));
        for (const QString &key : names) {
            try {
                checkValue(ini.value(section, key));
            } catch (const vetrana::Error &) {
            }
        }
    }
    return 0;
}
