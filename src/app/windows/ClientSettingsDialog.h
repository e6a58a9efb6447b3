// "发送到…": where a torrent goes besides a file. The system's torrent program
// (the default: "下载并打开" opens the saved file) or one torrent client —
// its kind, address and user name, kept in config.ini's [client] section;
// the password or token goes to the secret store (Velmora::clientSecrets),
// never to config.ini. The dialog says where the secret is kept: in the
// desktop's secret store, or only in memory until the program ends when no
// secret service answers. "测试连接" checks the address and credentials on a
// worker and shows the outcome below; closing the dialog ends that request.
//
// Window thread only.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class WindowRun;

class ClientSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // Filled from config.ini; the password field stays empty (an empty field
    // keeps the secret already stored).
    explicit ClientSettingsDialog(QWidget* parent = nullptr);
    ~ClientSettingsDialog() override;

    QComboBox* kindBox() const { return kind_; }         // 组合框_客户端: 0 the system's program
    QLineEdit* addressEdit() const { return address_; }  // 编辑框_地址
    QLineEdit* userEdit() const { return user_; }        // 编辑框_用户名
    QLineEdit* secretEdit() const { return secret_; }    // 编辑框_密码
    QPushButton* testButton() const { return test_; }    // 按钮_测试连接
    QLabel* resultLabel() const { return result_; }      // 标签_结果: the test's outcome or why OK failed
    QLabel* storeLabel() const { return store_; }        // 标签_密钥库: where the secret is kept
    bool testRunning() const;

    // OK: checks the address, writes config.ini and keeps a new secret; on a
    // problem the dialog stays open with the reason in 标签_结果.
    void accept() override;
    void done(int result) override;

private:
    void kindChanged();
    void testConnection();

    QComboBox* kind_;
    QLineEdit* address_;
    QLineEdit* user_;
    QLineEdit* secret_;
    QPushButton* test_;
    QLabel* result_;
    QLabel* store_;
    WindowRun* run_;
    QString outcome_;  // the test's outcome, from its last step
};
