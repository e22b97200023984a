#include "RecentDesigns.h"

#include "SystemPath.h"
#include "UserSettings.h"

#include <QFileInfo>
#include <QVariantList>

namespace {

const QString kKey = QStringLiteral("recentDesigns");

// The settings file is UTF-8 text, where a name's byte that is not UTF-8
// would turn into U+FFFD and name another file: such a name is kept as its
// bytes ("@ByteArray(...)" in the file), every other as the text it is.
QVariant storedPath(const QString& path)
{
    const QByteArray bytes = PathToSystem(path);
    if (QString::fromUtf8(bytes) == path)
        return path;
    return bytes;
}

QStringList store(QStringList list)
{
    while (list.size() > kMostRecentDesigns)
        list.removeLast();
    QVariantList stored;
    bool allText = true;
    for (const QString& path : list) {
        stored << storedPath(path);
        allText = allText && stored.back().typeId() == QMetaType::QString;
    }
    // A list of one would be written as a binary "@Variant"; a text list
    // stays as it always was.
    QSettings settings = UserSettings();
    if (allText)
        settings.setValue(kKey, list);
    else if (stored.size() == 1)
        settings.setValue(kKey, stored.front());
    else
        settings.setValue(kKey, stored);
    return list;
}

} // namespace

QStringList RecentDesigns()
{
    const QVariant value = UserSettings().value(kKey);
    const int type = value.typeId();
    const QVariantList entries = type == QMetaType::QVariantList || type == QMetaType::QStringList
                                     ? value.toList()
                                 : value.isValid() ? QVariantList{value}
                                                   : QVariantList{};
    QStringList list;
    for (const QVariant& entry : entries)
        list << (entry.typeId() == QMetaType::QByteArray ? PathFromSystem(entry.toByteArray())
                                                         : entry.toString());
    return list;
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
