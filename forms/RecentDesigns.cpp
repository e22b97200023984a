#include "RecentDesigns.h"

#include <QFileInfo>
#include <QSettings>

namespace {

const QString kKey = QStringLiteral("recentDesigns");

QSettings settings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vardelo"),
                     QStringLiteral("Vardelo"));
}

QStringList store(QStringList list)
{
    while (list.size() > kMostRecentDesigns)
        list.removeLast();
    settings().setValue(kKey, list);
    return list;
}

} // namespace

QStringList RecentDesigns()
{
    return settings().value(kKey).toStringList();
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
