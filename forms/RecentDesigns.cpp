#include "RecentDesigns.h"

#include "UserSettings.h"

#include <QFileInfo>

namespace {

const QString kKey = QStringLiteral("recentDesigns");

QStringList store(QStringList list)
{
    while (list.size() > kMostRecentDesigns)
        list.removeLast();
    UserSettings().setValue(kKey, list);
    return list;
}

} // namespace

QStringList RecentDesigns()
{
    return UserSettings().value(kKey).toStringList();
}

QStringList RememberDesign(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList list = RecentDesigns();
    list.removeAll(absolute);
    list.prepend(absolute);
    return store(list);
}

QStringList ForgetDesign(const QString& path)
{
    QStringList list = RecentDesigns();
    list.removeAll(QFileInfo(path).absoluteFilePath());
    return store(list);
}

QString LastDesignFolder()
{
    const QStringList list = RecentDesigns();
    return list.isEmpty() ? QString() : QFileInfo(list.front()).absolutePath();
}
