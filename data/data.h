#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace vetrana {

class IconList;
class PgConnection;

// One database's settings as the settings file gives them, all held as text.
struct TMainTable
{
    QString Host;
    QString Protocol;
    QString Database;
    QString User;
    QString Password;
    QString Port;

    // Only a database name makes a slot take part in anything.
    bool configured() const { return !Database.isEmpty(); }
};

// The settings of slots 1 to 6, indexed as the settings file numbers its sections.
class MainTableSlots
{
public:
    static constexpr int First = 1;
    static constexpr int Last = 6;

    // The settings file's section of slot n: "DataBase" followed by n.
    static QString sectionName(int n);

    // Throws std::out_of_range outside 1 to 6.
    TMainTable &operator[](int n);
    const TMainTable &operator[](int n) const;

private:
    static std::size_t index(int n);

    std::array<TMainTable, Last> m_slots;
};

// The data module: the six database connections, their settings and the command icon list.
class TDM : public QObject
{
    Q_OBJECT

public:
    // Shows a message box with a text and a caption and no icon.
    using MessageBox = std::function<void(const QString &text, const QString &caption)>;

    // executableFolder holds "vetrana.ini". Until a message box is set, the one load
    // message goes to standard error.
    explicit TDM(const QString &executableFolder, QObject *parent = nullptr);

    void setLoadErrorBox(MessageBox box);

    // Reads the settings from this file instead of "vetrana.ini" in the executable folder;
    // an empty path goes back to that default.
    void setIniFilePath(const QString &path);
    // The settings file's full path.
    QString iniFilePath() const;

    // Fills MainTables from the settings file. False when an error interrupted the reading;
    // the user has then been told. A missing file is no error.
    bool ReadIniFile();

    // Reads the settings, then configures the connection of each configured slot in order
    // and opens them all at once. A port text that is no integer stops the configuring there;
    // a connection that does not open leaves the later slots unconfigured and closed, those
    // before it open, and it is known as soon as those before it have opened, without waiting
    // for the later ones. The failure of the first slot in order that failed is thrown, with the
    // slot named on its last line when it is a connection's. Openings still under way at
    // the opening deadline are cancelled: cutOffSlots() names them, and nothing is thrown
    // for them when they come first in order.
    void DataModuleCreate();

    // The window waits for the databases as long as they take; an unattended run does not.
    void setOpeningDeadline(QDeadlineTimer deadline) { m_openingDeadline = deadline; }
    const std::vector<int> &cutOffSlots() const { return m_cutOffSlots; }

    // The connection of slot n, found by its name "ZConnection" followed by n; null outside 1
    // to 6.
    PgConnection *connection(int n) const;

    MainTableSlots MainTables;
    IconList *ImageListActionIcons;

private:
    void configureSlot(int n);
    void unconfigureSlot(int n);

    QString m_executableFolder;
    QString m_iniFilePath;
    MessageBox m_loadErrorBox;
    QDeadlineTimer m_openingDeadline{QDeadlineTimer::Forever};
    std::vector<int> m_cutOffSlots;
};

// The one data module of the running program; set before its DataModuleCreate runs.
extern TDM *DM;

} // namespace vetrana
