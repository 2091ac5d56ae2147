#include "data/data.h"

#include "data/IconList.h"
#include "data/pg/PgConnection.h"
#include "data/pg/PgOpenAtOnce.h"
#include "data/settings/IniFile.h"
#include "data/settings/PortText.h"
#include "data/settings/SlotLabel.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vetrana {

TDM *DM = nullptr;

namespace {

void writeToStandardError(const QString &text, const QString &caption)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
}

} // namespace

QString MainTableSlots::sectionName(int n)
{
    return QStringLiteral("DataBase%1").arg(n);
}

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
            const QString section = MainTableSlots::sectionName(n);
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
    std::vector<int> configured;
    std::optional<Error> settingsFailure;
    for (int n = MainTableSlots::First; n <= MainTableSlots::Last && !settingsFailure; ++n) {
        if (!MainTables[n].configured())
            continue;
        try {
            configureSlot(n);
            configured.push_back(n);
        } catch (const Error &failure) {
            settingsFailure = failure;
            configured.push_back(n);
        }
    }
    std::vector<PgConnection *> toOpen;
    const std::size_t settingsFailed = settingsFailure ? configured.size() - 1 : configured.size();
    for (std::size_t i = 0; i < settingsFailed; ++i)
        toOpen.push_back(connection(configured[i]));
    const std::vector<PgOpenOutcome> outcomes = openAtOnce(toOpen, m_openingDeadline);
    m_cutOffSlots.clear();
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        if (outcomes[i].cutOff)
            m_cutOffSlots.push_back(configured[i]);
    }
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        if (outcomes[i].cutOff)
            return;
        if (!outcomes[i].failure)
            continue;
        // As if the slots had been opened in turn: those after the failing one never were.
        for (std::size_t later = i + 1; later < configured.size(); ++later)
            unconfigureSlot(configured[later]);
        throw failureInSlot(*outcomes[i].failure, configured[i], MainTables[configured[i]]);
    }
    if (settingsFailure)
        throw *settingsFailure;
}

// The connection keeps what was set before a port text that is no integer.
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
}

void TDM::unconfigureSlot(int n)
{
    PgConnection *target = connection(n);
    target->close();
    for (const auto setter :
         {&PgConnection::setDatabase, &PgConnection::setHostName, &PgConnection::setProtocol,
          &PgConnection::setUser, &PgConnection::setPassword})
        (target->*setter)(QString());
    target->setPort(0);
}

PgConnection *TDM::connection(int n) const
{
    return findChild<PgConnection *>(QStringLiteral("ZConnection%1").arg(n),
                                     Qt::FindDirectChildrenOnly);
}

} // namespace vetrana
