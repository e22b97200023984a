// The list of recently used design files, kept in the user's settings.
#pragma once

#include <QString>
#include <QStringList>

// Most recent first, at most kMostRecentDesigns paths, each once.
inline constexpr int kMostRecentDesigns = 8;

QStringList RecentDesigns();
// Puts path first; returns the new list.
QStringList RememberDesign(const QString& path);
// Drops path (a file that went away); returns the new list.
QStringList ForgetDesign(const QString& path);
// The folder of the design used last, or the empty text.
QString LastDesignFolder();
