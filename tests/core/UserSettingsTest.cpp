/*
 * Tests that the user settings reader refuses a settings file that is not a small regular file,
 * names the reason in UserSettingsProblem, and never touches that file, while an ordinary file is
 * read and written as usual. Each case builds a SettingsFolder first, which points
 * SetUserSettingsFolder at a fresh temporary folder, then creates the file at file(), and only
 * then queries the settings. Destroying the SettingsFolder clears the folder setting again, so
 * cases do not see each other's files.
 */
#include "UserSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Points the settings at a fresh folder for one test and back afterwards.
class SettingsFolder {
public:
    SettingsFolder()
    {
        SetUserSettingsFolder(dir_.path());
        // The subfolder is made up front so each case maker can create the file at file() without
        // first making its parent.
        QDir(dir_.path()).mkpath(QStringLiteral("Vardelo"));
    }
    // Clearing the setting runs before dir_ is deleted, because members are destroyed after the
    // destructor body, so no settings call sees a removed folder.
    ~SettingsFolder() { SetUserSettingsFolder(QString()); }
    QString file() const { return dir_.filePath(QStringLiteral("Vardelo/Vardelo.ini")); }

private:
    QTemporaryDir dir_;
};

TEST(UserSettings, AFileThatIsNotASaneRegularOneIsIgnoredAndLeftAlone)
{
    const struct {
        const char* name;
        void (*make)(const QString& path);
        const char* why; // empty: read as usual
    } cases[] = {
        {"absent", [](const QString&) {}, ""},
        {"regular",
         [](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("[General]\nkept=1\n");
         },
         ""},
        // A reader of a FIFO would wait for a writer for ever.
        {"FIFO", [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path), 0600), 0); },
         "it is not a regular file"},
        {"folder", [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); },
         "it is not a regular file"},
        // Sparse: a terabyte that takes no disk.
        {"huge",
         [](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             ASSERT_TRUE(f.resize(qint64(1) << 40));
         },
         "it is larger than 1 MB"},
    };
    for (const auto& c : cases) {
        SettingsFolder folder;
        c.make(folder.file());
        const QString problem = UserSettingsProblem();
        if (*c.why == 0) {
            EXPECT_TRUE(problem.isEmpty()) << c.name << ": " << problem.toStdString();
            continue;
        }
        // The path in the message is in native separators, so the expectation converts file() the
        // same way.
        EXPECT_EQ(problem, QStringLiteral("The settings file %1 was ignored: %2.")
                               .arg(QDir::toNativeSeparators(folder.file()), QLatin1String(c.why)))
            << c.name;
        // Type, size and inode are taken before and after a write through the settings: replacing,
        // truncating or growing the refused file would change at least one of them.
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(folder.file()), &before), 0);
        {
            // allKeys being empty shows nothing was read from the refused file, and the explicit
            // sync forces the write to happen before the second stat.
            QSettings settings = UserSettings();
            EXPECT_TRUE(settings.allKeys().isEmpty()) << c.name;
            settings.setValue(QStringLiteral("written"), 1);
            settings.sync();
        }
        struct stat after {};
        ASSERT_EQ(::stat(QFile::encodeName(folder.file()), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode) << c.name;
        EXPECT_EQ(after.st_size, before.st_size) << c.name;
        EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
    }
}

TEST(UserSettings, ARegularFileIsReadAndWritten)
{
    SettingsFolder folder;
    {
        // Ending this scope destroys the QSettings, whose destructor writes pending values, so the
        // file exists by the checks below.
        QSettings settings = UserSettings();
        settings.setValue(QStringLiteral("recent"), QStringLiteral("a.ini"));
    }
    EXPECT_TRUE(QFile::exists(folder.file()));
    EXPECT_EQ(UserSettings().value(QStringLiteral("recent")).toString(), QStringLiteral("a.ini"));
}

} // namespace
