#include "FileNames.h"

#include "SystemPath.h"

#include <sys/stat.h>

QString ProposedDesignFileName(const QString& workingDir)
{
    const QString lastComponent = workingDir.mid(workingDir.lastIndexOf(QLatin1Char('/')) + 1);
    return workingDir + QLatin1Char('/') + lastComponent + QLatin1String(".ini");
}

QString ProposedExportFileName(const QString& workingDir, const QString& name)
{
    return workingDir + QLatin1Char('/') + name;
}

QString WithDefaultExtension(const QString& chosen, const QString& extension)
{
    return chosen.contains(QLatin1Char('.')) ? chosen : chosen + extension;
}

bool RegularFileExists(const QString& path)
{
    // By the name's own bytes: Qt would test the file whose name has U+FFFD
    // in place of a byte that is not UTF-8, and Save As would replace a file
    // without asking.
    struct stat st {};
    return !path.isEmpty() && ::stat(PathToSystem(path).constData(), &st) == 0 &&
           S_ISREG(st.st_mode);
}

namespace {

QString qtPatterns(const QString& patterns)
{
    QStringList result;
    for (const QString& part : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString pattern = part.trimmed();
        if (pattern.isEmpty())
            continue;
        result << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
    }
    return result.join(QLatin1Char(' '));
}

// The text with a trailing "(...)" removed, since Qt reads the patterns from
// the last parenthesised group of the entry.
QString label(const QString& text)
{
    QString trimmed = text.trimmed();
    const qsizetype open = trimmed.lastIndexOf(QLatin1Char('('));
    if (trimmed.endsWith(QLatin1Char(')')) && open >= 0)
        trimmed = trimmed.left(open).trimmed();
    return trimmed;
}

} // namespace

QStringList NameFiltersFromPairs(const QString& filter)
{
    QStringList filters;
    if (filter.isEmpty())
        return filters;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString patterns = i + 1 < parts.size() ? qtPatterns(parts[i + 1]) : QString();
        if (patterns.isEmpty())
            filters << parts[i];
        else {
            const QString text = label(parts[i]);
            filters << (text.isEmpty() ? text : text + QLatin1Char(' ')) + QLatin1Char('(') +
                           patterns + QLatin1Char(')');
        }
    }
    return filters;
}
