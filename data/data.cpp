#include "data/data.h"

#include "data/IconList.h"
#include "data/IniFile.h"
#include "data/PortText.h"
#include "data/pg/PgConnection.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <stdexcept>

namespace vetrana {

TDM *DM = nullptr;

namespace {

QString sectionName(int n)
{
    return QStringLiteral("DataBase%1").arg(n);
}

void writeToStandardError(const QString &text, const QString &caption)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
}

} // namespace

std::size_t MainTableSlots::index(int n)
{
    if (n < First || n > Last)
        throw std::out_of_range("settings slot out of range");
    return std::size_t(n - First);
}

TMainTable &MainTableSlots::operator[](int n)
{
    return m_slots[index(n)];
}

const TMainTable &MainTableSlots::operator[](int n) const
{
    return m_slots[index(n)];
}

TDM::TDM(const QString &executableFolder, QObject *parent)
    : QObject(parent)
    , ImageListActionIcons(new IconList(this))
    , m_executableFolder(executableFolder)
    , m_loadErrorBox(writeToStandardError)
{
    setObjectName(QStringLiteral("DM"));
    ImageListActionIcons->setObjectName(QStringLiteral("ImageListActionIcons"));
    for (int n = MainTableSlots::First; n <= MainTableSlots::Last; ++n) {
        auto *connection = new PgConnection(this);
        connection->setObjectName(QStringLiteral("ZConnection%1").arg(n));
    }
}

void TDM::setLoadErrorBox(MessageBox box)
{
    m_loadErrorBox = box ? std::move(box) : MessageBox(writeToStandardError);
}

void TDM::setIniFilePath(const QString &path)
{
    m_iniFilePath = path;
}

QString TDM::iniFilePath() const
{
    if (!m_iniFilePath.isEmpty())
        return QFileInfo(m_iniFilePath).absoluteFilePath();
    return QDir(m_executableFolder).absoluteFilePath(QStringLiteral("vetrana.ini"));
}

bool TDM::ReadIniFile()
{
    const QString path = iniFilePath();
    if (!QFileInfo::exists(path))
        return true;
    try {
        const IniFile ini = IniFile::read(path);
        for (int n = MainTableSlots::First; n <= MainTableSlots::Last; ++n) {
            const QString section = sectionName(n);
            TMainTable &slot = MainTables[n];
            slot.Host = ini.value(section, QStringLiteral("Host"));
            slot.Database = ini.value(section, QStringLiteral("Database"));
            slot.Protocol = ini.value(section, QStringLiteral("Protocol"));
            slot.User = ini.value(section, QStringLiteral("User"));
            slot.Password = ini.value(section, QStringLiteral("Password"));
            slot.Port = ini.value(section, QStringLiteral("Port"));
        }
    } catch (const std::exception &) {
        m_loadErrorBox(path + QStringLiteral(" fájl betöltése megszakadt!"),
                       QStringLiteral("Betöltés hiba"));
        return false;
    }
    return true;
}

void TDM::DataModuleCreate()
{
    ReadIniFile();
    for (int n = MainTableSlots::First; n <= MainTableSlots::Last; ++n)
        if (MainTables[n].configured())
            configureSlot(n);
}

void TDM::configureSlot(int n)
{
    const TMainTable &slot = MainTables[n];
    PgConnection *target = connection(n);
    target->close();
    target->setDatabase(slot.Database);
    target->setHostName(slot.Host);
    target->setProtocol(slot.Protocol);
    target->setUser(slot.User);
    target->setPassword(slot.Password);
    target->setPort(portFromText(slot.Port));
    target->open();
}

PgConnection *TDM::connection(int n) const
{
    return findChild<PgConnection *>(QStringLiteral("ZConnection%1").arg(n),
                                     Qt::FindDirectChildrenOnly);
}

} // namespace vetrana
