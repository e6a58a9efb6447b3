// The secret store: the desktop's secret service when one runs (the ctest
// entry client_secrets_in_keyring starts gnome-keyring on a private session
// bus and sets VELMORA_TEST_KEYRING), otherwise memory for the run.
#include "clients/ClientSecrets.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class ClientSecretsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test_clients";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }
    static bool keyringRuns() { return std::getenv("VELMORA_TEST_KEYRING") != nullptr; }
};

const ClientSettings kClient{ClientKind::QBittorrent, "http://127.0.0.1:8080", "admin", {}};

}  // namespace

TEST_F(ClientSecretsTest, WithoutASecretServiceSecretsLiveInMemoryForTheRun)
{
    if (keyringRuns())
        GTEST_SKIP() << "a secret service runs";
    // No session bus at all: nothing to ask, and nothing started on demand.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velmora-test-bus", 1);
    const std::string account = ClientSecretAccount(kClient);
    ClientSecrets secrets(3000);
    EXPECT_FALSE(secrets.read(account));
    EXPECT_FALSE(secrets.write(account, "pa:ss 密码"));
    EXPECT_FALSE(secrets.storeWorks());
    EXPECT_EQ(secrets.read(account).value_or(""), "pa:ss 密码");

    ClientSecrets nextRun(3000);
    EXPECT_FALSE(nextRun.read(account));

    secrets.forget(account);
    EXPECT_FALSE(secrets.read(account));
}

TEST_F(ClientSecretsTest, WithASecretServiceSecretsOutliveTheObject)
{
    if (!keyringRuns())
        GTEST_SKIP() << "no secret service in this run; client_secrets_in_keyring runs this";
    const std::string account = ClientSecretAccount(kClient);
    {
        ClientSecrets secrets;
        EXPECT_TRUE(secrets.write(account, "pa:ss 密码"));
        EXPECT_TRUE(secrets.storeWorks());
    }
    ClientSecrets later;
    EXPECT_EQ(later.read(account).value_or(""), "pa:ss 密码");
    // Another user of the same client has a secret of its own.
    EXPECT_FALSE(later.read(ClientSecretAccount({kClient.kind, kClient.address, "other", {}})));
    later.forget(account);
    EXPECT_FALSE(ClientSecrets().read(account));
    EXPECT_TRUE(later.storeWorks());
}
