// A home folder of the test program's own, with a Desktop folder that each
// test starts empty: the save dialogs propose it, and the files a test writes
// or keeps there are read back byte for byte.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class TestDesktop {
public:
    // Once per test suite: $HOME and $XDG_CONFIG_HOME point into a new
    // temporary folder (with no user-dirs file, the desktop is $HOME/Desktop).
    static void SetUpHome()
    {
        home() = new QTemporaryDir;
        qputenv("HOME", home()->path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home()->path() + "/config").toUtf8());
    }
    static void TearDownHome()
    {
        delete home();
        home() = nullptr;
    }
    // Before each test: an empty Desktop folder.
    static void EmptyDesktop()
    {
        QDir(desktop()).removeRecursively();
        QDir(home()->path()).mkpath(QStringLiteral("Desktop"));
    }
    static QString desktop() { return QDir(home()->path()).filePath(QStringLiteral("Desktop")); }
    static QString onDesktop(const char* name) { return QDir(desktop()).filePath(QString::fromUtf8(name)); }

private:
    static QTemporaryDir*& home()
    {
        static QTemporaryDir* folder = nullptr;
        return folder;
    }
};

inline QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
