// Naming rules of the file commands: proposed names, the default extension,
// the existence test and the translation of dialog filters. "/" separates
// path components.
#pragma once

#include <QString>
#include <QStringList>

// workingDir + "/" + its last component + ".ini": "/home/u/Trough" gives
// "/home/u/Trough/Trough.ini". At the root "/" the last component is empty
// and the result is "//.ini", which names the same file as "/.ini".
QString ProposedDesignFileName(const QString& workingDir);

// workingDir + "/" + name, e.g. name "SupportingBeams.csv".
QString ProposedExportFileName(const QString& workingDir, const QString& name);

// chosen + extension (".ini", ".csv", ".jpg") when chosen holds no "."
// anywhere, directories included; otherwise chosen unchanged.
QString WithDefaultExtension(const QString& chosen, const QString& extension);

// True when a regular file (or a link to one) exists at path; a directory,
// a missing path and the empty text give false.
bool RegularFileExists(const QString& path);

// Translates a filter written as "text|pattern|text|pattern" pairs into the
// name filters of a Qt file dialog, one per pair: the text without its own
// parenthesised pattern list, then the pair's patterns in parentheses,
// separated by blanks. Patterns are separated by ";" in the input, and "*.*"
// becomes "*" because it means every file, also one without a dot.
// "ini files (*.ini)|*.ini|All files (*.*)|*.*" gives
// {"ini files (*.ini)", "All files (*)"}. A text without a pattern is kept as
// it stands; the empty filter gives no entries.
QStringList NameFiltersFromPairs(const QString& filter);
