// Ticking "下载并打开" in the detail window rewrites the user's own config.ini:
// the click changes the setting's one line and keeps every other byte (the
// user's comments, the sites, spacing, line ends), both ways.
#include "app/windows/DetailWindow.h"
#include "catalogue/ConfigLocation.h"
#include "catalogue/SiteConfig.h"
#include "faults/hostile/HostileSite.h"

#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace hostile;

std::string FileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

TEST(SettingCommentsTest, TickingTheBoxKeepsTheUsersComments)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("config.ini");
    const std::string off = "; my sites, kept by hand\r\n[sites]\r\ncatalogue = 127.0.0.1:1 ; on purpose\r\n\r\n"
                            "# open each torrent at once?\r\n[xiazaidakai]\r\nxiazaidakai = 0 ; off for now\r\n";
    std::string on = off;
    on.replace(on.find("= 0 ;"), 5, "= 1 ;");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(off.data(), static_cast<qint64>(off.size()));
    }
    SetConfigFileOption(path);
    SetSiteHosts({"127.0.0.1:1", "127.0.0.1:1", "127.0.0.1:1"});  // the film's page fails at once

    DetailWindow* window = LoadDetailWindow();
    auto* box = Control<QCheckBox>(window, "选择框1");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());
    const QPoint onBox(8, box->height() / 2);
    QTest::mouseClick(box, Qt::LeftButton, {}, onBox);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(FileText(path), on);
    QTest::mouseClick(box, Qt::LeftButton, {}, onBox);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(FileText(path), off);

    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetConfigFileOption({});
}

}  // namespace
