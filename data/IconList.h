#pragma once

#include <QObject>
#include <QString>

namespace vetrana {

// The command icons by list position, as resource paths; the window turns them into icons.
class IconList : public QObject
{
    Q_OBJECT

public:
    static constexpr int Printer = 2;
    static constexpr int Help = 6;
    static constexpr int Refresh = 7;
    static constexpr int Power = 9;

    explicit IconList(QObject *parent = nullptr);

    // The resource path of the icon at a position, empty where the list holds none.
    QString path(int position) const;
};

} // namespace vetrana
