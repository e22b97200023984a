// A shown main window with scripted prompts, for tests that drive it through its widgets.
#pragma once

#include "MainWindow.h"
#include "ResultTableModel.h"
#include "ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every window starts without recent designs of earlier tests.
        QSettings(QSettings::IniFormat, QSettings::UserScope, "Vardelo", "Vardelo").clear();
        auto scripted = std::make_unique<ScriptedPrompts>();
        prompts = scripted.get();
        window = std::make_unique<MainWindow>(std::move(scripted));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    const DesignValues& values() const { return window->state().values; }

    // Replaces a field's text by typing, as a user would, and leaves it with Tab.
    void typeInto(QLineEdit* edit, const QString& keys)
    {
        edit->setFocus(Qt::TabFocusReason);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, keys);
    }
    void leave(QLineEdit* edit) { QTest::keyClick(edit, Qt::Key_Tab); }

    void clickOk() { QTest::mouseClick(window->okButton, Qt::LeftButton); }

    QString cell(const ResultTableModel* model, int row, int column) const
    {
        return model->cellText(row, column);
    }
    QStringList column(const ResultTableModel* model, int column) const
    {
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->cellText(row, column);
        return texts;
    }

    ScriptedPrompts* prompts = nullptr;
    std::unique_ptr<MainWindow> window;
};

// The window working in a temporary folder of its own, the current folder, as
// a user's folder of designs.
class MainWindowInFolderTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        QDir::setCurrent(dir.path());
    }
    void TearDown() override { QDir::setCurrent(QDir::tempPath()); }

    QString path(const QString& name) const { return dir.filePath(name); }

    // Temporary names hold no "." so that the extension rule applies to them.
    QTemporaryDir dir{QDir::tempPath() + "/vardelo-XXXXXX"};
};
