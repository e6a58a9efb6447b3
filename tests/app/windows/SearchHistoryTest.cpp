// The search history in the main window: every search made is kept, the
// search box completes from the kept ones newest first, and its popup menu
// forgets them.
#include "app/GbkQt.h"
#include "app/startup/Velmora.h"
#include "app/windows/MainWindow.h"
#include "catalogue/SiteConfig.h"
#include "support/LibraryWindowTest.h"
#include "support/WorkerWait.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCompleter>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

class SearchHistoryTest : public LibraryWindowTest {
protected:
    // Searches `text` (the dead site fails it; its notice is closed).
    void search(const QString& text)
    {
        window->searchBox()->setText(text);
        OnNextModal([](QWidget* notice) { notice->close(); });
        window->search();
        ASSERT_TRUE(WaitForWorkers());
        PumpEvents(50);
    }

    QStringList completions() const
    {
        const QAbstractItemModel* model = window->searchCompleter()->model();
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, 0).data().toString();
        return texts;
    }
};

TEST_F(SearchHistoryTest, SearchesAreKeptNewestFirstAndThePopupMenuClearsThem)
{
    search(QStringLiteral("星际"));
    search(QStringLiteral("海上钢琴师"));
    search(QStringLiteral("星际"));
    EXPECT_EQ(completions(), (QStringList{"星际", "海上钢琴师"}));
    EXPECT_EQ(window->searchBox()->completer(), window->searchCompleter());

    // A window made later completes from the kept searches.
    window = std::make_unique<MainWindow>();
    window->created();
    ASSERT_TRUE(WaitForWorkers());
    EXPECT_EQ(completions(), (QStringList{"星际", "海上钢琴师"}));

    std::unique_ptr<QMenu> menu(window->searchBoxMenu());
    QAction* clear = menu->findChild<QAction*>(QStringLiteral("清除搜索记录"));
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(clear->isEnabled());
    clear->trigger();
    ASSERT_TRUE(WaitForWorkers());
    EXPECT_EQ(completions(), QStringList());
    menu.reset(window->searchBoxMenu());
    EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("清除搜索记录"))->isEnabled());
}

}  // namespace
