// Design files whose names are not UTF-8, chosen in the window's dialogs.
//
// Qt decodes such a name lossily (each byte that is not UTF-8 becomes
// U+FFFD) and its own dialog does not list the file at all; a native dialog
// gives the decoded name back, Qt's own keeps a proposed name as it is. Either
// way the design must be read from, and written to, the very bytes on disk.
#include "MainWindowFixture.h"

#include "RecentDesigns.h"
#include "ShownText.h"
#include "SystemPath.h"
#include "TestFiles.h"
#include "UserSettings.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readSystemFile(const QByteArray& name)
{
    QByteArray bytes;
    const int fd = ::open(name.constData(), O_RDONLY);
    if (fd < 0)
        return "<missing>";
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, n);
    ::close(fd);
    return bytes;
}

void writeSystemFile(const QByteArray& name, const QByteArray& bytes)
{
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << name.toHex().toStdString();
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
}

// The names in folder as the system holds them, dot entries left out.
QList<QByteArray> systemNames(const QByteArray& folder)
{
    QList<QByteArray> names;
    if (DIR* dir = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(dir))
            if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
                names << QByteArray(entry->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Empties folder by the names' bytes: QTemporaryDir cannot see, and so
// cannot remove, names that are not UTF-8.
void removeSystemEntries(const QByteArray& folder)
{
    for (const QByteArray& name : systemNames(folder)) {
        const QByteArray path = folder + "/" + name;
        struct stat st {};
        if (::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
            removeSystemEntries(path);
            ::rmdir(path.constData());
        } else {
            ::unlink(path.constData());
        }
    }
}

class DesignFileNamesTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        root = QFile::encodeName(dir.path()) + "/";
    }
    void TearDown() override { removeSystemEntries(QFile::encodeName(dir.path())); }

    QTemporaryDir dir;
    QByteArray root;
};

TEST_F(DesignFileNamesTest, OpenAndSaveKeepTheNamesBytes)
{
    const QByteArray design = root + "caf\xe9.ini"; // Latin-1
    QByteArray content = kStartDesignFile;
    content.replace("ReflectorWidth=1000,00", "ReflectorWidth=1200,00");
    writeSystemFile(design, content);

    // Open, with the name as Qt decodes it.
    prompts->choose(QFile::decodeName(design));
    window->openAction->trigger();
    EXPECT_EQ(PathToSystem(values().designFileName), design);
    EXPECT_EQ(window->sheetWidthEdit->text(), "1200,00");
    EXPECT_TRUE(window->windowTitle().startsWith("caf\\xe9.ini[*]"))
        << window->windowTitle().toStdString();
    ASSERT_EQ(window->recentMenu->actions().size(), 1);
    EXPECT_EQ(window->recentMenu->actions().at(0)->text(), EscapeControls(PathFromSystem(design)));

    // Save writes the file it came from.
    typeInto(window->sheetWidthEdit, "1500");
    leave(window->sheetWidthEdit);
    window->saveAction->trigger();
    EXPECT_TRUE(readSystemFile(design).contains("\r\nReflectorWidth=1500,00\r\n"));

    // Save As proposes the design's own name, which Qt's dialog gives back
    // unchanged; replacing the file is asked about.
    typeInto(window->sheetWidthEdit, "1600");
    leave(window->sheetWidthEdit);
    prompts->choose(values().designFileName).answerYes();
    window->saveAsAction->trigger();
    ASSERT_EQ(prompts->requests().size(), 3u);
    EXPECT_EQ(prompts->requests()[1].fileName, values().designFileName);
    EXPECT_EQ(prompts->requests()[2].kind, ScriptedPrompts::Kind::YesNo);
    EXPECT_EQ(prompts->requests()[2].text, "File already exists. Overwrite?");
    QByteArray expected = kStartDesignFile;
    expected.replace("ReflectorWidth=1000,00", "ReflectorWidth=1600,00");
    EXPECT_EQ(readSystemFile(design), expected);
    EXPECT_EQ(systemNames(root), QList<QByteArray>{"caf\xe9.ini"}) << "no file under another name";

    // The recent list keeps the bytes in the settings file (as text it would
    // hold U+FFFD), and its entry opens the very file.
    const QByteArray settings = ReadBytes(UserSettingsFile());
    EXPECT_TRUE(settings.contains("caf\\xe9.ini")) << settings.toStdString();
    EXPECT_FALSE(settings.contains("\xef\xbf\xbd")) << settings.toStdString();
    EXPECT_EQ(RecentDesigns().value(0), values().designFileName);
    content.replace("ReflectorWidth=1200,00", "ReflectorWidth=1300,00");
    writeSystemFile(design, content);
    window->recentMenu->actions().at(0)->trigger();
    EXPECT_EQ(window->sheetWidthEdit->text(), "1300,00");
}

// An export's target in a folder whose name is not UTF-8, as a dialog that
// decodes it gives it back: written into that folder, not beside it.
TEST_F(DesignFileNamesTest, AnExportReachesAFolderWhoseNameIsNotUtf8)
{
    const QByteArray folder = root + "\xff-exports";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    clickOk();
    prompts->choose(QFile::decodeName(folder + "/beams"));
    window->exportBeamTableAction->trigger();
    EXPECT_TRUE(readSystemFile(folder + "/beams.csv").startsWith("X;Y;Angle\r\n"));
    EXPECT_EQ(systemNames(root), QList<QByteArray>{"\xff-exports"});
}

} // namespace
